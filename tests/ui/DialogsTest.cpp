#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include <string>

#include "foundation/FileSystem.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Controls.h"

namespace {

class MusicForm : public Form {
public:
    MusicForm()
        : Form(L"MusicForm",
               FormDesc{.caption = L"Music", .clientWidth = 200, .clientHeight = 100}) {}
    // One component a line, as in the component table.
    // clang-format off
    OpenDialog Dialog{this, L"OpenDialog"};
    // clang-format on
};

// What the file dialog showed, and what the "user" does in it.
struct Picker {
    std::wstring answer;  // a path typed into the dialog; empty: Cancel
    bool seen = false;
    std::wstring title;
    std::wstring firstType;
    int types = 0;
} g_picker;

void CALLBACK PickFile(HWND, UINT, UINT_PTR, DWORD) {
    for (HWND dialog : test::FindTopWindows(L"#32770", L"", GetCurrentProcessId())) {
        if (!IsWindowVisible(dialog)) continue;
        if (!g_picker.seen) {
            g_picker.seen = true;
            g_picker.title = uitest::WindowText(dialog);
            HWND types = GetDlgItem(dialog, cmb1);
            g_picker.types = static_cast<int>(SendMessageW(types, CB_GETCOUNT, 0, 0));
            wchar_t text[256] = L"";
            SendMessageW(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
            g_picker.firstType = text;
        }
        if (g_picker.answer.empty()) {
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        } else {
            SetDlgItemTextW(dialog, cmb13, g_picker.answer.c_str());
            SetDlgItemTextW(dialog, edt1, g_picker.answer.c_str());
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        }
    }
}

TEST(OpenDialogs, FilterTakesTheSystemsForm) {
    std::wstring expected(L"A\0*.a\0B\0*.b;*.c\0\0", 17);
    EXPECT_EQ(OpenDialog::SystemFilter(L"A|*.a|B|*.b;*.c"), expected);
}

TEST(OpenDialogs, ReturnsTheChosenPathOrNothingOnCancel) {
    test::TempDir dir;
    const std::wstring rain = dir / L"Rain.mp3";
    test::WriteFileBytes(rain, "ID3");
    MusicForm form;
    form.Show();
    form.Dialog.SetTitle(L"Pick music");
    form.Dialog.SetFilter(
        L"All supported files|*.mid;*.midi;*.wav;*.mp3|MIDI (*.mid; *.midi)|*.mid;*.midi|"
        L"Wave (*.wav)|*.wav|MP3 (*.mp3)|*.mp3");
    form.Dialog.SetInitialDir(dir.Path());

    g_picker = Picker{rain};
    UINT_PTR timer = SetTimer(nullptr, 0, 200, PickFile);
    bool chosen = form.Dialog.Execute();
    KillTimer(nullptr, timer);
    ASSERT_TRUE(g_picker.seen);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(SameText(form.Dialog.FileName(), rain));
    EXPECT_EQ(g_picker.title, L"Pick music");
    EXPECT_EQ(g_picker.types, 4);
    EXPECT_EQ(g_picker.firstType, L"All supported files");

    g_picker = Picker{};
    timer = SetTimer(nullptr, 0, 200, PickFile);
    chosen = form.Dialog.Execute();
    KillTimer(nullptr, timer);
    EXPECT_TRUE(g_picker.seen);
    EXPECT_FALSE(chosen);
    EXPECT_TRUE(SameText(form.Dialog.FileName(), rain));
}

}  // namespace
