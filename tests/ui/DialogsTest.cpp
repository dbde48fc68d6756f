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
    SaveDialog Save{this, L"SaveDialog"};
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

// What the save dialog proposed, and the box that asks before a file is replaced.
struct Saver {
    std::wstring typed;
    bool seen = false;
    std::wstring proposed;
    int replaceAsked = 0;
} g_saver;

void CALLBACK SaveFile(HWND, UINT, UINT_PTR, DWORD) {
    for (HWND dialog : test::FindTopWindows(L"#32770", L"", GetCurrentProcessId())) {
        if (!IsWindowVisible(dialog)) continue;
        if (!GetDlgItem(dialog, cmb1)) {
            // Not the file dialog: the question whether to replace the file.
            ++g_saver.replaceAsked;
            PostMessageW(dialog, WM_COMMAND, IDYES, 0);
            continue;
        }
        if (g_saver.seen) continue;
        g_saver.seen = true;
        wchar_t text[MAX_PATH] = L"";
        GetDlgItemTextW(dialog, cmb13, text, MAX_PATH);
        if (!text[0]) GetDlgItemTextW(dialog, edt1, text, MAX_PATH);
        g_saver.proposed = text;
        SetDlgItemTextW(dialog, cmb13, g_saver.typed.c_str());
        SetDlgItemTextW(dialog, edt1, g_saver.typed.c_str());
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }
}

TEST(SaveDialogs, ProposesTheNameAddsTheExtensionAndAsksBeforeReplacing) {
    test::TempDir dir;
    MusicForm form;
    form.Show();
    form.Save.SetFilter(L"CSV files (*.csv)|*.csv");
    form.Save.SetDefaultExtension(L"csv");
    const struct {
        const char* name;
        std::wstring typed;
        std::wstring chosen;
        bool exists;
    } cases[] = {
        {"a file that exists", dir / L"old.csv", dir / L"old.csv", true},
        {"a new name without its extension", dir / L"new", dir / L"new.csv", false},
    };
    for (const auto& c : cases) {
        if (c.exists) test::WriteFileBytes(c.chosen, "old");
        form.Save.SetFileName(L"Proposed.csv");
        g_saver = Saver{c.typed};
        const UINT_PTR timer = SetTimer(nullptr, 0, 200, SaveFile);
        const bool chosen = form.Save.Execute();
        KillTimer(nullptr, timer);
        ASSERT_TRUE(g_saver.seen) << c.name;
        EXPECT_EQ(g_saver.proposed, L"Proposed.csv") << c.name;
        EXPECT_TRUE(chosen) << c.name;
        EXPECT_TRUE(SameText(form.Save.FileName(), c.chosen)) << c.name;
        EXPECT_EQ(g_saver.replaceAsked, c.exists ? 1 : 0) << c.name;
    }
}

}  // namespace
