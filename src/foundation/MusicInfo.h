// The music notes of a language: one "<file>=<text>" line per piece of music.
#pragma once

#include <string>

#include "foundation/FileSystem.h"

// The lines of Music\Info\MusicInfo-<code>.dat for the language's code; none when
// the file cannot be read.
StringList LoadMusicInfo(const std::wstring& language);
