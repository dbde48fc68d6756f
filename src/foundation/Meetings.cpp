#include "foundation/Meetings.h"

#include <cstdint>

#include "base/Handles.h"
#include "foundation/FileSystem.h"
#include "foundation/Locations.h"
#include "foundation/Paths.h"

namespace {

UniqueHKey OpenKey(HKEY parent, const std::wstring& path) {
    UniqueHKey key;
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) key.release();
    return key;
}

// A REG_QWORD of exactly eight bytes, else nothing.
bool ReadQword(HKEY key, const wchar_t* name, uint64_t& value) {
    DWORD type = 0;
    DWORD size = sizeof value;
    uint64_t read = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size) !=
        ERROR_SUCCESS)
        return false;
    if (type != REG_QWORD || size != sizeof read) return false;
    value = read;
    return true;
}

// Windows sets the start when a program takes the device and the stop when it lets
// go: a stop of 0, or one older than the start, means it still holds it. An entry
// that never started holds nothing.
bool EntryInUse(HKEY entry) {
    uint64_t start = 0, stop = 0;
    if (!ReadQword(entry, L"LastUsedTimeStart", start) ||
        !ReadQword(entry, L"LastUsedTimeStop", stop))
        return false;
    return start != 0 && (stop == 0 || stop < start);
}

// The subkeys' names of a key, in the order the registry gives them.
std::vector<std::wstring> SubkeyNames(HKEY key) {
    std::vector<std::wstring> names;
    // Key names are at most 255 characters.
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(std::size(name));
        const LSTATUS status =
            RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        // A name that grew past the buffer between two calls: skip it, go on.
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

bool Ignored(std::wstring entryName, std::span<const std::wstring> ignoredPrograms) {
    for (wchar_t& c : entryName)
        if (c == L'#') c = L'\\';
    for (const std::wstring& program : ignoredPrograms)
        if (SameText(entryName, program)) return true;
    return false;
}

bool AnyInUse(HKEY parent, std::span<const std::wstring> ignoredPrograms, bool desktopPrograms) {
    for (const std::wstring& name : SubkeyNames(parent)) {
        if (!desktopPrograms && name == L"NonPackaged") continue;
        if (desktopPrograms && Ignored(name, ignoredPrograms)) continue;
        const UniqueHKey entry = OpenKey(parent, name);
        if (entry && EntryInUse(entry.get())) return true;
    }
    return false;
}

bool DeviceInUse(HKEY device, std::span<const std::wstring> ignoredPrograms) {
    // The packaged programs are the device key's own subkeys.
    if (AnyInUse(device, ignoredPrograms, false)) return true;
    const UniqueHKey desktop = OpenKey(device, L"NonPackaged");
    return desktop && AnyInUse(desktop.get(), ignoredPrograms, true);
}

}  // namespace

bool CameraOrMicrophoneInUse(HKEY root, const std::wstring& path,
                             std::span<const std::wstring> ignoredPrograms) noexcept {
    try {
        const UniqueHKey store = OpenKey(root, path);
        if (!store) return false;
        for (const wchar_t* device : {L"webcam", L"microphone"}) {
            const UniqueHKey key = OpenKey(store.get(), device);
            if (key && DeviceInUse(key.get(), ignoredPrograms)) return true;
        }
        return false;
    } catch (...) {
        // Only memory can fail here; no call holds the rest then.
        return false;
    }
}

std::vector<std::wstring> OwnPrograms() {
    const std::wstring folder = GetAppDir();
    return {folder + TarvelFileName, folder + UpdaterFileName, folder + SaverFileName};
}

MeetingProbe SystemMeetingProbe() {
    return [own = OwnPrograms()] {
        return CameraOrMicrophoneInUse(HKEY_CURRENT_USER, ConsentStorePath, own);
    };
}
