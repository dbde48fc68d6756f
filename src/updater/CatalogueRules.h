// The catalogue's small rules and the Updater's file and process helpers: version
// comparison, Modified dates, plain names, writing and starting. Only the Updater
// uses them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Offered is newer than Installed: both read as major.minor.release.build, fields
// converted only when the comparison needs them (Offered's first). Across a change
// of the major number nothing is newer. A needed field that is not a decimal
// integer throws TarvelError.
bool IsNewerVersion(const std::wstring& installed, const std::wstring& offered);
// Date-times are days since 30 December 1899, as everywhere else.
// A file's last write, to the millisecond, in UTC / in local time; throws
// TarvelError when the file cannot be opened.
double GetFileDateTimeUtc(const std::wstring& fileName);
double GetFileDateTime(const std::wstring& fileName);
double UtcToLocalDateTime(double utc);
double LocalToUtcDateTime(double local);
// "2026-12-15T10:00:00Z" (seconds may carry a fraction) as a UTC date-time.
bool ParseIsoUtc(const std::wstring& text, double& utc);
// The machine's clock as a UTC date-time.
double UtcNowDateTime();
// A UTC date-time as the number its YYYYMMDDhhmmss reads as, the publisher's
// default catalogue serial (20261215100000); 0 for a time Windows cannot name.
uint64_t DateTimeStamp(double utc);
// A catalogue's Modified value in UTC: ISO 8601 UTC first, then the user's locale
// format as local time; anything else is the zero date.
double ReadModifiedUtc(const std::wstring& text);
// The catalogue date is later than the file's by at least one millisecond.
bool IsLaterByOneMs(double catalogueUtc, double fileUtc);
// Writes all of data at the file's current position; throws TarvelError on failure.
void WriteStringToStream(HANDLE file, const char* data, size_t size);
// A name that stands for one file in the folder it is appended to: not empty, no
// folder part, drive, stream or device, no character Windows drops or refuses.
bool IsPlainName(const std::wstring& name);
