// Puts translated texts and the font into a form.
#pragma once

#include "ui/TextSource.h"

class Form;

// Reads the section named after the form. Every text that the source does not give
// stays as it is, so a second language applied over a first keeps the first's texts
// where the second has none. Nothing here fails: an empty source changes nothing
// (except that memos turn navy and are rebuilt).
void ApplyLanguage(Form& form, const TextSource& source);
