// The logon entry that starts Tarvel: a value of the current user's Run key,
// named after our program file.
#pragma once

inline constexpr wchar_t RunKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Writes the quoted program path when autoRun, else deletes the value. A key that
// cannot be opened, or a value that cannot be deleted, is skipped (a debugger line
// says why); a value that cannot be written throws TarvelError
// "Failed to set data for '<name>'. <system text>".
void WriteRunValue(bool autoRun);
