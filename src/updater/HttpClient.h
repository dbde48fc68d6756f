// A small HTTP client for plain GET requests through WinINet, with the system's
// proxy settings. The body goes straight into an open file as it arrives, so
// memory stays flat whatever the size; the calling thread (the Updater's worker)
// is blocked meanwhile and hears of the progress through OnWork from inside the
// transfer. Cancel, from any thread, stops a transfer at its next read.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "base/Errors.h"
#include "base/Handles.h"

namespace handle_detail {
inline void InternetCloseFn(HINTERNET h) { ::InternetCloseHandle(h); }
}  // namespace handle_detail
using UniqueHInternet = UniqueResource<HINTERNET, handle_detail::InternetCloseFn>;

// The server's certificate was refused (unknown authority, another host's name,
// expired, revoked): no error of that kind is ever ignored.
class CertificateRefused : public TarvelError {
public:
    using TarvelError::TarvelError;
};

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Request headers sent with every request.
    std::wstring Accept = L"text/html, */*";
    std::wstring UserAgent;
    std::wstring ContentType;

    // Connect, send and receive time-outs of each request (a stalled transfer
    // fails after this long without data).
    DWORD TimeoutMs() const { return timeoutMs_; }
    void SetTimeoutMs(DWORD ms) { timeoutMs_ = ms; }

    // Every transfer ends within DeadlineMs(size): the floor plus a second for each
    // KB of the body (its announced length, else the most it may be), so a line of
    // 1 KB/s still finishes while a server that drips keeps no run alive for hours.
    // Until the headers are in, the floor alone. The deadline is checked as bytes
    // come; a server silent for the time-out fails the read.
    static constexpr DWORD DefaultDeadlineFloorMs = 30000;
    void SetDeadlineFloorMs(DWORD ms) { deadlineFloorMs_ = ms; }
    uint64_t DeadlineMs(uint64_t bytes) const { return deadlineFloorMs_ + bytes * 1000 / 1024; }
    // Redirects are followed by hand, only within the first URL's scheme, host and
    // port, and at most this many times.
    static constexpr int MaxRedirects = 3;
    // to has from's scheme, host (in any case) and port (the scheme's default when
    // none is given): a redirect from one to the other may be followed. Throws
    // TarvelError for a URL that is not http or https.
    static bool KeepsOrigin(const std::wstring& from, const std::wstring& to);

    // Runs with the number of body bytes received so far, after every chunk.
    std::function<void(uint64_t bytesSoFar)> OnWork;

    // Fetches url and writes the body at the file's current position. Throws
    // TarvelError when the request fails, the status is 400 or above, a redirect
    // leaves the origin, the body is cut short, would exceed maxBytes or misses its
    // deadline (the file then holds a part of it); CertificateRefused when the
    // server's certificate is not trusted.
    // Returns the body's size.
    uint64_t Get(const std::wstring& url, HANDLE file, uint64_t maxBytes);

    // Closes the connection; the next request opens a new one. Cookies stay.
    // Only while no transfer runs.
    void Disconnect();
    // Safe from any thread: the transfer under way, and every later one until
    // ResetCancel, throws TarvelError at its next read. Reads take only what has
    // arrived, so none waits for a full buffer.
    void Cancel() { cancelled_ = true; }
    void ResetCancel() { cancelled_ = false; }
    bool Cancelled() const { return cancelled_; }
    // Cookies the server set in this run (name to value), sent back with every
    // request; they live only as long as the client.
    const std::map<std::wstring, std::wstring>& Cookies() const { return cookies_; }

    // The URL's path with every byte outside the unreserved characters and "/"
    // percent-encoded as UTF-8, so no layer below has to guess.
    static std::wstring EncodePath(const std::wstring& path);

private:
    void Open();
    // Sends the request for url and leaves its handles open; false for a redirect
    // (then location holds where to). Throws when the headers are not in by deadline
    // (GetTickCount64's count).
    bool Send(const std::wstring& url, UniqueHInternet& connection, UniqueHInternet& request,
              std::wstring& location, uint64_t deadline);
    void KeepCookies(HINTERNET request);
    std::wstring CookieHeader() const;

    UniqueHInternet session_;
    DWORD timeoutMs_ = 30000;
    DWORD deadlineFloorMs_ = DefaultDeadlineFloorMs;
    std::map<std::wstring, std::wstring> cookies_;
    std::atomic<bool> cancelled_{false};
};
