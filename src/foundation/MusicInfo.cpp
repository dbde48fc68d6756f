#include "foundation/MusicInfo.h"

#include <windows.h>

#include "base/Handles.h"
#include "base/Text.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"

StringList LoadMusicInfo(const std::wstring& language) {
    StringList lines;
    const std::wstring path = GetMusicInfoDir() + L"MusicInfo-" + LanguageCode(language) + L".dat";
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return lines;
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    // UTF-16 or UTF-8 with a byte-order mark, else ANSI; CR LF, a lone CR or a
    // lone LF each end a line.
    const std::wstring text = TextFileToWide(bytes);
    std::wstring line;
    auto flush = [&] {
        lines.push_back(line);
        line.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            flush();
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) flush();
    return lines;
}
