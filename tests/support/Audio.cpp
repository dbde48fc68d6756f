#include "tests/support/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tests/support/UnixSide.h"

namespace test {

std::string WavTone(double seconds) {
    auto put = [](std::string& s, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const uint32_t rate = 8000;
    const uint32_t n = static_cast<uint32_t>(rate * seconds);
    std::string wav = "RIFF";
    put(wav, 36 + n, 4);
    wav += "WAVEfmt ";
    put(wav, 16, 4);
    put(wav, 1, 2);     // PCM
    put(wav, 1, 2);     // mono
    put(wav, rate, 4);  // samples per second
    put(wav, rate, 4);  // bytes per second
    put(wav, 1, 2);     // block align
    put(wav, 8, 2);     // bits per sample
    wav += "data";
    put(wav, n, 4);
    for (uint32_t i = 0; i < n; ++i)
        wav += static_cast<char>(128 +
                                 static_cast<int>(60 * std::sin(i * 2 * 3.14159265 * 440 / rate)));
    return wav;
}

std::vector<std::string> SinkInputs() {
    std::vector<std::string> ids;
    const UnixResult r = RunUnixChecked("pactl list short sink-inputs");
    if (!r.Ok()) return {UnknownStreams};
    size_t at = 0;
    while (at < r.output.size()) {
        size_t end = r.output.find('\n', at);
        if (end == std::string::npos) end = r.output.size();
        const std::string line = r.output.substr(at, end - at);
        if (!line.empty()) ids.push_back(line.substr(0, line.find('\t')));
        at = end + 1;
    }
    return ids;
}

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace test
