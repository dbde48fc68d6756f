// Where translated texts come from: named keys grouped in sections. The component
// layer reads through this and knows nothing of files or folders.
#pragma once

#include <string>
#include <vector>

class TextSource {
public:
    virtual ~TextSource() = default;
    // The text of a key, or def when there is none.
    virtual std::wstring ReadText(const std::wstring& section, const std::wstring& key,
                                  const std::wstring& def) const = 0;
    // The names of a section's keys in the order the source holds them.
    virtual std::vector<std::wstring> SectionKeys(const std::wstring& section) const = 0;
};
