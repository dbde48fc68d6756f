#include "ui/TrayIcon.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Text.h"

namespace {

const wchar_t* const WindowClass = L"TarvelTrayIconWindow";

void CopyText(wchar_t* target, size_t capacity, const std::wstring& text) {
    size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.c_str(), n, target);
    target[n] = L'\0';
}

DWORD BalloonFlags(TrayIcon::BalloonIcon icon) {
    switch (icon) {
        case TrayIcon::BalloonIcon::Info: return NIIF_INFO;
        case TrayIcon::BalloonIcon::Warning: return NIIF_WARNING;
        case TrayIcon::BalloonIcon::Error: return NIIF_ERROR;
        default: return NIIF_NONE;
    }
}

}  // namespace

TrayIcon::TrayIcon(Component* owner, std::wstring name)
    : Component(owner, std::move(name), ComponentKind::TrayIcon) {
    RegisterWindowClass(WindowClass);
    // Top-level (no parent), never shown: the shell's broadcasts reach it.
    ThrowLastErrorIf(!CreateHandle(WindowClass, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 0, 0),
                     L"Cannot create the tray icon's window");
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    // An elevated process would otherwise never hear from a restarted shell.
    ChangeWindowMessageFilterEx(Handle(), taskbarCreated_, MSGFLT_ALLOW, nullptr);
}

TrayIcon::~TrayIcon() {
    StopRetry();
    if (inShell_) RemoveFromShell();
}

int TrayIcon::LoadIcons(HINSTANCE instance, int firstId, int count) {
    // The size the notification area draws, so a high-DPI tray gets a sharp icon.
    const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    std::vector<UniqueHIcon> loaded;
    for (int id = firstId; id < firstId + count; ++id) {
        HICON icon = static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
        if (icon) loaded.emplace_back(icon);
    }
    const int found = static_cast<int>(loaded.size());
    if (found) SetIcons(std::move(loaded));
    return found;
}

void TrayIcon::SetIcons(std::vector<UniqueHIcon> icons) {
    // The shell keeps its own copy; the old frames may go once the new one is shown.
    std::vector<UniqueHIcon> old = std::move(icons_);
    icons_ = std::move(icons);
    PushIcon();
}

void TrayIcon::SetCycleIcons(bool cycle) {
    cycleIcons_ = cycle;
    if (cycle) {
        iconIndex_ = 0;
        PushIcon();
    }
    UpdateCycleTimer();
}

void TrayIcon::SetCycleInterval(UINT ms) {
    cycleInterval_ = std::max<UINT>(ms, 1);
    UpdateCycleTimer();
}

void TrayIcon::SetIconIndex(int index) {
    if (index < 0) return;
    iconIndex_ = index;
    PushIcon();
}

void TrayIcon::CycleTick() {
    if (icons_.empty()) return;
    iconIndex_ = (iconIndex_ + 1) % IconCount();
    PushIcon();
}

void TrayIcon::UpdateCycleTimer() {
    if (!Handle()) return;
    // SetTimer on a running timer starts its period again.
    if (cycleIcons_)
        SetTimer(Handle(), CycleTimer, cycleInterval_, nullptr);
    else
        KillTimer(Handle(), CycleTimer);
}

void TrayIcon::SetIconVisible(bool visible) {
    // Asking again for a visible icon that the shell never took tries once more.
    if (visible == iconVisible_ && (!visible || inShell_)) return;
    iconVisible_ = visible;
    if (visible) {
        if (!AddToShell()) StartRetry();
    } else {
        StopRetry();
        RemoveFromShell();
    }
}

void TrayIcon::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) {
        clickPending_ = false;
        if (Handle()) KillTimer(Handle(), ClickTimer);
    }
}

void TrayIcon::SetHint(const std::wstring& hint) {
    hint_ = CutText(hint, MaxHint);
    if (!inShell_) return;
    NOTIFYICONDATAW data = BaseData(NIF_TIP | NIF_SHOWTIP);
    Notify(NIM_MODIFY, data);
}

void TrayIcon::ShowBalloonHint(const std::wstring& title, const std::wstring& text,
                               BalloonIcon icon, UINT timeoutSeconds) {
    // The shell queues balloons; taking the shown one away first makes the new
    // one replace it instead of waiting behind it.
    if (balloon_.shown) HideBalloonHint();
    balloon_.title = CutText(title, MaxBalloonTitle);
    balloon_.text = CutText(text, MaxBalloonText);
    balloon_.icon = icon;
    balloon_.timeoutSeconds = timeoutSeconds;
    balloon_.shown = false;
    if (!inShell_) return;
    NOTIFYICONDATAW data = BaseData(NIF_INFO);
    CopyText(data.szInfoTitle, ARRAYSIZE(data.szInfoTitle), balloon_.title);
    CopyText(data.szInfo, ARRAYSIZE(data.szInfo), balloon_.text);
    data.dwInfoFlags = BalloonFlags(icon);
    data.uTimeout = timeoutSeconds * 1000;
    balloon_.shown = Notify(NIM_MODIFY, data) != FALSE;
}

void TrayIcon::HideBalloonHint() {
    if (inShell_) {
        NOTIFYICONDATAW data = BaseData(NIF_INFO);  // an empty text takes the balloon away
        Notify(NIM_MODIFY, data);
    }
    balloon_.shown = false;
}

void TrayIcon::InjectCallback(UINT event, POINT at) {
    if (!Handle()) return;
    if (version4_)
        SendMessageW(Handle(), CallbackMessageId,
                     MAKEWPARAM(static_cast<SHORT>(at.x), static_cast<SHORT>(at.y)),
                     MAKELPARAM(event, IconUid));
    else
        SendMessageW(Handle(), CallbackMessageId, IconUid, event);
}

void TrayIcon::SetShellNotify(ShellNotify shell) { shell_ = std::move(shell); }

void TrayIcon::SetAddRetry(UINT intervalMs, int attempts) {
    retryInterval_ = std::max<UINT>(intervalMs, 1);
    retryAttempts_ = attempts;
}

BOOL TrayIcon::Notify(DWORD message, NOTIFYICONDATAW& data) {
    return shell_ ? shell_(message, &data) : Shell_NotifyIconW(message, &data);
}

NOTIFYICONDATAW TrayIcon::BaseData(UINT flags) const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = Handle();
    data.uID = IconUid;
    data.uFlags = flags;
    if (flags & NIF_ICON) data.hIcon = CurrentIcon();
    if (flags & NIF_TIP) CopyText(data.szTip, ARRAYSIZE(data.szTip), hint_);
    if (flags & NIF_MESSAGE) data.uCallbackMessage = CallbackMessageId;
    return data;
}

HICON TrayIcon::CurrentIcon() const {
    if (iconIndex_ >= 0 && iconIndex_ < IconCount()) return icons_[iconIndex_].get();
    if (!icons_.empty()) return icons_.front().get();
    return LoadIconW(nullptr, IDI_APPLICATION);
}

bool TrayIcon::AddToShell() {
    if (!Handle()) return false;
    NOTIFYICONDATAW data = BaseData(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    // An add that timed out while the shell was busy may have gone through after
    // all: then the icon only needs bringing up to date.
    if (!Notify(NIM_ADD, data) && !Notify(NIM_MODIFY, data)) {
        inShell_ = false;
        return false;
    }
    inShell_ = true;
    NOTIFYICONDATAW version = BaseData(0);
    version.uVersion = NOTIFYICON_VERSION_4;
    version4_ = Notify(NIM_SETVERSION, version) != FALSE;
    return true;
}

void TrayIcon::RemoveFromShell() {
    if (inShell_) {
        NOTIFYICONDATAW data = BaseData(0);
        Notify(NIM_DELETE, data);
    }
    inShell_ = false;
    balloon_.shown = false;
}

void TrayIcon::PushIcon() {
    if (!inShell_) return;
    NOTIFYICONDATAW data = BaseData(NIF_ICON);
    Notify(NIM_MODIFY, data);
}

void TrayIcon::StartRetry() {
    if (!Handle() || retryAttempts_ <= 0) return;
    retriesLeft_ = retryAttempts_;
    SetTimer(Handle(), RetryTimer, retryInterval_, nullptr);
}

void TrayIcon::StopRetry() {
    retriesLeft_ = 0;
    if (Handle()) KillTimer(Handle(), RetryTimer);
}

LRESULT TrayIcon::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CallbackMessageId) {
        HandleCallback(wParam, lParam);
        return 0;
    }
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        // The shell started again with an empty notification area.
        balloon_.shown = false;
        inShell_ = false;
        if (iconVisible_ && !AddToShell()) StartRetry();
        return 0;
    }
    if (message == WM_TIMER) {
        switch (wParam) {
            case CycleTimer:
                // One frame per tick: ticks that came late were merged by the system.
                CycleTick();
                return 0;
            case ClickTimer:
                KillTimer(Handle(), ClickTimer);
                if (clickPending_ && enabled_) {
                    clickPending_ = false;
                    if (auto handler = OnClick) handler();
                }
                clickPending_ = false;
                return 0;
            case RetryTimer:
                if (!iconVisible_ || AddToShell() || --retriesLeft_ <= 0) StopRetry();
                return 0;
        }
    }
    return DefaultHandling(message, wParam, lParam);
}

void TrayIcon::HandleCallback(WPARAM wParam, LPARAM lParam) {
    const UINT event = LOWORD(lParam);
    switch (event) {
        case NIN_BALLOONHIDE:
        case NIN_BALLOONTIMEOUT:
        case NIN_BALLOONUSERCLICK: balloon_.shown = false; return;
    }
    if (!enabled_) return;
    switch (event) {
        case WM_MOUSEMOVE:
            if (auto handler = OnMouseMove) handler();
            break;
        case WM_LBUTTONDOWN: swallowNextUp_ = false; break;
        case WM_LBUTTONUP:
            if (swallowNextUp_) {  // the release that ends a double click
                swallowNextUp_ = false;
                break;
            }
            clickPending_ = true;
            SetTimer(Handle(), ClickTimer, GetDoubleClickTime(), nullptr);
            break;
        case WM_LBUTTONDBLCLK:
            KillTimer(Handle(), ClickTimer);
            clickPending_ = false;
            swallowNextUp_ = true;
            if (auto handler = OnDblClick) handler();
            break;
        case WM_CONTEXTMENU:  // version 4: after the right button's release, or from the keyboard
        case WM_RBUTTONUP:    // older shells send only this
            if ((event == WM_CONTEXTMENU) == version4_) {
                POINT at;
                if (version4_) {
                    at = {static_cast<SHORT>(LOWORD(wParam)), static_cast<SHORT>(HIWORD(wParam))};
                } else {
                    GetCursorPos(&at);
                }
                if (auto handler = OnRightClick) handler(at);
            }
            break;
    }
}
