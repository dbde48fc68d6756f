#include "foundation/LanguageFile.h"
#include "foundation/Paths.h"

LanguageFile::LanguageFile(const std::wstring& language)
    : file_(GetLanguageDir() + language + L".ini") {}

std::wstring LanguageFile::ReadText(const std::wstring& section, const std::wstring& key,
                                    const std::wstring& def) const {
    return file_.ReadString(section, key, def);
}

std::vector<std::wstring> LanguageFile::SectionKeys(const std::wstring& section) const {
    return file_.ReadSectionKeys(section);
}
