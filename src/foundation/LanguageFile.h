// A language file, Language\<language>.ini in the installation folder: one section
// per window, keys matched in any letter case, values cut to 2047 characters, key
// names listed in file order as far as the name buffer reaches. A missing file is
// an empty one.
#pragma once

#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "ui/TextSource.h"

class LanguageFile : public TextSource {
public:
    explicit LanguageFile(const std::wstring& language);
    const std::wstring& FileName() const { return file_.FileName(); }

    std::wstring ReadText(const std::wstring& section, const std::wstring& key,
                          const std::wstring& def) const override;
    std::vector<std::wstring> SectionKeys(const std::wstring& section) const override;

private:
    IniFile file_;
};
