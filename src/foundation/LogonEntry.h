// The logon entry that starts Tarvel: a value of the current user's Run key,
// named after our program file. An installation for the whole machine starts
// through the machine's Run key, which its package keeps: it writes no entry
// of the user's own.
#pragma once

#include <string>

inline constexpr wchar_t RunKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Writes the quoted program path when autoRun, else deletes the value; in an
// installation for the whole machine it only removes a value that starts this
// program (RemoveRunValueFor). A key that
// cannot be opened, or a value that cannot be deleted, is skipped (a debugger line
// says why); a value that cannot be written throws TarvelError
// "Failed to set data for '<name>'. <system text>".
void WriteRunValue(bool autoRun);

// Deletes the current user's value named after program's file when it starts
// that program (quoted or not, arguments aside); another program's value stays.
// True when one was removed. Never throws for the registry.
bool RemoveRunValueFor(const std::wstring& program);
// The machine's Run key starts this program at every user's logon.
bool MachineStartsAtLogon();
