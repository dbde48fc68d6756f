// The one source of chance: which piece of music or screen saver a random alert takes.
#pragma once

#include <cstddef>

// A uniformly chosen index below count (count > 0), from a generator seeded
// from the clock once per process.
int RandomIndex(size_t count);
