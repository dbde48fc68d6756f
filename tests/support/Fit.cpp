#include "tests/support/Fit.h"

#include <commctrl.h>

#include <cwchar>
#include <sstream>

#include "base/Handles.h"
#include "tests/support/Files.h"
#include "tests/support/Processes.h"

namespace test {

namespace {

std::string Narrowed(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), narrow.data(),
                        size, nullptr, nullptr);
    return narrow;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

// Runs measure with the window's own font selected into a screen DC.
template <class Measure>
void WithFont(HWND window, Measure measure) {
    UniqueScreenDC dc(GetDC(nullptr));
    HGDIOBJ before =
        SelectObject(dc.get(), reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    measure(dc.get());
    SelectObject(dc.get(), before);
}

SIZE Extent(HWND window, const std::wstring& text) {
    SIZE size{};
    WithFont(window, [&](HDC dc) {
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    });
    return size;
}

int AverageCharWidth(HWND window) {
    TEXTMETRICW metrics{};
    WithFont(window, [&](HDC dc) { GetTextMetricsW(dc, &metrics); });
    return metrics.tmAveCharWidth;
}

RECT ClientOf(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

// The window's box in its parent's client coordinates.
RECT BoxInParent(HWND window) {
    RECT box{};
    GetWindowRect(window, &box);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&box), 2);
    return box;
}

std::vector<HWND> VisibleChildren(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child)) children.push_back(child);
    return children;
}

std::string Rect(const RECT& r) {
    std::ostringstream out;
    out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
    return out.str();
}

class Checker {
public:
    Checker(const FitNamer& name, std::vector<std::string>& faults, FitTally* tally = nullptr)
        : name_(name), faults_(faults), tally_(tally) {}

    void Count(const char* kind, int n = 1) {
        if (tally_) (*tally_)[kind] += n;
    }

    std::string Name(HWND window) const {
        std::string name = name_ ? name_(window).name : std::string();
        if (!name.empty()) return name;
        if (ClassOf(window) == UPDOWN_CLASSW)
            if (HWND buddy = reinterpret_cast<HWND>(SendMessageW(window, UDM_GETBUDDY, 0, 0)))
                return Name(buddy) + "'s arrows";
        return Narrowed(ClassOf(window));
    }

    void Fault(HWND window, const std::wstring& text, const std::string& what) {
        faults_.push_back(Name(window) + (text.empty() ? "" : " \"" + Narrowed(text) + "\"") +
                          ": " + what);
    }

    void Need(HWND window, const std::wstring& text, SIZE need, SIZE room, const char* measured) {
        if (need.cx <= room.cx && need.cy <= room.cy) return;
        std::ostringstream out;
        out << measured << " needs " << need.cx << "x" << need.cy << " px, has " << room.cx << "x"
            << room.cy;
        Fault(window, text, out.str());
    }

    void Text(HWND window) {
        const std::wstring kind = ClassOf(window);
        const RECT client = ClientOf(window);
        const SIZE room{client.right, client.bottom};
        if (kind == L"Button")
            Button(window, room);
        else if (kind == WC_TABCONTROLW)
            Tabs(window, client);
        else if (kind == STATUSCLASSNAMEW)
            Parts(window, client);
        else if (kind == L"ComboBox")
            Count("combo box item", Items(window, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT,
                                          client.right - GetSystemMetrics(SM_CXVSCROLL) -
                                              2 * GetSystemMetrics(SM_CXEDGE),
                                          "the arrow"));
        else if (kind == L"ListBox")
            List(window);
        else if (kind == L"TarvelLabel" || kind == L"TarvelPanel")
            Drawn(window, room);
        else if (kind == DATETIMEPICK_CLASSW)
            Picker(window, client);
        for (HWND child : VisibleChildren(window)) Text(child);
    }

    void Button(HWND window, SIZE room) {
        const LONG style = GetWindowLongW(window, GWL_STYLE);
        const std::wstring text = WindowTextOf(window);
        if (text.empty()) return;
        switch (style & BS_TYPEMASK) {
            case BS_GROUPBOX: {
                // The caption stands in the frame's top line, set in from both corners.
                SIZE need = Extent(window, WithoutAccessMarks(text));
                need.cx += 2 * AverageCharWidth(window);
                Count("group box");
                Need(window, text, need, room, "the frame's caption");
                break;
            }
            case BS_OWNERDRAW:
                Count("owner-drawn button");
                Need(window, text, DrawnTextSize(window, WithoutAccessMarks(text), false, 0), room,
                     "the drawn text");
                break;
            default: {
                const SIZE ideal = IdealSize(window, (style & BS_MULTILINE) ? room.cx : 0);
                if (ideal.cx <= 0) {
                    Fault(window, text, "gives no ideal size: not a common controls 6 button");
                    break;
                }
                Count("button, check or radio box");
                Need(window, text, ideal, room, "its ideal size");
            }
        }
    }

    void Drawn(HWND window, SIZE room) {
        const std::wstring text = WindowTextOf(window);
        if (text.empty()) return;
        const bool wraps = name_ && name_(window).wraps;
        Count("label");
        Need(window, text, DrawnTextSize(window, WithoutAccessMarks(text), wraps, room.cx), room,
             "the drawn text");
    }

    // A time picker: the time it holds, as hours and minutes, beside its own arrows.
    void Picker(HWND picker, const RECT& client) {
        SYSTEMTIME time{};
        if (SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) !=
            GDT_VALID)
            return;
        wchar_t text[8];
        swprintf(text, 8, L"%02u:%02u", time.wHour, time.wMinute);
        int arrows = 0;
        if (HWND updown = FindWindowExW(picker, nullptr, UPDOWN_CLASSW, nullptr)) {
            RECT r{};
            GetWindowRect(updown, &r);
            arrows = r.right - r.left;
        }
        Count("time picker");
        SIZE need = Extent(picker, text);
        need.cx += 2 * GetSystemMetrics(SM_CXEDGE);
        Need(picker, text, need, SIZE{client.right - arrows, client.bottom}, "the time");
    }

    void Tabs(HWND tabs, const RECT& client) {
        const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            RECT r{};
            SendMessageW(tabs, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
            const std::wstring text = TabCaption(tabs, i);
            Count("tab");
            if (r.left < client.left || r.right > client.right)
                Fault(tabs, text,
                      "tab " + std::to_string(i) + " at " + Rect(r) +
                          " is cut by the control's width " + std::to_string(client.right));
            const SIZE extent = Extent(tabs, WithoutAccessMarks(text));
            if (extent.cx >= r.right - r.left)
                Fault(tabs, text,
                      "tab " + std::to_string(i) + " is " + std::to_string(r.right - r.left) +
                          " px wide, its caption " + std::to_string(extent.cx));
        }
        const int rows = static_cast<int>(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0));
        if (!(GetWindowLongW(tabs, GWL_STYLE) & TCS_MULTILINE) && rows > 1)
            Fault(tabs, L"", std::to_string(rows) + " rows of tabs in a control designed for one");
    }

    void Parts(HWND bar, const RECT& client) {
        const int count = static_cast<int>(SendMessageW(bar, SB_GETPARTS, 0, 0));
        for (int i = 0; i < count; ++i) {
            const int length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, i, 0));
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            SendMessageW(bar, SB_GETTEXTW, i, reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<size_t>(length));
            RECT r{};
            SendMessageW(bar, SB_GETRECT, i, reinterpret_cast<LPARAM>(&r));
            if (r.right > client.right)
                Fault(bar, text,
                      "part " + std::to_string(i) + " at " + Rect(r) +
                          " is cut by the bar's width " + std::to_string(client.right));
            if (text.empty()) continue;
            Count("status part");
            // The part's text stands inside its sunken edges.
            SIZE need = Extent(bar, text);
            need.cx += 2 * GetSystemMetrics(SM_CXEDGE);
            Need(bar, text, need, SIZE{r.right - r.left, r.bottom - r.top},
                 ("part " + std::to_string(i) + "'s text").c_str());
        }
    }

    void List(HWND list) {
        const LONG style = GetWindowLongW(list, GWL_STYLE);
        const bool ownerDrawn = style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
        if (ownerDrawn && !(style & LBS_HASSTRINGS)) return;
        RECT box{};
        GetWindowRect(list, &box);
        // The room left whether or not the scroll bar shows now.
        int room =
            box.right - box.left - 2 * GetSystemMetrics(SM_CXEDGE) - GetSystemMetrics(SM_CXVSCROLL);
        // An owner-drawn list here draws a square box as high as its item before the text.
        if (ownerDrawn) room -= static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        Count("list box item",
              Items(list, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, room,
                    ownerDrawn ? "the scroll bar and the check box" : "the scroll bar"));
    }

    // Returns how many items it measured.
    int Items(HWND window, UINT countMessage, UINT lengthMessage, UINT textMessage, int room,
              const char* less) {
        const int count = static_cast<int>(SendMessageW(window, countMessage, 0, 0));
        int widest = 0;
        std::wstring widestText;
        for (int i = 0; i < count; ++i) {
            const LRESULT length = SendMessageW(window, lengthMessage, i, 0);
            if (length <= 0) continue;
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            SendMessageW(window, textMessage, i, reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<size_t>(length));
            const int width = Extent(window, text).cx;
            if (width > widest) widest = width, widestText = text;
        }
        if (widest > room)
            Fault(window, widestText,
                  "the widest item is " + std::to_string(widest) + " px, the control has " +
                      std::to_string(room) + " px beside " + less);
        return count;
    }

    void Layout(HWND parent, const std::vector<DesignedOverlap>& designed) {
        const std::vector<HWND> children = VisibleChildren(parent);
        const RECT area = ClientOf(parent);
        for (HWND child : children) {
            // A time picker places its own arrows, a pixel past its edge under Wine.
            if (ClassOf(parent) == DATETIMEPICK_CLASSW && ClassOf(child) == UPDOWN_CLASSW) continue;
            const RECT box = BoxInParent(child);
            if (box.left < area.left || box.top < area.top || box.right > area.right ||
                box.bottom > area.bottom)
                Fault(child, L"",
                      "reaches outside its parent " + Name(parent) + ": " + Rect(box) + " in " +
                          std::to_string(area.right) + "x" + std::to_string(area.bottom));
        }
        for (size_t i = 0; i < children.size(); ++i)
            for (size_t j = i + 1; j < children.size(); ++j)
                Overlap(children[i], children[j], designed);
        for (HWND child : children) Layout(child, designed);
    }

    void Overlap(HWND a, HWND b, const std::vector<DesignedOverlap>& designed) {
        const RECT boxA = BoxInParent(a), boxB = BoxInParent(b);
        RECT common{};
        if (!IntersectRect(&common, &boxA, &boxB)) return;
        if (Frames(a, boxB) || Frames(b, boxA) || ArrowsOn(a, b) || ArrowsOn(b, a)) return;
        const std::string nameA = Name(a), nameB = Name(b);
        for (const auto& d : designed)
            if ((d.first == nameA && d.second == nameB) || (d.first == nameB && d.second == nameA))
                return;
        faults_.push_back(nameA + " " + Rect(boxA) + " overlaps " + nameB + " " + Rect(boxB));
    }

    // A group box may hold what lies wholly inside it.
    static bool Frames(HWND frame, const RECT& inner) {
        if (ClassOf(frame) != L"Button" ||
            (GetWindowLongW(frame, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX)
            return false;
        const RECT box = BoxInParent(frame);
        return inner.left >= box.left && inner.top >= box.top && inner.right <= box.right &&
               inner.bottom <= box.bottom;
    }

    // Up-down arrows set against their buddy stand on its edge, as the system places them.
    static bool ArrowsOn(HWND arrows, HWND buddy) {
        if (ClassOf(arrows) != UPDOWN_CLASSW) return false;
        if (reinterpret_cast<HWND>(SendMessageW(arrows, UDM_GETBUDDY, 0, 0)) != buddy) return false;
        const RECT a = BoxInParent(arrows), b = BoxInParent(buddy);
        RECT common{};
        IntersectRect(&common, &a, &b);
        return common.right - common.left <= 2 * GetSystemMetrics(SM_CXEDGE);
    }

private:
    const FitNamer& name_;
    std::vector<std::string>& faults_;
    FitTally* tally_;
};

}  // namespace

std::wstring WithoutAccessMarks(const std::wstring& text) {
    std::wstring plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == L'&')
            continue;
        plain += text[i];
    }
    return plain;
}

SIZE TextExtent(HWND window, const std::wstring& text) { return Extent(window, text); }

SIZE DrawnTextSize(HWND window, const std::wstring& text, bool wraps, int width) {
    RECT r{0, 0, wraps ? width : 0, 0};
    WithFont(window, [&](HDC dc) {
        DrawTextW(
            dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
    });
    return SIZE{r.right - r.left, r.bottom - r.top};
}

SIZE IdealSize(HWND button, int width) {
    SIZE size{width, 0};
    if (!SendMessageW(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&size))) return SIZE{};
    return size;
}

std::vector<std::string> TextFaults(HWND top, const FitNamer& name, FitTally* tally) {
    std::vector<std::string> faults;
    Checker checker(name, faults, tally);
    for (HWND child : VisibleChildren(top)) checker.Text(child);
    return faults;
}

std::vector<std::string> LayoutFaults(HWND top, const FitNamer& name,
                                      const std::vector<DesignedOverlap>& designed) {
    std::vector<std::string> faults;
    Checker(name, faults).Layout(top, designed);
    return faults;
}

std::vector<std::string> ScreenFaults(HWND top, const std::string& name) {
    std::vector<std::string> faults;
    RECT box{};
    GetWindowRect(top, &box);
    if (box.right - box.left > 1024 || box.bottom - box.top > 768)
        faults.push_back(name + " is " + std::to_string(box.right - box.left) + "x" +
                         std::to_string(box.bottom - box.top) +
                         " px: larger than a 1024x768 screen");
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& screen = monitor.rcMonitor;
    if (box.left < screen.left || box.top < screen.top || box.right > screen.right ||
        box.bottom > screen.bottom)
        faults.push_back(name + " at " + Rect(box) + " leaves the screen " + Rect(screen));
    return faults;
}

namespace {

std::vector<MenuItemFit> MeasuredItems(HMENU menu, HDC dc) {
    std::vector<MenuItemFit> items;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_SUBMENU;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        if (info.fType & MFT_SEPARATOR) continue;
        wchar_t text[512] = L"";
        GetMenuStringW(menu, static_cast<UINT>(i), text, 512, MF_BYPOSITION);
        const std::wstring plain = WithoutAccessMarks(text);
        RECT r{};
        DrawTextW(dc, plain.c_str(), static_cast<int>(plain.size()), &r,
                  DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE);
        items.push_back(MenuItemFit{
            text, r.right - r.left,
            info.hSubMenu ? MeasuredItems(info.hSubMenu, dc) : std::vector<MenuItemFit>{}});
    }
    return items;
}

}  // namespace

std::vector<MenuItemFit> MenuItems(HMENU menu, int dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    auto forDpi = reinterpret_cast<ForDpi>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
    if (!forDpi ||
        !forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi)))
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    UniqueHFont font(CreateFontIndirectW(&metrics.lfMenuFont));
    UniqueScreenDC screen(GetDC(nullptr));
    HDC dc = screen.get();
    HGDIOBJ before = SelectObject(dc, font.get());
    std::vector<MenuItemFit> items = MeasuredItems(menu, dc);
    SelectObject(dc, before);
    return items;
}

std::vector<std::string> MenuFaults(const std::vector<MenuItemFit>& items,
                                    const std::string& name) {
    std::vector<std::string> faults;
    const MenuItemFit* widest = nullptr;
    for (const MenuItemFit& item : items)
        if (!widest || item.width > widest->width) widest = &item;
    const int beside = 2 * GetSystemMetrics(SM_CXMENUCHECK);
    if (widest && widest->width + beside > 1024)
        faults.push_back(name + ": the item \"" + Narrowed(widest->text) + "\" is " +
                         std::to_string(widest->width) + " px wide, " + std::to_string(beside) +
                         " px beside it: the menu leaves a 1024 px screen");
    for (const MenuItemFit& item : items) {
        if (item.submenu.empty()) continue;
        const std::vector<std::string> inner =
            MenuFaults(item.submenu, name + ", the submenu of \"" + Narrowed(item.text) + "\"");
        faults.insert(faults.end(), inner.begin(), inner.end());
    }
    return faults;
}

void BecomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    auto setContext = reinterpret_cast<SetContext>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext"));
    if (!setContext || !setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        SetProcessDPIAware();
}

int PrefixDpi() {
    const std::wstring dpi = EnvVar(L"TARVEL_PREFIX_DPI");
    return dpi.empty() ? 96 : std::stoi(dpi);
}

std::wstring TabCaption(HWND tabs, int index) {
    wchar_t caption[256] = L"";
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption;
    item.cchTextMax = 256;
    SendMessageW(tabs, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
    return caption;
}

}  // namespace test
