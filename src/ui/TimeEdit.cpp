#include "ui/TimeEdit.h"

#include <commctrl.h>

#include <algorithm>

#include "base/Handles.h"
#include "ui/Form.h"

namespace {

constexpr int kMinutesPerDay = 24 * 60;

// Quoted: a bare colon would follow the locale's time separator on some systems.
constexpr wchar_t kFormat[] = L"HH':'mm";

// The widest text the control can show: "dd:dd" with the font's widest digit.
SIZE WidestText(HDC dc) {
    SIZE widest{0, 0};
    for (wchar_t digit = L'0'; digit <= L'9'; ++digit) {
        const std::wstring text{digit, digit, L':', digit, digit};
        SIZE size{};
        if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) &&
            size.cx > widest.cx)
            widest = size;
    }
    return widest;
}

}  // namespace

TimeEdit::TimeEdit(Form* owner, std::wstring name, ControlDesc desc, int minute)
    : Control(owner, std::move(name), ComponentKind::TimeEdit,
              [&] {
                  if (desc.height == 0) desc.height = 21;
                  return std::move(desc);
              }()),
      minute_(std::clamp(minute, 0, kMinutesPerDay - 1)),
      describedWidth_(Width()) {}

// Registered by the date classes the form's common controls bring in.
const wchar_t* TimeEdit::WindowClassName() const { return DATETIMEPICK_CLASSW; }

DWORD TimeEdit::WindowStyle() const { return Control::WindowStyle() | DTS_TIMEFORMAT; }

void TimeEdit::AfterCreate() {
    SendMessageW(Handle(), DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(kFormat));
    PushMinute();
    FitWidth();
}

int TimeEdit::Minute() const {
    if (!Handle()) return minute_;
    SYSTEMTIME time{};
    if (SendMessageW(Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) != GDT_VALID)
        return minute_;
    return std::clamp(time.wHour * 60 + time.wMinute, 0, kMinutesPerDay - 1);
}

void TimeEdit::SetMinute(int minute) {
    minute_ = std::clamp(minute, 0, kMinutesPerDay - 1);
    PushMinute();
}

void TimeEdit::PushMinute() {
    if (!Handle()) return;
    // Any valid day: only the time is shown.
    SYSTEMTIME time{};
    time.wYear = 2000;
    time.wMonth = 1;
    time.wDay = 3;
    time.wDayOfWeek = 1;
    time.wHour = static_cast<WORD>(minute_ / 60);
    time.wMinute = static_cast<WORD>(minute_ % 60);
    pushing_ = true;
    SendMessageW(Handle(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
    pushing_ = false;
}

void TimeEdit::FitWidth() {
    if (!Handle()) return;
    Form& form = OwnerForm();
    SIZE text{0, 0};
    {
        UniqueScreenDC dc(GetDC(nullptr));
        if (!dc) return;
        HGDIOBJ old = SelectObject(dc.get(), form.FontHandle(EffectiveFont()));
        text = WidestText(dc.get());
        SelectObject(dc.get(), old);
    }
    // The arrows are the picker's own child; before they exist, a scroll bar's width.
    int arrows = GetSystemMetrics(SM_CXVSCROLL);
    if (HWND updown = FindWindowExW(Handle(), nullptr, UPDOWN_CLASSW, nullptr)) {
        RECT r{};
        if (GetWindowRect(updown, &r)) arrows = std::max<int>(arrows, r.right - r.left);
    }
    // The sunken edge on both sides and the room the picker keeps around its fields.
    const int pixels = text.cx + arrows + 4 * GetSystemMetrics(SM_CXEDGE) + form.Scale(8);
    const int units = (pixels * 96 + form.Dpi() - 1) / form.Dpi();
    const int width = std::max(describedWidth_, units);
    if (width != Width()) SetWidth(width);
}

bool TimeEdit::ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_NOTIFY) {
        result = 0;
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == DTN_DATETIMECHANGE && !pushing_) {
            minute_ = Minute();
            Fire(OnChange);
        }
        return true;
    }
    return Control::ParentMessage(message, wParam, lParam, result);
}
