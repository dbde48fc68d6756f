#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "foundation/FileSystem.h"
#include "foundation/Paths.h"
#include "foundation/Shell.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Action.h"
#include "ui/Controls.h"

namespace {

class DialogForm : public Form {
public:
    DialogForm()
        : Form(L"DialogForm", FormDesc{.caption = L"Dialog",
                                       .clientWidth = 300,
                                       .clientHeight = 120,
                                       .position = FormPosition::ScreenCenter}) {
        BOK.SetModalResult(ModalResult::Ok);
        BCancel.SetModalResult(ModalResult::Cancel);
    }
    void FormClose() override {
        ++closes;
        if (other) otherEnabledAtClose = IsWindowEnabled(other->Handle()) != FALSE;
    }

    // One component a line, as in the component table.
    // clang-format off
    Label LName{this, L"LName", {.left = 8, .top = 12, .text = L"&Name:"}};
    SpinEdit SEName{this, L"SEName", {.left = 60, .top = 8, .width = 60, .tabOrder = 2}, 0, 100, 5};
    CheckBox CBFirst{this, L"CBFirst", {.left = 140, .top = 8, .width = 100, .height = 17, .text = L"First", .tabOrder = 0}};
    Button BOK{this, L"BOK", {.left = 130, .top = 85, .width = 75, .height = 25, .flags = Flag::Default, .tabOrder = 1}, &ActionOK};
    Button BCancel{this, L"BCancel", {.left = 215, .top = 85, .width = 75, .height = 25, .text = L"&Cancel", .flags = Flag::Cancel, .tabOrder = 3}};
    ActionList Actions{this, L"Actions"};
    Action ActionOK{this, L"ActionOK", L"&OK", [this] { ++okRuns; }};
    // clang-format on

    Form* other = nullptr;
    int closes = 0;
    int okRuns = 0;
    bool otherEnabledAtClose = true;
};

class OtherForm : public Form {
public:
    OtherForm()
        : Form(L"OtherForm",
               FormDesc{.caption = L"Other", .clientWidth = 200, .clientHeight = 80}) {}
};

class ModalShowing : public ::testing::Test {
protected:
    void SetUp() override {
        other.Show();
        dialog.other = &other;
        dialog.Create();
    }
    OtherForm other;
    DialogForm dialog;
};

TEST_F(ModalShowing, PostedCloseEndsWithCancelAndRunsTheCloseEventOnce) {
    PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
    PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(dialog.ShowModal(), ModalResult::Cancel);
    EXPECT_EQ(dialog.closes, 1);
    EXPECT_FALSE(dialog.otherEnabledAtClose);  // the other window was disabled meanwhile
    EXPECT_TRUE(IsWindowEnabled(other.Handle()));
    EXPECT_FALSE(dialog.Visible());
    EXPECT_FALSE(dialog.Modal());

    // Shown again, it closes again.
    PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(dialog.ShowModal(), ModalResult::Cancel);
    EXPECT_EQ(dialog.closes, 2);
}

TEST_F(ModalShowing, ButtonWithAModalResultEndsTheShowing) {
    PostMessageW(dialog.BOK.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(dialog.ShowModal(), ModalResult::Ok);
    EXPECT_EQ(dialog.okRuns, 1);
    EXPECT_EQ(dialog.closes, 1);  // ending through the result closes the form too
}

TEST_F(ModalShowing, EscapeAndEnterReachTheCancelAndDefaultButtons) {
    PostMessageW(dialog.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(dialog.ShowModal(), ModalResult::Cancel);
    EXPECT_EQ(dialog.okRuns, 0);

    PostMessageW(dialog.SEName.Handle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(dialog.ShowModal(), ModalResult::Ok);
    EXPECT_EQ(dialog.okRuns, 1);
}

TEST_F(ModalShowing, QuitRequestEndsTheLoopAndIsPassedOn) {
    PostQuitMessage(7);
    EXPECT_EQ(dialog.ShowModal(), ModalResult::Cancel);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

// Closes the error box a handler's error brings up, then the dialog.
HWND g_dialog = nullptr;
bool g_errorShown = false;
test::MessageBoxContents g_errorBox;

void CALLBACK CloseErrorBoxThenDialog(HWND, UINT, UINT_PTR, DWORD) {
    bool boxOpen = false;
    for (HWND box : test::FindTopWindows(L"#32770", L"", GetCurrentProcessId())) {
        if (!IsWindowVisible(box)) continue;
        if (!g_errorShown) g_errorBox = test::ReadMessageBox(box);
        boxOpen = g_errorShown = true;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    if (g_errorShown && !boxOpen) PostMessageW(g_dialog, WM_CLOSE, 0, 0);
}

TEST_F(ModalShowing, HandlerErrorIsShownAndTheShowingGoesOn) {
    dialog.ActionOK.SetOnExecute([] { throw std::runtime_error("boom"); });
    dialog.BOK.SetModalResult(0);
    g_dialog = dialog.Handle();
    g_errorShown = false;
    PostMessageW(dialog.BOK.Handle(), BM_CLICK, 0, 0);
    UINT_PTR timer = SetTimer(nullptr, 0, 100, CloseErrorBoxThenDialog);
    EXPECT_EQ(dialog.ShowModal(), ModalResult::Cancel);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(g_errorShown);
    EXPECT_EQ(g_errorBox.text, L"boom");
    EXPECT_EQ(g_errorBox.icon, test::BoxIcon::Error);
    EXPECT_EQ(g_errorBox.buttons, test::OkButton);
    EXPECT_EQ(dialog.closes, 1);
}

// ---- Keyboard --------------------------------------------------------------------------

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        form.Show();
        ASSERT_TRUE(test::PumpUntil([&] { return GetActiveWindow() == form.Handle(); }, 5000));
    }
    bool DialogKey(HWND target, UINT message, WPARAM key) {
        MSG msg{target, message, key, message == WM_SYSCHAR ? (1 << 29) : 0, 0, {}};
        return Form::IsDialogKeyMessage(msg);
    }
    DialogForm form;
};

TEST_F(Keyboard, TabFollowsTheDescribedOrder) {
    std::vector<HWND> order;
    HWND h = GetNextDlgTabItem(form.Handle(), nullptr, FALSE);
    for (int i = 0; i < 4 && h; ++i) {
        order.push_back(h);
        h = GetNextDlgTabItem(form.Handle(), h, FALSE);
    }
    EXPECT_EQ(order, (std::vector<HWND>{form.CBFirst.Handle(), form.BOK.Handle(),
                                        form.SEName.Handle(), form.BCancel.Handle()}));
    // The form starts on the first tab stop, and Tab moves on.
    EXPECT_TRUE(form.CBFirst.Focused());
    EXPECT_TRUE(DialogKey(GetFocus(), WM_KEYDOWN, VK_TAB));
    EXPECT_TRUE(form.BOK.Focused());
}

TEST_F(Keyboard, DialogKeysWorkWhileTheProgramWaitsForAnotherProgram) {
    // The wait that runs a screen saver keeps handling messages; a dialog that is
    // open then must still take Tab and Enter.
    const std::wstring sleeper = ExtractFilePath(GetExeFileName()) + test::Widen(SLEEPER_EXE);
    form.CBFirst.SetFocus();
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    ASSERT_TRUE(ShellExecuteAndWait(sleeper, L"300"));
    EXPECT_TRUE(form.BOK.Focused());
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(ShellExecuteAndWait(sleeper, L"300"));
    EXPECT_EQ(form.okRuns, 1);
}

TEST_F(Keyboard, AccessKeysFocusTheLabelledFieldAndClickButtons) {
    form.CBFirst.SetFocus();
    EXPECT_TRUE(DialogKey(GetFocus(), WM_SYSCHAR, 'n'));
    EXPECT_TRUE(form.SEName.Focused());

    form.CBFirst.SetFocus();
    EXPECT_TRUE(DialogKey(GetFocus(), WM_SYSCHAR, 'o'));
    EXPECT_EQ(form.okRuns, 1);
}

// ---- Show event ------------------------------------------------------------------------

class ShowCountingForm : public DialogForm {
public:
    void FormShow() override { ++shows; }
    int shows = 0;
};

// The show event marks the change from hidden to shown, whichever way the form is shown.
class ShowEvent : public ::testing::Test {
protected:
    void SetUp() override {
        other.Show();
        ASSERT_TRUE(test::PumpUntil([&] { return GetForegroundWindow() == other.Handle(); }, 5000));
        form.Create();
    }
    OtherForm other;
    ShowCountingForm form;
};

TEST_F(ShowEvent, RunsWhenTheFormBecomesVisibleAndNotWhileItIs) {
    const struct {
        const char* step;
        void (*act)(Form&);
        int shows;
    } steps[] = {
        {"first Show", [](Form& f) { f.Show(); }, 1},
        {"Show again", [](Form& f) { f.Show(); }, 1},
        {"ShowInactive while shown", [](Form& f) { f.ShowInactive(); }, 1},
        {"Hide", [](Form& f) { f.Hide(); }, 1},
        {"ShowInactive after Hide", [](Form& f) { f.ShowInactive(); }, 2},
        {"Show while shown inactive", [](Form& f) { f.Show(); }, 2},
        {"Close", [](Form& f) { f.Close(); }, 2},
        {"Show after Close", [](Form& f) { f.Show(); }, 3},
    };
    for (const auto& s : steps) {
        s.act(form);
        EXPECT_EQ(form.shows, s.shows) << s.step;
    }
    form.Hide();
    PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(form.ShowModal(), ModalResult::Cancel);
    EXPECT_EQ(form.shows, 4) << "ShowModal";
}

TEST_F(ShowEvent, ShowInactiveLeavesTheForegroundAndTheFocusWhereTheyAre) {
    form.ShowInactive();
    EXPECT_TRUE(form.Visible());
    test::PumpFor(300);
    EXPECT_EQ(GetForegroundWindow(), other.Handle());
    // A control meant to have the focus gets it when the user comes to the form.
    form.FocusControl(form.BCancel);
    test::PumpFor(300);
    EXPECT_EQ(GetForegroundWindow(), other.Handle());
    EXPECT_FALSE(form.BCancel.Focused());
    SetForegroundWindow(form.Handle());
    EXPECT_TRUE(test::PumpUntil([&] { return form.BCancel.Focused(); }, 5000));
    // On the active form it takes the focus at once.
    form.FocusControl(form.BOK);
    EXPECT_TRUE(form.BOK.Focused());
}

// ---- Hint window -----------------------------------------------------------------------

class HintForm : public Form {
public:
    explicit HintForm(bool withHint)
        : Form(L"HintForm", FormDesc{.caption = L"Hints", .clientWidth = 200, .clientHeight = 80}),
          tipFlags(withHint ? Flag::ShowHint : 0u) {}
    const unsigned tipFlags;
    // One component a line, as in the component table.
    // clang-format off
    Label LPlain{this, L"LPlain", {.left = 8, .top = 8, .text = L"Plain", .hint = L"never shown"}};
    Label LTip{this, L"LTip", {.left = 8, .top = 40, .text = L"Tip", .flags = tipFlags,
                               .hint = L"Visit us"}};
    // clang-format on
};

TEST(HintWindow, IsMadeOnlyWhenAControlFirstShowsAHint) {
    OtherForm bare;  // as the hidden main form: no controls at all
    bare.Create();
    EXPECT_EQ(bare.HintWindow(), nullptr);

    HintForm plain(false);
    plain.Create();
    EXPECT_EQ(plain.HintWindow(), nullptr);

    HintForm hinted(true);
    EXPECT_EQ(hinted.HintWindow(), nullptr);
    hinted.Create();
    ASSERT_NE(hinted.HintWindow(), nullptr);
    EXPECT_EQ(uitest::TooltipText(hinted.LTip), L"Visit us");
    hinted.LTip.SetHint(L"Line one\rLine two");
    EXPECT_EQ(uitest::TooltipText(hinted.LTip), L"Line one\r\nLine two");
    EXPECT_EQ(uitest::TooltipText(hinted.LPlain), L"");
}

TEST(HintWindow, GoesWithTheFormsWindowAndIsNotDestroyedTwice) {
    HintForm form(true);
    form.Create();
    HWND tip = form.HintWindow();
    ASSERT_TRUE(IsWindow(tip));
    // The form's window takes its owned hint window along; the form must not keep
    // (and later destroy) the dead handle.
    DestroyWindow(form.Handle());
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_EQ(form.HintWindow(), nullptr);

    auto owned = std::make_unique<HintForm>(true);
    owned->Create();
    tip = owned->HintWindow();
    ASSERT_TRUE(IsWindow(tip));
    owned.reset();
    EXPECT_FALSE(IsWindow(tip));
}

// ---- A window that cannot be made --------------------------------------------------------

// A control of a system window class that a case names; it notes what stood
// when its window was asked for.
class ClassNamedControl : public Control {
public:
    ClassNamedControl(Form* owner, std::wstring className, const Control& before)
        : Control(owner, L"CWindowless", ComponentKind::Panel, {.width = 20, .height = 20}),
          className_(std::move(className)),
          before_(before) {}
    bool formHadWindow = false, earlierControlHadWindow = false, hintHadWindow = false;

protected:
    const wchar_t* WindowClassName() const override {
        auto* self = const_cast<ClassNamedControl*>(this);
        self->formHadWindow = OwnerForm().Handle() != nullptr;
        self->earlierControlHadWindow = before_.Handle() != nullptr;
        self->hintHadWindow = OwnerForm().HintWindow() != nullptr;
        return className_.c_str();
    }

private:
    std::wstring className_;
    const Control& before_;
};

class FormWithFailingControl : public Form {
public:
    explicit FormWithFailingControl(std::wstring className)
        : Form(L"FailingForm",
               FormDesc{.caption = L"Failing", .clientWidth = 100, .clientHeight = 60}),
          CFailing(this, std::move(className), LBefore) {}
    // One component a line, as in the component table.
    // clang-format off
    Label LBefore{this, L"LBefore", {.left = 4, .top = 4, .text = L"Before", .flags = Flag::ShowHint,
                                     .hint = L"a hint"}};
    // clang-format on
    ClassNamedControl CFailing;
};

// A form whose window procedure refuses its window, giving a reason as Windows'
// own procedures do.
class RefusedForm : public Form {
public:
    RefusedForm()
        : Form(L"RefusedForm",
               FormDesc{.caption = L"Refused", .clientWidth = 100, .clientHeight = 60}) {}
    int refusals = 0;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NCCREATE) {
            ++refusals;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        return Form::HandleMessage(message, wParam, lParam);
    }
};

std::wstring CreateError(Form& form) {
    try {
        form.Create();
    } catch (const TarvelError& e) {
        return e.Message();
    }
    return L"nothing thrown";
}

// Creation raises "<what>. <system text>" and leaves no half-made form behind:
// asked again, it starts over and fails the same way. (Windows says "cannot find
// window class", Wine "class does not exist".)
TEST(WindowCreation, AControlWhoseWindowCannotBeMadeFailsTheFormsCreation) {
    FormWithFailingControl form(L"TarvelNoSuchClass");
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const std::wstring error = CreateError(form);
        const std::wstring context = L"Cannot create the window of CWindowless";
        EXPECT_TRUE(error == SystemErrorMessage(context, ERROR_CANNOT_FIND_WND_CLASS) ||
                    error == SystemErrorMessage(context, ERROR_CLASS_DOES_NOT_EXIST))
            << test::Narrow(error);
        // The form, the control before and the hint window stood when it failed ...
        EXPECT_TRUE(form.CFailing.formHadWindow);
        EXPECT_TRUE(form.CFailing.earlierControlHadWindow);
        EXPECT_TRUE(form.CFailing.hintHadWindow);
        // ... and none is left.
        EXPECT_EQ(form.Handle(), nullptr);
        EXPECT_EQ(form.LBefore.Handle(), nullptr);
        EXPECT_EQ(form.HintWindow(), nullptr);
    }
    EXPECT_FALSE(form.Visible());
}

TEST(WindowCreation, AFormWhoseWindowIsRefusedRaisesTheReason) {
    RefusedForm form;
    EXPECT_EQ(CreateError(form), SystemErrorMessage(L"Cannot create the window of RefusedForm",
                                                    ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(form.refusals, 1);
    EXPECT_EQ(form.Handle(), nullptr);
    // Show and ShowModal make the window first: they raise the same error.
    EXPECT_THROW(form.Show(), TarvelError);
    EXPECT_THROW(form.ShowModal(), TarvelError);
    EXPECT_EQ(form.refusals, 3);
}

}  // namespace
