#include "foundation/RandomPick.h"

#include <windows.h>

#include <random>

int RandomIndex(size_t count) {
    static std::mt19937 generator(static_cast<unsigned>(GetTickCount64()) ^
                                  static_cast<unsigned>(GetCurrentProcessId()));
    return static_cast<int>(std::uniform_int_distribution<size_t>(0, count - 1)(generator));
}
