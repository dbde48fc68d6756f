// A time of day in hours and minutes (24-hour "HH:mm", whatever the user's
// locale says), on the system's date-time picker with arrows: the user types the
// hours and the minutes or steps them with the arrow keys and the arrows.
#pragma once

#include <string>

#include "ui/Control.h"

class TimeEdit : public Control {
public:
    // The value is a minute of the day, 0..1439. The width comes from the text the
    // control shows in its font (and follows the font and the DPI); a described
    // width larger than that is kept.
    TimeEdit(Form* owner, std::wstring name, ControlDesc desc, int minute = 0);

    // What the control shows now (the user's typing included).
    int Minute() const;
    // Kept within 0..1439; fires no event.
    void SetMinute(int minute);

    std::function<void()> OnChange;  // the user changed the time

protected:
    const wchar_t* WindowClassName() const override;
    DWORD WindowStyle() const override;
    bool CanFocus() const override { return true; }
    void AfterCreate() override;
    void FontChanged() override { FitWidth(); }
    bool ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void PushMinute();
    void FitWidth();
    int minute_;
    int describedWidth_;
};
