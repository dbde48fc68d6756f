#include "tests/support/Registry.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/Errors.h"
#include "foundation/Dates.h"
#include "foundation/Settings.h"

namespace test {

TestKey::TestKey(HKEY root, const std::wstring& path) : root_(root), path_(path) {
    std::wstring level;
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find(L'\\', start), path.size());
        level = path.substr(0, end);
        UniqueHKey key;
        DWORD disposition = 0;
        ThrowIfWin32Error(RegCreateKeyExW(root, level.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                          nullptr, key.put(), &disposition),
                          L"Cannot create the test key " + level);
        if (disposition == REG_CREATED_NEW_KEY) made_.push_back(level);
        if (end == path.size()) {
            if (disposition != REG_CREATED_NEW_KEY)
                throw TarvelError(L"The test key " + path + L" exists already");
            key_ = std::move(key);
        }
        start = end + 1;
    }
}

TestKey::~TestKey() {
    key_.reset();
    // The key itself goes with what it holds.
    TraceSystemError(L"removing a test key", RegDeleteTreeW(root_, path_.c_str()));
    // Levels above it go only while empty: RegDeleteKey removes no key with subkeys.
    for (auto level = made_.rbegin(); level != made_.rend(); ++level)
        if (*level != path_) RegDeleteKeyW(root_, level->c_str());
}

TestPolicyKey::TestPolicyKey() : key_(HKEY_CURRENT_USER, UniqueTestKeyPath()) {
    SetPolicyKeys(
        PolicyKeys{HKEY_CURRENT_USER, key_.Path(), HKEY_CURRENT_USER, key_.Path() + L"\\None"});
}

TestPolicyKey::~TestPolicyKey() { SetPolicyKeys(std::nullopt); }

std::wstring UniqueTestKeyPath() {
    static std::atomic<int> count{0};
    return L"Software\\TarvelTests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++count);
}

void WriteRegistryValue(HKEY key, const std::wstring& subKey, const wchar_t* name, DWORD type,
                        const std::vector<BYTE>& bytes) {
    ThrowIfWin32Error(RegSetKeyValueW(key, subKey.c_str(), name, type, bytes.data(),
                                      static_cast<DWORD>(bytes.size())),
                      L"Cannot write the test value " + subKey);
}

std::vector<BYTE> QwordBytes(uint64_t value) {
    std::vector<BYTE> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

std::vector<BYTE> DwordBytes(DWORD value) {
    std::vector<BYTE> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

std::vector<BYTE> TextBytes(const std::wstring& text) {
    const BYTE* first = reinterpret_cast<const BYTE*>(text.c_str());
    return {first, first + (text.size() + 1) * sizeof(wchar_t)};
}

uint64_t FileTimeNow() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return FileTimeTicks(now);
}

bool HasRegistryValue(HKEY root, const wchar_t* key, const wchar_t* name) {
    return RegGetValueW(root, key, name, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool HasRegistryKey(HKEY root, const wchar_t* key) {
    UniqueHKey opened;
    return RegOpenKeyExW(root, key, 0, KEY_READ, opened.put()) == ERROR_SUCCESS;
}

std::wstring RegistryText(HKEY root, const wchar_t* key, const wchar_t* name) {
    wchar_t text[512] = L"";
    DWORD size = sizeof text;
    RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, text, &size);
    return text;
}

DWORD RegistryDword(HKEY root, const wchar_t* key, const wchar_t* name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    RegGetValueW(root, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
}

}  // namespace test
