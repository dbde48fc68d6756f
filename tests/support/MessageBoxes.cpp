#include "tests/support/MessageBoxes.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "tests/support/Processes.h"

namespace test {

struct BoxWatcher::State {
    std::atomic<bool> stop{false};
    mutable std::mutex lock;
    std::vector<Box> boxes;
    std::function<void(HWND)> whileOpen;
    std::thread thread;
};

namespace {

// The icons a message box takes from the system.
const struct {
    LPCWSTR id;
    BoxIcon kind;
} SharedIcons[] = {{IDI_HAND, BoxIcon::Error},
                   {IDI_EXCLAMATION, BoxIcon::Warning},
                   {IDI_ASTERISK, BoxIcon::Information},
                   {IDI_QUESTION, BoxIcon::Question}};

BoxIcon IconKind(HICON icon) {
    for (const auto& s : SharedIcons)
        if (LoadIconW(nullptr, s.id) == icon) return s.kind;
    return BoxIcon::Other;
}

// Pixels of a 32-bit top-down bitmap the size of a control.
struct Canvas {
    UniqueHBitmap bitmap;
    uint32_t* bits = nullptr;
    Canvas(HDC dc, int width, int height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bitmap.reset(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0));
        bits = static_cast<uint32_t*>(p);
    }
};

int ChangedPixels(const uint32_t* a, const uint32_t* b, size_t count) {
    int changed = 0;
    for (size_t i = 0; i < count; ++i)
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > 8) {
                ++changed;
                break;
            }
    return changed;
}

// Another process's icon handles mean nothing here: draw each shared icon on the
// control's background (its corner, which icons leave clear) and compare with what
// the screen shows. The box may not be painted yet, so look a few times.
BoxIcon IconOnScreen(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return BoxIcon::Other;
    const size_t count = static_cast<size_t>(width) * height;
    UniqueScreenDC screen(GetDC(nullptr));
    Canvas shot(screen.get(), width, height), trial(screen.get(), width, height);
    UniqueHDC dc(CreateCompatibleDC(screen.get()));
    if (!shot.bits || !trial.bits || !dc) return BoxIcon::Other;
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (attempt) Sleep(50);
        SelectObject(dc.get(), shot.bitmap.get());
        BitBlt(dc.get(), 0, 0, width, height, screen.get(), r.left, r.top, SRCCOPY);
        GdiFlush();
        SelectObject(dc.get(), trial.bitmap.get());
        for (const auto& s : SharedIcons) {
            std::fill(trial.bits, trial.bits + count, shot.bits[0]);
            DrawIconEx(dc.get(), 0, 0, LoadIconW(nullptr, s.id), width, height, 0, nullptr,
                       DI_NORMAL);
            GdiFlush();
            if (ChangedPixels(shot.bits, trial.bits, count) * 50 <= static_cast<int>(count))
                return s.kind;
        }
    }
    return BoxIcon::Other;
}

BOOL CALLBACK CollectBoxPart(HWND child, LPARAM param) {
    auto* box = reinterpret_cast<MessageBoxContents*>(param);
    if (!IsWindowVisible(child)) return TRUE;
    wchar_t cls[32] = L"";
    GetClassNameW(child, cls, 32);
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    if (_wcsicmp(cls, L"Button") == 0) {
        box->buttons.push_back(GetDlgCtrlID(child));
    } else if (_wcsicmp(cls, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
        auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        DWORD owner = 0;
        GetWindowThreadProcessId(child, &owner);
        if (!icon)
            box->icon = BoxIcon::None;
        else if (owner == GetCurrentProcessId())
            box->icon = IconKind(icon);
        else
            box->icon = IconOnScreen(child);
    }
    return TRUE;
}

int LeftEdge(HWND parent, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(parent, id), &r);
    return r.left;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, BoxIcon icon) {
    static const char* const names[] = {"None",        "Error",    "Warning",
                                        "Information", "Question", "Other"};
    return out << names[static_cast<int>(icon)];
}

MessageBoxContents ReadMessageBox(HWND box) {
    MessageBoxContents contents;
    wchar_t caption[256] = L"", text[1024] = L"";
    InternalGetWindowText(box, caption, 256);
    // A box may be found before its text is in place.
    for (int i = 0; i < 25 && !text[0]; ++i) {
        DWORD_PTR ignored;
        SendMessageTimeoutW(GetDlgItem(box, 0xFFFF), WM_GETTEXT, 1024,
                            reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &ignored);
        if (!text[0]) Sleep(20);
    }
    contents.caption = caption;
    contents.text = text;
    EnumChildWindows(box, CollectBoxPart, reinterpret_cast<LPARAM>(&contents));
    std::sort(contents.buttons.begin(), contents.buttons.end(),
              [box](int a, int b) { return LeftEdge(box, a) < LeftEdge(box, b); });
    return contents;
}

BoxWatcher::BoxWatcher() : state_(std::make_unique<State>()) {
    State* s = state_.get();
    s->thread = std::thread([s] {
        while (!s->stop) {
            for (HWND box : FindTopWindows(L"#32770", L"", GetCurrentProcessId())) {
                if (!IsWindowVisible(box)) continue;
                Box contents = ReadMessageBox(box);
                const bool hasOk = std::find(contents.buttons.begin(), contents.buttons.end(),
                                             IDOK) != contents.buttons.end();
                std::function<void(HWND)> action;
                {
                    std::lock_guard<std::mutex> guard(s->lock);
                    s->boxes.push_back(std::move(contents));
                    action = s->whileOpen;
                }
                if (action) action(box);
                PostMessageW(box, WM_COMMAND, hasOk ? IDOK : IDNO, 0);
                // Wait for it to go so one box is not counted twice.
                for (int i = 0; i < 100 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(20);
            }
            Sleep(20);
        }
    });
}

BoxWatcher::~BoxWatcher() {
    state_->stop = true;
    state_->thread.join();
}

void BoxWatcher::WhileOpen(std::function<void(HWND)> action) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->whileOpen = std::move(action);
}

std::vector<BoxWatcher::Box> BoxWatcher::Boxes() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->boxes;
}

HWND WaitForMessageBox(DWORD processId, int timeoutMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND w : FindTopWindows(L"#32770", L"", processId)) {
                wchar_t text[8] = L"";
                if (!IsWindowVisible(w) || !GetDlgItemTextW(w, 0xFFFF, text, 8)) continue;
                found = w;
                return true;
            }
            return false;
        },
        timeoutMs);
    return found;
}

}  // namespace test
