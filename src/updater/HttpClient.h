// A small HTTP client for plain GET requests through WinINet, with the system's
// proxy settings. The body goes straight into an open file as it arrives, so
// memory stays flat whatever the size; the calling thread (the Updater's worker)
// is blocked meanwhile and hears of the progress through OnWork from inside the
// transfer. Cancel, from any thread, stops a transfer at its next read. WinINet
// is loaded from the system on the first request, not imported.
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
// Through the loaded WinINet; only what it opened is ever closed.
void InternetCloseFn(HINTERNET h) noexcept;
}  // namespace handle_detail
using UniqueHInternet = UniqueResource<HINTERNET, handle_detail::InternetCloseFn>;

// How long one transfer may take: a fixed allowance (connecting, the headers, a
// slow start) plus its body at the floor rate, so a slow line still finishes
// while a server that drips keeps no run alive for long.
struct TransferLimits {
    uint64_t allowanceMs = 30000;
    uint64_t floorBytesPerSecond = 32 * 1024;
    // The allowance plus bytes at the floor rate, rounded up to the millisecond.
    uint64_t DeadlineMs(uint64_t bytes) const;
};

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

    // Every transfer ends within Limits.DeadlineMs(size) of its start, size being
    // the body's announced length, else the most it may be; until the headers are
    // in, the allowance alone. The deadline is checked as bytes come; a server
    // silent for the time-out fails the read.
    TransferLimits Limits;
    // Milliseconds, for every deadline (GetTickCount64; tests step their own).
    std::function<uint64_t()> Clock = [] { return GetTickCount64(); };
    // No transfer goes on past this point of Clock, whatever its own deadline, and
    // no request waits longer for the server than is left until then; 0 for none.
    // Set only while no transfer runs.
    void SetCutOff(uint64_t at) { cutOff_ = at; }
    uint64_t CutOff() const { return cutOff_; }
    // When a transfer begun at started with a body of bytes must have ended.
    uint64_t DeadlineAt(uint64_t started, uint64_t bytes) const;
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
    // (Clock's count).
    bool Send(const std::wstring& url, UniqueHInternet& connection, UniqueHInternet& request,
              std::wstring& location, uint64_t deadline);
    void KeepCookies(HINTERNET request);
    std::wstring CookieHeader() const;

    UniqueHInternet session_;
    DWORD timeoutMs_ = 30000;
    std::atomic<uint64_t> cutOff_{0};
    std::map<std::wstring, std::wstring> cookies_;
    std::atomic<bool> cancelled_{false};
};
