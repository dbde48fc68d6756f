// The tray icon's texts and the menu's commands.
#include "foundation/FileSystem.h"
#include "foundation/Paths.h"
#include "tests/reminder/MainFormFixture.h"
#include "tests/support/MachineWide.h"

namespace {

TEST_F(MainFormTest, HintAndClickBalloonTellTheTimeLeft) {
    WriteSettings("WorkPeriod=2\r\n");
    Start();
    Tick(30);
    form->TrayIconMouseMove();
    EXPECT_EQ(form->TrayIcon.Hint(), L"Tarvel - 00:01:30  left");
    form->TrayIconClick();
    const auto& b = form->TrayIcon.LastBalloon();
    EXPECT_EQ(b.title, L"Tarvel");
    EXPECT_EQ(b.text, L"00:01:30  left");
    EXPECT_EQ(b.icon, TrayIcon::BalloonIcon::Info);
    EXPECT_EQ(b.timeoutSeconds, 10u);
}

TEST_F(MainFormTest, MenuItemsFollowTheirActions) {
    Start();
    std::vector<std::wstring> captions;
    for (MenuItem* item : form->PopupMenu.Items()) captions.push_back(item->Caption());
    EXPECT_EQ(captions,
              (std::vector<std::wstring>{L"Postpone 5 minutes", L"Skip the next short break",
                                         L"Pause", L"Resume", L"-", L"Statistics", L"Help",
                                         L"About", L"-", L"Option", L"Update", L"-", L"Exit"}));
    EXPECT_EQ(form->PopupMenu.DefaultItem(), &form->PopupReset);
    // A double click runs the default item: the options dialog.
    int opened = 0;
    form->ShowOptionDialog = [&] { ++opened; };
    form->TrayIconDblClick();
    EXPECT_EQ(opened, 1);
}

TEST_F(MainFormTest, DisabledIconIgnoresTheMouseDuringTheRest) {
    WriteSettings("WorkPeriod=0\r\nRestPeriod=1\r\nAlertMethod=9\r\n");
    Start();
    Tick();
    int opened = 0;
    form->ShowOptionDialog = [&] { ++opened; };
    form->TrayIcon.InjectCallback(WM_LBUTTONDBLCLK);
    form->TrayIcon.InjectCallback(WM_MOUSEMOVE);
    form->TrayIcon.InjectCallback(WM_LBUTTONUP);
    test::PumpFor(600);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(form->TrayIcon.Hint(), L"Tarvel - Have a rest!");
    EXPECT_FALSE(form->TrayIcon.LastBalloon().shown);
}

TEST_F(MainFormTest, HelpIsLookedForInTheLanguageCodeFolder) {
    WriteSettings("Language=Chinese - 2052\r\n");
    Start();
    EXPECT_EQ(form->HelpFileName(), dir / L"Help\\2052\\Help.chm");
    form->ActionHelp.Execute();
    ASSERT_TRUE(test::WaitUntil([&] { return !boxes.Boxes().empty(); }, 5000));
    EXPECT_EQ(boxes.Boxes()[0].caption, L"Error");
    EXPECT_EQ(boxes.Boxes()[0].text, L"Help file missing!");
    EXPECT_EQ(boxes.Boxes()[0].icon, test::BoxIcon::Error);
    EXPECT_EQ(boxes.Boxes()[0].buttons, test::OkButton);
    form.reset();
    WriteSettings("Language=abc\r\n");
    Start();
    EXPECT_EQ(form->HelpFileName(), dir / L"Help\\abc\\Help.chm");
}

TEST_F(MainFormTest, MissingUpdaterIsReportedOnDemandOnly) {
    WriteSettings("Language=Test\r\n");
    test::WriteFileBytes(dir / L"Language\\Test.ini",
                         "[Message]\r\nMsgNoUpdater=Kein Updater\r\nMsgError=Fehler\r\n");
    Start();
    form->TimerCheckTimer();
    EXPECT_FALSE(form->TimerCheck.Enabled());
    test::PumpFor(300);
    EXPECT_TRUE(boxes.Boxes().empty());
    form->ActionUpdate.Execute();
    ASSERT_TRUE(test::WaitUntil([&] { return !boxes.Boxes().empty(); }, 5000));
    EXPECT_EQ(boxes.Boxes()[0].caption, L"Fehler");
    EXPECT_EQ(boxes.Boxes()[0].text, L"Kein Updater");
    EXPECT_EQ(boxes.Boxes()[0].icon, test::BoxIcon::Error);
    EXPECT_EQ(boxes.Boxes()[0].buttons, test::OkButton);
}

TEST_F(MainFormTest, UpdaterStartsWithItsQuotedPath) {
    CopyFileW((ExtractFilePath(GetExeFileName()) + L"ArgsRecorder.exe").c_str(),
              (dir / L"Updater.exe").c_str(), FALSE);
    Start();
    form->ActionUpdate.Execute();
    ASSERT_TRUE(test::WaitUntil([&] { return test::PathExists(dir / L"args.txt"); }, 10000));
    Tick(5);  // the automatic check: no LastUpdate yet
    EXPECT_FALSE(form->TimerCheck.Enabled());
    const std::string expected = "\"" + test::Narrow(dir / L"Updater.exe") + "\"\n";
    ASSERT_TRUE(test::WaitUntil(
        [&] { return test::ReadFileBytes(dir / L"args.txt").size() >= 2 * expected.size(); },
        10000));
    const std::string args = test::ReadFileBytes(dir / L"args.txt");
    EXPECT_NE(args.find(expected), std::string::npos) << args;
    EXPECT_NE(args.find("\"" + test::Narrow(dir / L"Updater.exe") + "\" /silent\n"),
              std::string::npos)
        << args;
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The machine's administrators update an installation for every user: neither the
// automatic check nor the menu starts the Updater, and the menu says why.
TEST_F(MainFormTest, MachineWideLeavesTheUpdatesToTheOrganisation) {
    CopyFileW((ExtractFilePath(GetExeFileName()) + L"ArgsRecorder.exe").c_str(),
              (dir / L"Updater.exe").c_str(), FALSE);
    Start();
    EXPECT_TRUE(form->TimerCheck.Enabled()) << "per user, the check is due: no LastUpdate yet";
    form->ActionUpdate.Execute();
    ASSERT_TRUE(test::WaitUntil([&] { return test::PathExists(dir / L"args.txt"); }, 10000));
    form.reset();
    ASSERT_TRUE(
        test::WaitUntil([&] { return DeleteFileW((dir / L"args.txt").c_str()) != 0; }, 5000));
    const test::MachineWideScope scope;
    Start();
    EXPECT_FALSE(form->TimerCheck.Enabled());
    form->ActionUpdate.Execute();
    ASSERT_TRUE(test::WaitUntil([&] { return !boxes.Boxes().empty(); }, 5000));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, L"Your organisation manages the updates of Tarvel.");
    EXPECT_EQ(boxes.Boxes()[0].caption, L"Tarvel");
    EXPECT_EQ(boxes.Boxes()[0].icon, test::BoxIcon::Information);
    EXPECT_EQ(boxes.Boxes()[0].buttons, test::OkButton);
    // Per user it had written its arguments by now.
    test::PumpFor(2000);
    EXPECT_FALSE(test::PathExists(dir / L"args.txt")) << "the Updater was started";
}

// The menu's item opens its dialog; a second choice while it is open opens none.
TEST_F(MainFormTest, AboutAndStatisticsOpenOnceAtATime) {
    Start();
    struct Dialog {
        const char* name;
        std::function<void()>& slot;
        const bool& showing;
        MenuItem& item;
        Action& action;
    };
    const Dialog dialogs[] = {
        {"About", form->ShowAboutDialog, form->AboutFormShowing, form->PopupAbout,
         form->ActionAbout},
        {"Statistics", form->ShowStatisticsDialog, form->StatisticsFormShowing,
         form->PopupStatistics, form->ActionStatistics},
    };
    for (const auto& d : dialogs) {
        int opened = 0;
        d.slot = [&] {
            // Chosen again while open, once: a second dialog would count two.
            if (++opened == 1) d.action.Execute();
            EXPECT_TRUE(d.showing) << d.name;
        };
        d.item.Click();
        EXPECT_EQ(opened, 1) << d.name;
        EXPECT_FALSE(d.showing) << d.name;
    }
}

TEST_F(MainFormTest, ExitSavesTheSettingsAndRemovesTheIcon) {
    WriteSettings("WorkPeriod=33\r\nAutoRun=0\r\n");
    Start();
    WriteSettings("WorkPeriod=44\r\n");  // changed behind its back: the held values win
    form->ActionExit.Execute();
    EXPECT_TRUE(form->Closed());
    EXPECT_FALSE(form->TrayIcon.IconVisible());
    EXPECT_FALSE(form->HotKeyRegistered());
    EXPECT_FALSE(form->MouseHook.Active());
    EXPECT_FALSE(form->KeyboardHook.Active());
    const std::string text = test::ReadFileBytes(GetSettingsFileName());
    EXPECT_NE(text.find("WorkPeriod=33"), std::string::npos) << text;
}

TEST_F(MainFormTest, HotKeyTakenElsewhereIsReportedInTheFilesLanguage) {
    test::WriteFileBytes(
        dir / L"Language\\L.ini",
        "[Message]\r\nMsgHotKeyRegisterFailed=Taste belegt\r\nMsgAlert=Achtung\r\n");
    WriteSettings("Language=L\r\n");
    // Another window holds F4.
    test::HeldHotKey other(VK_F4);
    ASSERT_TRUE(other.Held());
    Start();
    other.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !boxes.Boxes().empty(); }, 5000));
    EXPECT_EQ(boxes.Boxes()[0].caption, L"Achtung");
    EXPECT_EQ(boxes.Boxes()[0].text, L"Taste belegt");
    EXPECT_EQ(boxes.Boxes()[0].icon, test::BoxIcon::Information);
    EXPECT_EQ(boxes.Boxes()[0].buttons, test::OkButton);
    EXPECT_FALSE(form->HotKeyRegistered());
    // Ticks that fell due while the box was open were dropped: work starts in full.
    EXPECT_TRUE(form->WorkTimer.Enabled());
    EXPECT_EQ(form->Cycle.WorkLeft(), 3000);
}

// The menu as the user would see it: captions, "(grey)" after a disabled one.
std::vector<std::wstring> ShownMenu(TMainForm& form) {
    form.UpdatePostponeItem();
    UniqueHMenu menu(form.PopupMenu.BuildMenu());
    std::vector<std::wstring> shown;
    for (int i = 0; i < GetMenuItemCount(menu.get()); ++i) {
        wchar_t text[256] = L"";
        GetMenuStringW(menu.get(), i, text, 256, MF_BYPOSITION);
        std::wstring row = text[0] ? text : L"-";
        if (GetMenuState(menu.get(), i, MF_BYPOSITION) & MF_GRAYED) row += L" (grey)";
        shown.push_back(row);
    }
    return shown;
}

TEST_F(MainFormTest, PostponeIsOfferedInTheWarningMinutesTwicePerPeriod) {
    WriteSettings("WorkPeriod=3\r\nRestPeriod=1\r\nAlertMethod=9\r\n");
    Start();
    const std::vector<std::wstring> usual{L"Pause", L"-",      L"Statistics", L"Help", L"About",
                                          L"-",     L"Option", L"Update",     L"-",    L"Exit"};
    EXPECT_EQ(ShownMenu(*form), usual);
    Tick(59);
    EXPECT_EQ(ShownMenu(*form), usual);
    Tick();  // two minutes left: the first warning
    ASSERT_EQ(form->TrayIcon.LastBalloon().text, L"00:02:00  left");
    std::vector<std::wstring> offered{L"Postpone 5 minutes (2 left)"};
    offered.insert(offered.end(), usual.begin(), usual.end());
    EXPECT_EQ(ShownMenu(*form), offered);

    form->PopupPostpone.Click();
    EXPECT_EQ(form->Cycle.WorkLeft(), 300);
    EXPECT_FALSE(form->TrayIcon.LastBalloon().shown);
    EXPECT_EQ(ShownMenu(*form), usual);
    form->TrayIconMouseMove();
    EXPECT_EQ(form->TrayIcon.Hint(), L"Tarvel - 00:05:00  left");
    Tick(180);  // both warnings come again
    EXPECT_EQ(form->TrayIcon.LastBalloon().text, L"00:02:00  left");
    EXPECT_EQ(ShownMenu(*form)[0], L"Postpone 5 minutes (1 left)");
    form->PopupPostpone.Click();
    Tick(240);
    EXPECT_EQ(form->TrayIcon.LastBalloon().text, L"00:01:00  left");
    EXPECT_EQ(ShownMenu(*form)[0], L"Postpone 5 minutes (0 left) (grey)");
    form->PopupPostpone.Click();
    EXPECT_EQ(form->Cycle.WorkLeft(), 60);
    Tick(61);
    EXPECT_TRUE(form->RestTimer.Enabled());
}

TEST_F(MainFormTest, PostponeChosenAfterTheRestBeganChangesNothing) {
    WriteSettings("WorkPeriod=1\r\nRestPeriod=1\r\nAlertMethod=9\r\n");
    Start();
    ASSERT_EQ(ShownMenu(*form)[0], L"Postpone 5 minutes (2 left)");
    Tick(61);
    ASSERT_TRUE(form->RestTimer.Enabled());
    // The menu's nested loop ran the ticks; the choice arrives now.
    form->ActionPostpone.Execute();
    EXPECT_TRUE(form->RestTimer.Enabled());
    EXPECT_FALSE(form->WorkTimer.Enabled());
    EXPECT_EQ(form->Cycle.WorkLeft(), 0);
}

}  // namespace
