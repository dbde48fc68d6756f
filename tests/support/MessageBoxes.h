// Message boxes read whole (caption, text, icon, buttons) and answered.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace test {

enum class BoxIcon { None, Error, Warning, Information, Question, Other };
std::ostream& operator<<(std::ostream& out, BoxIcon icon);

// The buttons of a message box by their command ids, left to right.
using BoxButtons = std::vector<int>;
inline const BoxButtons OkButton{IDOK};
inline const BoxButtons YesNoButtons{IDYES, IDNO};

struct MessageBoxContents {
    std::wstring caption, text;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons;
};
// What a message box shows. The icon is one of the system's shared icons: this
// process's boxes are told by handle, another's by what the screen shows.
MessageBoxContents ReadMessageBox(HWND box);
// A visible message box of the given process whose text is in place, once it is there.
HWND WaitForMessageBox(DWORD processId, int timeoutMs = 15000);

// Closes every message box this process shows while it lives, as a user pressing
// OK would (No where there is no OK), and remembers what each box showed.
class BoxWatcher {
public:
    BoxWatcher();
    ~BoxWatcher();
    using Box = MessageBoxContents;
    std::vector<Box> Boxes() const;
    // Runs on the watcher's thread while each box is still open, before it is closed:
    // what a user does while a box waits.
    void WhileOpen(std::function<void(HWND box)> action);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace test
