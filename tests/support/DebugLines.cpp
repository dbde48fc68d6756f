#include "tests/support/DebugLines.h"

namespace test {

namespace {
// The one listener's lines: the handler gets no context of its own.
std::vector<std::string>* debugLines = nullptr;

LONG CALLBACK CatchDebugString(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& r = *info->ExceptionRecord;
    if (debugLines && r.ExceptionCode == DBG_PRINTEXCEPTION_C && r.NumberParameters >= 2)
        debugLines->emplace_back(reinterpret_cast<const char*>(r.ExceptionInformation[1]),
                                 static_cast<size_t>(r.ExceptionInformation[0]) - 1);
    return EXCEPTION_CONTINUE_SEARCH;
}
}  // namespace

DebugLines::DebugLines() : handler_(AddVectoredExceptionHandler(1, CatchDebugString)) {
    debugLines = &lines;
}

DebugLines::~DebugLines() {
    if (handler_) RemoveVectoredExceptionHandler(handler_);
    debugLines = nullptr;
}

}  // namespace test
