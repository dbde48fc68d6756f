// A real, hidden main form in a temporary installation folder, with the timers'
// clock in the test's hands and the monitor commands recorded.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "reminder/FormMain.h"
#include "tests/support/TestSupport.h"
#include "ui/Application.h"
#include "ui/Timer.h"

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes section "Settings" (and more) of the settings file.
    void WriteSettings(const std::string& lines);
    void Start();
    // A fresh installation on the same desk: the form gone, the timers' clock (and
    // with it the wall clock) back at the start, no pause and no record kept, then
    // started with these settings.
    void StartAfresh(const std::string& settings);
    // Advances the clock second by second, delivering the ticks that fall due.
    void Tick(int seconds = 1);
    // Runs the work period out, so that the rest starts on the last tick.
    void RunWorkOut();
    std::vector<LPARAM> MonitorCommands() const { return monitor; }
    // The record of rests beside the settings file, as it stands.
    std::string Record() const;

    test::TempDir dir;
    test::BoxWatcher boxes;
    Texts texts;  // the program's
    std::unique_ptr<TMainForm> form;
    std::vector<LPARAM> monitor;
    HWND probe = nullptr;
    // The timers' clock; tests also move it from other threads.
    static std::atomic<ULONGLONG> now;
    // What the form's presence seam reports: time asleep, idle time, the shell's
    // state, and how often the shell was asked.
    ULONGLONG sleptMs = 0;
    ULONGLONG idleMs = 0;
    int shellState = 5;  // accepts notifications
    int shellAsked = 0;
    // What the form's call seam reports (a program uses the camera or the
    // microphone), and how often it was asked.
    bool inCall = false;
    int callAsked = 0;
    // The wall clock the working hours and the pause go by: UTC as FILETIME ticks,
    // moved with the timers' clock from utcAtStart (Monday 4 January 2027, 10:00), and
    // local time that is UTC shifted by zoneMinutes.
    Pause::UtcTicks utcAtStart = UtcOf({2027, 1, 4, 10, 0});
    long long zoneMinutes = 0;
    // How often the form read the wall clock (local or UTC).
    int clockAsked = 0;
    Pause::UtcTicks UtcNow() const;
    LocalTime LocalAt(Pause::UtcTicks utc) const;
    // The UTC ticks of a wall time, with no zone.
    static Pause::UtcTicks UtcOf(const LocalTime& time);
};
