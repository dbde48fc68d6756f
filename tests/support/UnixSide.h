// Commands run on the Unix side of Wine: X input through xdotool, screen pictures
// and screenshots through ImageMagick.
#pragma once

#include <windows.h>

#include <string>

namespace test {

// Runs a shell command on the Unix side and returns what it printed.
struct UnixResult {
    bool finished = false;
    int exitCode = -1;
    std::string output;
    bool Ok() const { return finished && exitCode == 0; }
};
UnixResult RunUnix(const std::string& command, int timeoutMs = 20000);
// RunUnix for a command whose result the test relies on (input sent, a picture, a
// query): one that did not finish, failed or, with mustPrint, printed nothing fails
// the test here and returns a result whose Ok() is false, so "could not observe"
// never reads as an observation.
UnixResult RunUnixChecked(const std::string& command, bool mustPrint = false,
                          int timeoutMs = 20000);
// Screenshot as a PNG in the test artifacts folder, of the whole screen or of the
// given screen area; returns its Unix path.
std::string Screenshot(const std::string& name, const RECT* area = nullptr);
// A fingerprint of what the given screen area shows now. A failed capture fails the
// test and returns a text equal to no picture and to no other failed capture.
std::string ScreenPicture(const RECT& area);
// Runs xdotool with the given arguments (pointer and keyboard input); input that
// did not reach the X server fails the test. True when it did.
bool Xdo(const std::string& args);
std::string ArtifactsDir();  // Unix path
// Keys reach a window only once it is the foreground window and Wine has moved the
// X input focus to it, a little later.
bool HasKeyboard(HWND window);

}  // namespace test
