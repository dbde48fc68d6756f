// Registry keys a test writes and removes again, and the entries Windows keeps of the
// programs that use the camera or the microphone.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Handles.h"

namespace test {

// A key made for the test, with every level of its path that did not exist before;
// the destructor removes the key with everything below it, then each level it made,
// deepest first, while that level is empty (another test may share it). Throws
// TarvelError when the key cannot be made or already existed.
class TestKey {
public:
    TestKey(HKEY root, const std::wstring& path);
    ~TestKey();
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    HKEY Root() const { return root_; }
    const std::wstring& Path() const { return path_; }
    HKEY get() const { return key_.get(); }

private:
    HKEY root_;
    std::wstring path_;
    UniqueHKey key_;
    std::vector<std::wstring> made_;  // the paths of the levels made, outermost first
};

// A policy key of the test's own that the settings' load reads as the machine's
// (the user's is a key that does not exist), until the object goes.
class TestPolicyKey {
public:
    TestPolicyKey();
    ~TestPolicyKey();
    TestPolicyKey(const TestPolicyKey&) = delete;
    TestPolicyKey& operator=(const TestPolicyKey&) = delete;
    HKEY get() const { return key_.get(); }

private:
    TestKey key_;
};

// A path below HKCU\Software\TarvelTests no other test run uses.
std::wstring UniqueTestKeyPath();

// Writes a value of any type and bytes (a REG_DWORD where a REG_QWORD belongs, four
// bytes for eight); throws TarvelError when it cannot.
void WriteRegistryValue(HKEY key, const std::wstring& subKey, const wchar_t* name, DWORD type,
                        const std::vector<BYTE>& bytes);
std::vector<BYTE> QwordBytes(uint64_t value);
std::vector<BYTE> DwordBytes(DWORD value);
// A REG_SZ's bytes, with its terminator.
std::vector<BYTE> TextBytes(const std::wstring& text);

// Whether a value or a key is there, and a value as text or number (empty or 0 when
// it is not), in the test program's own view of the registry.
bool HasRegistryValue(HKEY root, const wchar_t* key, const wchar_t* name);
bool HasRegistryKey(HKEY root, const wchar_t* key);
std::wstring RegistryText(HKEY root, const wchar_t* key, const wchar_t* name);
DWORD RegistryDword(HKEY root, const wchar_t* key, const wchar_t* name);

// Now as a FILETIME, the way the consent store keeps its times.
uint64_t FileTimeNow();

}  // namespace test
