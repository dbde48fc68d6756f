#include "tests/support/DesktopTest.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/Identity.h"
#include "foundation/Paths.h"

namespace test {

std::wstring UserSettingsFile(const std::wstring& installDir) {
    std::wstring user;
    const bool known = GetLoginUserName(user);
    return SettingsFileNameFor(installDir, known, user);
}

std::vector<std::string> RecordEvents(const std::wstring& recordFile) {
    std::vector<std::string> events;
    const std::string text = ReadFileBytes(recordFile);
    size_t at = text.find('\n');  // past the header
    while (at != std::string::npos && at + 1 < text.size()) {
        const size_t end = text.find('\n', at + 1);
        std::string line = text.substr(at + 1, end == std::string::npos ? end : end - at - 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        events.push_back(line.substr(line.find(',') + 1));
        at = end;
    }
    return events;
}

HWND WaitForTarvelWindow(DWORD processId, int timeoutMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            auto windows =
                FindTopWindows(identity::ApplicationClass, identity::TarvelTitle, processId);
            found = windows.empty() ? nullptr : windows.front();
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

std::string TrayPicture() { return ScreenPicture(RECT{1002, 745, 1026, 769}); }

bool TrayShowsNoIcon() {
    // The part of the picture inside the taskbar, which ends 20 pixels above the
    // screen's bottom.
    const UnixResult r = RunUnixChecked(
        "import -window root -crop 24x20+1002+748 +repage png:- | convert png:- -format '%k' info:",
        true);
    return r.Ok() && std::atoi(r.output.c_str()) == 1;
}

std::string EmptyTrayPicture() {
    // A balloon's tail reaches into the picture and outlives its program a while;
    // once it is hidden, the taskbar is repainted a moment later.
    Xdo("mousemove 400 300");
    std::string picture;
    const bool empty = WaitUntil(
        [&] {
            if (!FindTopWindows(identity::ApplicationClass, identity::TarvelTitle).empty() ||
                !TrayShowsNoIcon() || !VisibleTooltips().empty())
                return false;
            picture = TrayPicture();
            Sleep(500);
            return TrayPicture() == picture;
        },
        20000);
    if (!empty) {
        Screenshot("tray-not-empty");
        ADD_FAILURE() << "could not observe: the notification area does not empty";
    }
    return picture;
}

std::wstring HoverTrayHint(const std::wstring& start, int timeoutMs) {
    // The program sets its hint as the pointer moves on the icon: moved again each
    // second, the hint follows a change of state.
    std::wstring text;
    int moves = 0;
    WaitUntil(
        [&] {
            Xdo("mousemove " + std::to_string(TrayIconX + moves++ % 2) + " " +
                std::to_string(TrayIconY));
            return WaitUntil(
                [&] {
                    // A balloon may show beside the hint.
                    for (const std::wstring& shown : VisibleTooltips()) {
                        text = shown;
                        if (text.rfind(start, 0) == 0) return true;
                    }
                    return false;
                },
                1000);
        },
        timeoutMs);
    return text;
}

bool PointerLeavesTray() {
    Xdo("mousemove 400 300");
    // A hint over the icon changes the tray's picture as it goes.
    return WaitUntil([] { return VisibleTooltips().empty(); }, 10000);
}

HWND VisibleMenu(DWORD processId) {
    for (HWND w : FindTopWindows(L"#32768", L"", processId))
        if (IsWindowVisible(w)) return w;
    return nullptr;
}

HWND OpenTrayMenu(DWORD processId) {
    const std::string at = std::to_string(TrayIconX) + " " + std::to_string(TrayIconY);
    const std::string beside = std::to_string(TrayIconX + 1) + " " + std::to_string(TrayIconY);
    HWND menu = nullptr;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
        Xdo("mousemove " + at);
        Xdo("mousemove " + beside);
        Sleep(200);
        Xdo("click 3");
        WaitUntil([&] { return (menu = VisibleMenu(processId)) != nullptr; }, 5000);
    }
    return menu;
}

POINT MenuRowCentre(HWND menu, const std::string& rows, size_t row) {
    const RECT r = WindowRectOf(menu);
    // A three-pixel frame above and below; the rows share the rest in half units.
    int halves = 0, above = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int size = rows[i] == '-' ? 1 : 2;
        if (i < row) above += size;
        halves += size;
    }
    const int mine = row < rows.size() && rows[row] == '-' ? 1 : 2;
    const double half = (r.bottom - r.top - 6) / static_cast<double>(std::max(halves, 1));
    return {r.left + 25, r.top + 3 + static_cast<int>((above + mine / 2.0) * half)};
}

std::vector<std::wstring> VisibleTooltips() {
    std::vector<std::wstring> texts;
    for (HWND w : FindTopWindows(L"tooltips_class32", L"")) {
        if (!IsWindowVisible(w)) continue;
        wchar_t text[256] = L"";
        DWORD_PTR n = 0;
        SendMessageTimeoutW(w, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                            2000, &n);
        if (text[0]) texts.push_back(text);
    }
    return texts;
}

std::wstring VisibleTooltip() {
    const std::vector<std::wstring> texts = VisibleTooltips();
    return texts.empty() ? L"" : texts.front();
}

std::vector<DWORD> SaverProcesses() {
    std::vector<DWORD> ids;
    for (HWND w : FindTopWindows(SaverClass, L"")) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid) ids.push_back(pid);
    }
    for (DWORD pid : ProcessesNamed(SaverFileName)) ids.push_back(pid);
    return ids;
}

namespace {
struct ChildQuery {
    const std::wstring& cls;
    const std::wstring& text;
    TextMatch match;
    Seen seen;
    HWND found = nullptr;
};

BOOL CALLBACK MatchChild(HWND child, LPARAM param) {
    auto* q = reinterpret_cast<ChildQuery*>(param);
    if (q->seen == Seen::Shown && !IsWindowVisible(child)) return TRUE;
    wchar_t cls[64] = L"";
    GetClassNameW(child, cls, 64);
    if (!q->cls.empty() && _wcsicmp(cls, q->cls.c_str()) != 0) return TRUE;
    if (!q->text.empty()) {
        const std::wstring text = WindowTextOf(child);
        if (q->match == TextMatch::Exact ? text != q->text : text.rfind(q->text, 0) != 0)
            return TRUE;
    }
    q->found = child;
    return FALSE;
}
}  // namespace

HWND FindChild(HWND parent, const std::wstring& cls, const std::wstring& text, TextMatch match,
               Seen seen) {
    ChildQuery q{cls, text, match, seen};
    EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&q));
    return q.found;
}

POINT CentreOf(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

void ClickAt(int x, int y) {
    Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y));
    // Wine may miss a click that follows the pointer too soon.
    Sleep(150);
    Xdo("click 1");
}

void ClickAt(POINT at) { ClickAt(at.x, at.y); }

void ClickCentre(HWND window) { ClickAt(CentreOf(WindowRectOf(window))); }

}  // namespace test
