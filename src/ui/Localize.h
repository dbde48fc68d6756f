// Puts the texts and the font of a language file into a form.
#pragma once

#include <string>

class Form;

// Reads section <form name> of Language\<language>.ini. Every text that the file
// does not give stays as it is, so a second language applied over a first keeps the
// first's texts where the second has none. Nothing here fails: a missing or broken
// file changes nothing (except that memos turn navy and are rebuilt).
void ApplyLanguage(Form& form, const std::wstring& language);
