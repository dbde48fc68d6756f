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
    // Advances the clock second by second, delivering the ticks that fall due.
    void Tick(int seconds = 1);
    // Runs the work period out, so that the rest starts on the last tick.
    void RunWorkOut();
    std::vector<LPARAM> MonitorCommands() const { return monitor; }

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
};
