// The notification-area icon: animation through a list of frames, tooltip,
// balloons, and the mouse events the shell reports. It owns a hidden top-level
// window as the shell's callback target (a message-only window would never hear
// the "TaskbarCreated" broadcast). It opens no menu itself: the form does that
// from OnRightClick.
//
// Click and double click: the shell reports a double click as
// up, double-click, up. A click is therefore held back for the system's
// double-click time and dropped when a double click follows, so a double click
// raises OnDblClick only, never OnClick as well.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "base/Window.h"
#include "ui/Component.h"

class TrayIcon : public Component, private Window {
public:
    enum class BalloonIcon { None, Info, Warning, Error };
    struct Balloon {
        std::wstring title;  // at most 63 characters
        std::wstring text;   // at most 255 characters
        BalloonIcon icon = BalloonIcon::None;
        UINT timeoutSeconds = 0;
        bool shown = false;  // false once hidden, timed out or clicked away
    };
    // How the icon reaches the shell; tests put a fake shell in its place.
    using ShellNotify = std::function<BOOL(DWORD message, NOTIFYICONDATAW* data)>;

    static constexpr int MaxHint = 127;
    static constexpr int MaxBalloonTitle = 63;
    static constexpr int MaxBalloonText = 255;

    explicit TrayIcon(Component* owner, std::wstring name = L"TrayIcon");
    ~TrayIcon() override;

    // Frames. LoadIcons loads the resources firstId .. firstId + count - 1 that
    // exist, at the size the notification area wants; returns how many it found.
    int LoadIcons(HINSTANCE instance, int firstId, int count);
    void SetIcons(std::vector<UniqueHIcon> icons);
    int IconCount() const { return static_cast<int>(icons_.size()); }

    bool CycleIcons() const { return cycleIcons_; }
    // true: starts again at the first frame and moves on every CycleInterval ms.
    // false: the current frame stays.
    void SetCycleIcons(bool cycle);
    UINT CycleInterval() const { return cycleInterval_; }
    void SetCycleInterval(UINT ms);
    int IconIndex() const { return iconIndex_; }
    void SetIconIndex(int index);
    // One step of the animation, as the cycle timer takes it: the next frame,
    // after the last the first.
    void CycleTick();

    bool IconVisible() const { return iconVisible_; }
    void SetIconVisible(bool visible);
    // Whether the shell holds the icon now (false while an add is being retried).
    bool InShell() const { return inShell_; }

    // false: every mouse action is ignored; the hint still shows.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    const std::wstring& Hint() const { return hint_; }
    void SetHint(const std::wstring& hint);  // cut to 127 characters

    // A new balloon replaces the one shown.
    void ShowBalloonHint(const std::wstring& title, const std::wstring& text, BalloonIcon icon,
                         UINT timeoutSeconds);
    void HideBalloonHint();
    const Balloon& LastBalloon() const { return balloon_; }

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(POINT)> OnRightClick;  // screen position of the pointer
    std::function<void()> OnMouseMove;

    // The callback window and message, and a way to send a mouse message as the
    // shell does (version 4 form: event and id in lParam, position in wParam).
    HWND CallbackWindow() const { return Handle(); }
    UINT CallbackMessage() const { return CallbackMessageId; }
    UINT IconId() const { return IconUid; }
    void InjectCallback(UINT event, POINT at = {0, 0});

    void SetShellNotify(ShellNotify shell);  // empty: the real shell
    // Re-adding after a failed add: how often and how many times.
    void SetAddRetry(UINT intervalMs, int attempts);

private:
    static constexpr UINT CallbackMessageId = WM_APP + 1;
    static constexpr UINT IconUid = 1;
    enum TimerId : UINT_PTR { CycleTimer = 1, ClickTimer = 2, RetryTimer = 3 };

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void HandleCallback(WPARAM wParam, LPARAM lParam);
    BOOL Notify(DWORD message, NOTIFYICONDATAW& data);
    NOTIFYICONDATAW BaseData(UINT flags) const;
    HICON CurrentIcon() const;
    bool AddToShell();
    void RemoveFromShell();
    void PushIcon();
    void StartRetry();
    void StopRetry();
    void UpdateCycleTimer();

    std::vector<UniqueHIcon> icons_;
    bool cycleIcons_ = false;
    UINT cycleInterval_ = 1000;
    int iconIndex_ = 0;
    bool iconVisible_ = false;
    bool inShell_ = false;
    bool version4_ = false;
    bool enabled_ = true;
    std::wstring hint_;
    Balloon balloon_;
    bool clickPending_ = false;
    bool swallowNextUp_ = false;
    UINT retryInterval_ = 1000;
    int retryAttempts_ = 120;
    int retriesLeft_ = 0;
    UINT taskbarCreated_ = 0;
    ShellNotify shell_;
};
