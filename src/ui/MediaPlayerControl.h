// A media player on a form: the MCI player with its Play and Stop buttons. The
// player itself stays reachable, so code outside the form can close it; the
// buttons follow whoever changed its state.
#pragma once

#include <string>

#include "base/Handles.h"
#include "ui/Control.h"
#include "ui/MediaPlayer.h"

class MediaPlayerControl : public Control {
public:
    MediaPlayerControl(Form* owner, std::wstring name, ControlDesc desc);
    ~MediaPlayerControl() override;

    ::MediaPlayer& Player() { return player_; }
    const ::MediaPlayer& Player() const { return player_; }
    const std::wstring& FileName() const { return player_.FileName(); }
    void SetFileName(std::wstring fileName) { player_.SetFileName(std::move(fileName)); }
    void Open() { player_.Open(); }
    void Close() { player_.Close(); }
    MediaMode Mode() const { return player_.Mode(); }

    // What the two buttons do, and whether they can be pressed now.
    void ClickPlay();
    void ClickStop();
    bool PlayEnabled() const;
    bool StopEnabled() const;
    HWND PlayButton() const { return play_.get(); }
    HWND StopButton() const { return stop_.get(); }

protected:
    const wchar_t* WindowClassName() const override;
    bool OwnWindowClass() const override { return true; }
    DWORD WindowStyle() const override { return Control::WindowStyle() | WS_CLIPCHILDREN; }
    DWORD WindowExStyle() const override { return WS_EX_CONTROLPARENT; }
    void AfterCreate() override;
    void PushBounds() override;
    void PushEnabled() override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateButtons();
    void LayoutButtons();
    void DrawButton(const DRAWITEMSTRUCT& item) const;

    // One component a line, as in the component table.
    // clang-format off
    ::MediaPlayer player_{nullptr, L"MediaPlayer"};
    // clang-format on
    UniqueHWnd play_;
    UniqueHWnd stop_;
};
