// Every shipped language in the windows it translates, as they are shown: each
// caption, measured in its control's own font with the access-key marks taken
// out, must fit its control's client box together with the kind's frame (the
// check glyph and its gap, the button's edges, the group's inset), and every
// control must lie within its parent's client area. The DPI is the prefix's:
// ctest runs this program in the shared prefix and in prefixes of their own set
// to 120 and 144 DPI (TARVEL_PREFIX_DPI). Each page is left as a screenshot.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "about/FormAbout.h"
#include "foundation/FileSystem.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "options/FormOption.h"
#include "tests/support/AppFolderTest.h"
#include "tests/support/TestSupport.h"
#include "ui/StdControls.h"
#include "updater/FormUpdate.h"

namespace {

using test::Narrow;

std::wstring WithoutAccessMarks(const std::wstring& text) {
    std::wstring plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        else if (text[i] == L'&') continue;
        plain += text[i];
    }
    return plain;
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The text's extent in the window's own font; a label that wraps is measured
// at its width.
SIZE TextSize(HWND window, const std::wstring& text, bool wraps, int width) {
    HDC dc = GetDC(window);
    HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    RECT r{0, 0, wraps ? width : 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, before);
    ReleaseDC(window, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

class LanguageFitTest : public test::AppFolderTest {
protected:
    void SetUp() override {
        // As the programs' manifests declare: else Wine shows this process at 96 DPI
        // whatever the prefix says.
        using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
        auto setContext = reinterpret_cast<SetContext>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext"));
        if (!setContext || !setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) SetProcessDPIAware();
        AppFolderTest::SetUp();
        test::CreateFolders(dir / L"Music\\Info\\");
        const std::wstring prefixDpi = test::EnvVar(L"TARVEL_PREFIX_DPI");
        dpi = prefixDpi.empty() ? 96 : std::stoi(prefixDpi);
    }
    void TearDown() override {
        texts = Texts{};
        AppFolderTest::TearDown();
    }

    // The shipped language files, copied into the installation folder; their names.
    std::vector<std::wstring> ShippedLanguages() {
        const std::wstring shipped =
            test::UnixToWindowsPath(test::EnvVar(L"TARVEL_SOURCE")) + L"\\data\\Language\\";
        StringList files;
        ListFiles(shipped, files, L"*.ini");
        std::vector<std::wstring> names;
        for (const auto& file : files) {
            EXPECT_TRUE(CopyFileW((shipped + file).c_str(), (GetLanguageDir() + file).c_str(), FALSE));
            names.push_back(file.substr(0, file.size() - 4));
        }
        return names;
    }

    // Checks the controls the form shows now, then leaves a picture of it.
    void CheckShown(const Form& form, const std::string& view) {
        EXPECT_EQ(form.Dpi(), dpi) << view << ": the form does not run at the prefix's DPI";
        test::PumpFor(200);
        int looked = 0;
        for (const Control* c : form.Controls()) {
            HWND window = c ? c->Handle() : nullptr;
            if (!window || !IsWindowVisible(window)) continue;
            ++looked;
            CheckCaption(*c, view);
            CheckWithinParent(*c, view);
        }
        EXPECT_GT(looked, 0) << view << ": nothing shown was looked at";
        RECT area{};
        GetWindowRect(form.Handle(), &area);
        test::Screenshot("fit-" + std::to_string(dpi) + "-" + view, &area);
    }

    void CheckCaption(const Control& c, const std::string& view) {
        HWND window = c.Handle();
        const LONG style = GetWindowLongW(window, GWL_STYLE);
        const bool button = c.IsKindOf(ComponentKind::Button) && (style & BS_TYPEMASK) != BS_OWNERDRAW;
        const bool check = c.IsKindOf(ComponentKind::CheckBox) || c.IsKindOf(ComponentKind::RadioButton);
        const bool group = c.IsKindOf(ComponentKind::RadioGroup);
        const bool label = c.IsKindOf(ComponentKind::Label);
        if (!button && !check && !group && !label) return;
        const std::wstring text = WithoutAccessMarks(WindowText(window));
        if (text.empty()) return;
        RECT client{};
        GetClientRect(window, &client);
        const bool wraps = label && (c.Flags() & Flag::WordWrap);
        SIZE need = TextSize(window, text, wraps, client.right);
        if (button) {
            need.cx += 4 * GetSystemMetrics(SM_CXEDGE);
            need.cy += 2 * GetSystemMetrics(SM_CYEDGE);
        } else if (check) {
            need.cx += GetSystemMetrics(SM_CXMENUCHECK) + MulDiv(6, dpi, 96);
        } else if (group) {
            need.cx += MulDiv(16, dpi, 96);
        }
        if (need.cx > client.right || need.cy > client.bottom)
            ADD_FAILURE() << view << ": " << Narrow(c.Name()) << " \"" << Narrow(text) << "\" needs "
                          << need.cx << "x" << need.cy << " px, has " << client.right << "x"
                          << client.bottom;
    }

    void CheckWithinParent(const Control& c, const std::string& view) {
        HWND window = c.Handle();
        HWND parent = GetParent(window);
        RECT box{}, area{};
        GetWindowRect(window, &box);
        GetClientRect(parent, &area);
        MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&area), 2);
        if (box.left < area.left || box.top < area.top || box.right > area.right || box.bottom > area.bottom)
            ADD_FAILURE() << view << ": " << Narrow(c.Name()) << " reaches outside its parent: ("
                          << box.left - area.left << "," << box.top - area.top << ")-("
                          << box.right - area.left << "," << box.bottom - area.top << ") in "
                          << area.right - area.left << "x" << area.bottom - area.top;
    }

    int dpi = 96;
    Texts texts;  // the language in use, as a program's
};

// The options dialog's four pages with the bottom bar, the About window and the
// Updater's window, in every shipped language.
TEST_F(LanguageFitTest, EveryShippedLanguageFitsEveryWindow) {
    // The Music page as users meet it: pieces in the list, one selected.
    test::WriteFileBytes(dir / L"Music\\Canon.mid", "MThd");
    test::WriteFileBytes(dir / L"Music\\Rain.wav", test::WavTone(0.5));
    const std::vector<std::wstring> languages = ShippedLanguages();
    ASSERT_EQ(languages.size(), 7u) << "run through ctest";
    const char* pages[] = {"general", "music", "screen-saver", "language"};
    for (const auto& language : languages) {
        const std::string name = Narrow(language.substr(0, language.find(L" - ")));
        test::WriteFileBytes(GetSettingsFileName(),
                             "[Settings]\r\nMusicFile=Rain.wav\r\nLanguage=" + Narrow(language) + "\r\n");
        texts.Switch(language);
        {
            auto options = std::make_unique<TOptionForm>(texts);
            options->Create();
            options->Show();
            ASSERT_TRUE(test::PumpUntil([&] { return options->Visible(); }, 5000));
            for (int page = 0; page < 4; ++page) {
                options->PageControl.SetActivePageIndex(page);
                CheckShown(*options, name + "-options-" + pages[page]);
            }
            options->ActionCancelExecute();
        }
        {
            TAboutForm about(texts);
            about.Create();
            about.Show();
            ASSERT_TRUE(test::PumpUntil([&] { return about.Visible(); }, 5000));
            CheckShown(about, name + "-about");
            about.Close();
        }
        {
            TUpdateForm update(texts);
            update.Create();
            update.Show();
            ASSERT_TRUE(test::PumpUntil([&] { return update.Visible(); }, 5000));
            CheckShown(update, name + "-updater");
            update.Hide();
        }
    }
}

}  // namespace
