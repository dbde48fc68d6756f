// The lines our code leaves for a debugger (OutputDebugString), caught in the test
// process itself while a DebugLines lives.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace test {

class DebugLines {
public:
    DebugLines();
    ~DebugLines();
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;
    bool Listening() const { return handler_ != nullptr; }
    std::vector<std::string> lines;

private:
    void* handler_;
};

}  // namespace test
