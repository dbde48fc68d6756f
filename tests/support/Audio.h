// Sound for tests: tones to play, and what PulseAudio plays now.
#pragma once

#include <string>
#include <vector>

namespace test {

// A mono 8-bit PCM tone of the given length, as the bytes of a WAV file.
std::string WavTone(double seconds);

// The streams PulseAudio plays now, by id: each piece Wine plays is a new one. When
// PulseAudio cannot be asked, the test fails and the list holds UnknownStreams
// alone, so it never reads as "nothing plays".
inline constexpr char UnknownStreams[] = "(streams unknown)";
std::vector<std::string> SinkInputs();
bool Contains(const std::vector<std::string>& ids, const std::string& id);

}  // namespace test
