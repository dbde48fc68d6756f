// The real Tarvel.exe's Statistics window in Wine's virtual desktop, opened from the
// tray menu over a record of several days beside the settings: in English and in
// German, the figures of the day under the pointer, and the export through the
// system's Save As dialog with a name typed and Return.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/RestRecord.h"
#include "tests/support/DesktopTest.h"
#include "tests/support/TestSupport.h"

namespace {

using test::Narrow;
using test::WindowRectOf;
using test::WindowTextOf;
using test::Xdo;

std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// "2027-01-14" of the local date so many days before today.
std::string LocalDateBefore(int days) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME file{};
    SystemTimeToFileTime(&now, &file);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = file.dwLowDateTime;
    ticks.HighPart = file.dwHighDateTime;
    ticks.QuadPart -= static_cast<ULONGLONG>(days) * 24 * 60 * 60 * 10000000ULL;
    file.dwLowDateTime = ticks.LowPart;
    file.dwHighDateTime = ticks.HighPart;
    SYSTEMTIME then{};
    FileTimeToSystemTime(&file, &then);
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", then.wYear, then.wMonth, then.wDay);
    return text;
}

// Today with two rests of three and a short break, two days before one rest, five
// days before two rests and a postponement.
std::string Record() {
    std::string lines = "time,event,seconds,detail\r\n";
    const auto add = [&](int daysBefore, const char* clock, const char* event) {
        lines += LocalDateBefore(daysBefore) + "T" + clock + "+01:00," + event + ",,\r\n";
    };
    add(5, "09:00:00", "rest-start");
    add(5, "09:05:00", "postpone");
    add(5, "09:10:00", "rest-start");
    add(5, "09:20:00", "rest-complete");
    add(5, "10:00:00", "rest-start");
    add(5, "10:10:00", "rest-complete");
    add(2, "09:00:00", "rest-start");
    add(2, "09:10:00", "rest-complete");
    add(0, "00:10:00", "rest-start");
    add(0, "00:20:00", "rest-complete");
    add(0, "00:30:00", "micro-complete");
    add(0, "00:40:00", "rest-start");
    add(0, "00:45:00", "rest-early");
    add(0, "00:50:00", "rest-start");
    add(0, "01:00:00", "rest-complete");
    return lines;
}

class StatisticsOnDesktop : public test::TarvelDesktopTest {
protected:
    void SetUp() override {
        TarvelDesktopTest::SetUp();
        Xdo("mousemove 400 300");
    }
    void Start(const std::string& language) {
        ASSERT_NO_FATAL_FAILURE(
            Launch("[Settings]\r\nAutoRun=0\r\nAutoUpdate=0\r\nWorkPeriod=30\r\n"
                   "Language=" +
                   language + "\r\n"));
    }
    // Statistics from the tray menu: Pause, -, Statistics, Help, About, -, Option,
    // Update, -, Exit.
    HWND OpenStatistics(const std::wstring& caption) const {
        HWND menu = test::OpenTrayMenu(tarvel.id);
        if (!menu) {
            ADD_FAILURE() << "a right click on the icon opens no menu";
            return nullptr;
        }
        const POINT at = test::MenuRowCentre(menu, "i-iii-ii-i", 2);
        Xdo("mousemove " + At(at.x, at.y));
        Sleep(300);
        Xdo("click 1");
        HWND window = nullptr;
        test::WaitUntil(
            [&] {
                for (HWND w : test::FindTopWindows(L"", caption, tarvel.id))
                    if (IsWindowVisible(w)) window = w;
                return window != nullptr;
            },
            10000);
        return window;
    }
};

TEST_F(StatisticsOnDesktop, ShowsTheRecordInEnglishAndGermanAndThePointedDaysFigures) {
    const struct {
        const char* language;
        const char* shot;  // the screenshots' name
        const wchar_t* caption;
        const wchar_t* today;  // the figures line of today's rests
        const wchar_t* hint;
        const wchar_t* pointed;  // a part of the pointed day's figures
    } cases[] = {
        {"English - 1033", "statistics-en", L"Statistics", L"Rests: 2 of 3",
         L"Point at a day to see its figures",
         L": rests 2 of 3, ended early 1, postponed 0, short breaks 1"},
        {"German - 1031", "statistics-de", L"Statistik", L"Pausen: 2 von 3",
         L"Zeigen Sie auf einen Tag, um seine Zahlen zu sehen",
         L": Pausen 2 von 3, vorzeitig beendet 1, verschoben 0, Kurzpausen 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        test::WriteFileBytes(RecordFileNameFor(SettingsPath()), Record());
        ASSERT_NO_FATAL_FAILURE(Start(c.language));
        HWND window = OpenStatistics(c.caption);
        ASSERT_NE(window, nullptr) << "Statistics in the tray menu opens no window";
        ASSERT_TRUE(
            test::WaitUntil([&] { return test::FindChild(window, L"", c.today) != nullptr; }, 5000))
            << "today's rests are not shown";
        HWND pointed = test::FindChild(window, L"", c.hint);
        ASSERT_NE(pointed, nullptr) << "no hint where the pointed day's figures go";
        HWND chart = test::FindChild(window, L"TarvelBarChart");
        ASSERT_NE(chart, nullptr);
        const RECT area = WindowRectOf(window);
        test::PumpFor(300);
        test::Screenshot(c.shot, &area);

        // Today is the chart's last day, at its right end.
        const RECT bars = WindowRectOf(chart);
        const int x = bars.right - 22, y = (bars.top + bars.bottom) / 2;
        Xdo("mousemove " + At(x, y));
        Xdo("mousemove " + At(x + 1, y));
        EXPECT_TRUE(test::WaitUntil(
            [&] { return WindowTextOf(pointed).find(c.pointed) != std::wstring::npos; }, 5000))
            << Narrow(WindowTextOf(pointed));
        test::Screenshot(std::string(c.shot) + "-pointed", &area);

        PostMessageW(window, WM_CLOSE, 0, 0);
        ASSERT_TRUE(test::WaitUntil([&] { return !IsWindowVisible(window); }, 10000));
        EXPECT_TRUE(tarvel.Running());
        tarvel.Kill();
    }
}

TEST_F(StatisticsOnDesktop, ExportWritesTheDaysThroughTheSaveAsDialog) {
    test::WriteFileBytes(RecordFileNameFor(SettingsPath()), Record());
    ASSERT_NO_FATAL_FAILURE(Start("English - 1033"));
    HWND window = OpenStatistics(L"Statistics");
    ASSERT_NE(window, nullptr);
    HWND exportButton = nullptr;
    ASSERT_TRUE(test::WaitUntil(
        [&] { return (exportButton = test::FindChild(window, L"Button", L"Export...")); }, 5000));
    test::ClickCentre(exportButton);
    HWND save = nullptr;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            for (HWND w : test::FindTopWindows(L"#32770", L"", tarvel.id))
                if (IsWindowVisible(w)) save = w;
            return save != nullptr;
        },
        10000))
        << "Export... shows no Save As dialog";
    ASSERT_TRUE(test::WaitUntil([&] { return test::HasKeyboard(save); }, 10000));
    const RECT saveArea = WindowRectOf(save);
    test::Screenshot("statistics-save-as", &saveArea);
    // The proposed name in the name field, replaced by a path typed without ".csv".
    test::TempDir elsewhere;
    const std::wstring typed = elsewhere / L"week";
    Xdo("key End shift+Home");
    Xdo("type --delay 20 '" + Narrow(typed) + "'");
    Xdo("key Return");
    ASSERT_TRUE(test::WaitUntil([&] { return !IsWindow(save) || !IsWindowVisible(save); }, 10000))
        << "the Save As dialog stays";
    const std::wstring written = typed + L".csv";
    ASSERT_TRUE(test::WaitUntil([&] { return !test::ReadFileBytes(written).empty(); }, 5000))
        << "no " << Narrow(written);
    const std::string csv = test::ReadFileBytes(written);
    EXPECT_EQ(csv.rfind("date,work seconds,rests due,completed,ended early,postponed,away count,"
                        "away seconds,held seconds,short breaks completed,short breaks skipped\r\n",
                        0),
              0u)
        << csv;
    EXPECT_NE(csv.find("\r\n" + LocalDateBefore(0) + ",0,3,2,1,0,0,0,0,1,0\r\n"), std::string::npos)
        << csv;
    EXPECT_NE(csv.find("\r\n" + LocalDateBefore(5) + ",0,3,2,0,1,0,0,0,0,0\r\n"), std::string::npos)
        << csv;
    EXPECT_TRUE(IsWindowVisible(window));
}

}  // namespace
