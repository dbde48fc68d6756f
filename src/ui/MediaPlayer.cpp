#include "ui/MediaPlayer.h"

#include <atomic>
#include <cwctype>

#include "base/Errors.h"
#include "base/LazyImport.h"
#include "base/Window.h"

namespace {

std::atomic<unsigned> playerCount{0};

// winmm, and the sound drivers it starts, are loaded when the first piece is
// opened: an idle program plays nothing.
MCIERROR SendMci(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR parms) {
    static const LazyImport<decltype(::mciSendCommandW)> send{L"winmm.dll", "mciSendCommandW"};
    return send ? send.get()(device, message, flags, parms) : MCIERR_DEVICE_NOT_INSTALLED;
}

std::wstring MciErrorText(MCIERROR error) {
    static const LazyImport<decltype(::mciGetErrorStringW)> errorString{L"winmm.dll",
                                                                        "mciGetErrorStringW"};
    wchar_t text[256] = L"";
    if (errorString && errorString.get()(error, text, ARRAYSIZE(text)) && text[0]) return text;
    return L"MCI error " + std::to_wstring(error) + L".";
}

}  // namespace

bool PlayNotificationSound() {
    // The system's sound volume, not the program's (mmsystem.h of MinGW lacks the name).
    constexpr DWORD kSndSystem = 0x00200000;  // SND_SYSTEM
    static const LazyImport<decltype(::PlaySoundW)> play{L"winmm.dll", "PlaySoundW"};
    // SND_NODEFAULT: a missing alias falls back to the beep below, not to silence.
    if (play && play.get()(L"Notification.Default", nullptr,
                           SND_ALIAS | SND_ASYNC | SND_NODEFAULT | kSndSystem))
        return true;
    return MessageBeep(MB_OK) != FALSE;
}

namespace {

std::wstring LowerExtension(const std::wstring& path) {
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return L"";
    std::wstring ext = path.substr(dot);
    for (auto& c : ext) c = static_cast<wchar_t>(std::towlower(c));
    return ext;
}

bool IsPlaylist(const std::wstring& path) { return LowerExtension(path) == L".m3u"; }

std::wstring FullPath(const std::wstring& path) {
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (!n) return path;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    full.resize(n);
    return full;
}

// False with the system's reason as the last error.
bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    char chunk[4096];
    DWORD got = 0;
    bytes.clear();
    for (;;) {
        if (!ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) return false;
        if (got == 0) return true;
        bytes.append(chunk, got);
    }
}

// UTF-8 when the bytes are valid UTF-8 (always after a byte-order mark), else
// the ANSI code page the playlists are written in.
std::wstring DecodeText(std::string bytes) {
    bool utf8 = false;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bytes.erase(0, 3);
        utf8 = true;
    }
    if (bytes.empty()) return L"";
    const int size = static_cast<int>(bytes.size());
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    UINT codePage = CP_UTF8;
    if (n == 0 && !utf8) {
        codePage = CP_ACP;
        n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    }
    std::wstring text(n, L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), size, text.data(), n);
    return text;
}

std::wstring Trim(const std::wstring& s) {
    const wchar_t* blanks = L" \t\r\n\x00A0\xFEFF";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::wstring::npos) return L"";
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::wstring FirstEntry(const std::wstring& text) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = Trim(text.substr(start, end - start));
        if (!line.empty() && line[0] != L'#') return line;
        start = end + 1;
    }
    return L"";
}

[[noreturn]] void Fail(const std::wstring& text) { throw TarvelError(text); }

}  // namespace

void media_detail::CloseMciDevice(MCIDEVICEID device) { SendMci(device, MCI_CLOSE, MCI_WAIT, 0); }

// Receives MCI's end-of-play reports on the thread that owns the player.
class MediaPlayer::NotifyWindow : public Window {
public:
    explicit NotifyWindow(MediaPlayer& player) : player_(player) {
        RegisterWindowClass(L"TarvelMediaNotify");
        // Without it no end of a piece would be reported.
        ThrowLastErrorIf(!CreateHandle(L"TarvelMediaNotify", L"", 0, 0, 0, 0, 0, 0, HWND_MESSAGE),
                         L"Cannot create the media player's window");
    }

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == MM_MCINOTIFY) {
            player_.OnMciNotify(static_cast<UINT>(wParam), static_cast<MCIDEVICEID>(lParam));
            return 0;
        }
        return DefaultHandling(message, wParam, lParam);
    }
    MediaPlayer& player_;
};

MediaPlayer::MediaPlayer(Component* owner, std::wstring name)
    : Component(owner, std::move(name), ComponentKind::MediaPlayer),
      alias_(L"TarvelMedia" + std::to_wstring(GetCurrentProcessId()) + L"_" +
             std::to_wstring(++playerCount)),
      window_(std::make_unique<NotifyWindow>(*this)) {}

MediaPlayer::~MediaPlayer() {
    OnModeChange = nullptr;  // whoever listens may be gone already
    Close();
}

void MediaPlayer::ModeChanged() const {
    if (auto handler = OnModeChange) handler();
}

std::wstring MediaPlayer::DeviceTypeFor(const std::wstring& fileName) {
    const std::wstring ext = LowerExtension(fileName);
    if (ext == L".mid" || ext == L".midi" || ext == L".rmi") return L"sequencer";
    if (ext == L".wav") return L"waveaudio";
    if (ext == L".mp3" || ext == L".mp2" || ext == L".mpa" || ext == L".wma" || ext == L".m4a" ||
        ext == L".aac")
        return L"mpegvideo";
    return L"";
}

std::wstring MediaPlayer::ResolvePlaylist(const std::wstring& fileName) {
    if (!IsPlaylist(fileName)) return fileName;
    const std::wstring quoted = L"\"" + fileName + L"\"";
    std::string bytes;
    ThrowLastErrorIf(!ReadWholeFile(fileName, bytes),
                     L"The playlist " + quoted + L" cannot be read");
    std::wstring target = FirstEntry(DecodeText(std::move(bytes)));
    if (target.size() >= 2 && target.front() == L'"' && target.back() == L'"')
        target = target.substr(1, target.size() - 2);
    if (target.empty()) Fail(L"The playlist " + quoted + L" names no file.");
    for (auto& c : target)
        if (c == L'/') c = L'\\';

    const std::wstring playlist = FullPath(fileName);
    const std::wstring folder = playlist.substr(0, playlist.find_last_of(L'\\') + 1);
    const bool hasDrive = target.size() >= 2 && target[1] == L':';
    if (target.compare(0, 2, L"\\\\") == 0 || hasDrive) {
        // absolute already
    } else if (target[0] == L'\\') {
        target = playlist.substr(0, 2) + target;  // the root of the playlist's drive
    } else {
        target = folder + target;
    }
    target = FullPath(target);

    if (IsPlaylist(target)) Fail(L"The playlist " + quoted + L" names another playlist.");
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        Fail(L"The playlist " + quoted + L" names \"" + target + L"\", which cannot be found.");
    UniqueFile file(CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    ThrowLastErrorIf(
        !file || !GetFileSizeEx(file.get(), &size),
        L"The playlist " + quoted + L" names \"" + target + L"\", which cannot be read");
    if (size.QuadPart == 0)
        Fail(L"The playlist " + quoted + L" names \"" + target + L"\", which is empty.");
    return target;
}

void MediaPlayer::Open() {
    Close();
    if (fileName_.empty()) Fail(L"No media file is given.");
    const std::wstring target = ResolvePlaylist(fileName_);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        Fail(L"The media file \"" + target + L"\" cannot be found.");

    const std::wstring type = DeviceTypeFor(target);
    MCI_OPEN_PARMSW parms{};
    // The element goes to MCI as a structure field: no quoting, spaces are fine.
    parms.lpstrElementName = target.c_str();
    parms.lpstrAlias = alias_.c_str();
    DWORD flags = MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS | MCI_WAIT;
    if (!type.empty()) {
        parms.lpstrDeviceType = type.c_str();
        flags |= MCI_OPEN_TYPE;
    }
    const MCIERROR error = SendMci(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&parms));
    if (error)
        Fail(L"The media file \"" + fileName_ + L"\" cannot be opened: " + MciErrorText(error));
    device_.reset(parms.wDeviceID);
    openedFile_ = target;
    deviceType_ = type;
    ModeChanged();
}

void MediaPlayer::Play() {
    if (!device_) Fail(L"No media file is open.");
    const MCIDEVICEID device = device_.get();
    // A piece that has played to its end starts again from its beginning.
    MCI_STATUS_PARMS length{}, position{};
    length.dwItem = MCI_STATUS_LENGTH;
    position.dwItem = MCI_STATUS_POSITION;
    MCI_PLAY_PARMS play{};
    DWORD flags = 0;
    if (!SendMci(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT,
                 reinterpret_cast<DWORD_PTR>(&length)) &&
        !SendMci(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT,
                 reinterpret_cast<DWORD_PTR>(&position)) &&
        length.dwReturn > 0 && position.dwReturn >= length.dwReturn) {
        play.dwFrom = 0;
        flags |= MCI_FROM;
    }
    if (notify_ && window_->Handle()) {
        play.dwCallback = reinterpret_cast<DWORD_PTR>(window_->Handle());
        flags |= MCI_NOTIFY;
    }
    const MCIERROR error = SendMci(device, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&play));
    if (error)
        Fail(L"The media file \"" + openedFile_ + L"\" cannot be played: " + MciErrorText(error));
    ModeChanged();
}

void MediaPlayer::Stop() {
    if (!device_) return;
    SendMci(device_.get(), MCI_STOP, MCI_WAIT, 0);
    ModeChanged();
}

void MediaPlayer::Close() {
    const bool wasOpen = static_cast<bool>(device_);
    device_.reset();
    openedFile_.clear();
    deviceType_.clear();
    if (wasOpen) ModeChanged();
}

MediaMode MediaPlayer::Mode() const {
    if (!device_) return MediaMode::NotOpen;
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_MODE;
    if (SendMci(device_.get(), MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT,
                reinterpret_cast<DWORD_PTR>(&status)))
        return MediaMode::NotReady;
    switch (status.dwReturn) {
        case MCI_MODE_STOP: return MediaMode::Stopped;
        case MCI_MODE_PLAY: return MediaMode::Playing;
        case MCI_MODE_RECORD: return MediaMode::Recording;
        case MCI_MODE_SEEK: return MediaMode::Seeking;
        case MCI_MODE_PAUSE: return MediaMode::Paused;
        case MCI_MODE_OPEN: return MediaMode::Open;
        default: return MediaMode::NotReady;
    }
}

void MediaPlayer::OnMciNotify(UINT code, MCIDEVICEID device) {
    // A report about a device closed since is not this piece's.
    if (!device_ || device != device_.get()) return;
    if (auto handler = OnNotify) handler(code);
    ModeChanged();
}
