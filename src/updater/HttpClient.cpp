#include "HttpClient.h"

#include <wininet.h>

#include <algorithm>
#include <vector>

#include "Errors.h"

namespace {
[[noreturn]] void Fail(const std::wstring& what, DWORD code) {
    throw TarvelError(what + L" (error " + std::to_wstring(code) + L")");
}

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

DWORD QueryNumber(HINTERNET request, DWORD what, bool& found) {
    DWORD value = 0, size = sizeof value;
    found = HttpQueryInfoW(request, what | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr);
    return value;
}

struct Target {
    INTERNET_SCHEME scheme;
    std::wstring host;
    INTERNET_PORT port;
    std::wstring path;
};

Target CrackUrl(const std::wstring& url) {
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = 1;
    parts.dwUrlPathLength = 1;
    if (!InternetCrackUrlW(url.c_str(), 0, 0, &parts)) Fail(L"Invalid URL " + url, GetLastError());
    Target t{parts.nScheme, std::wstring(parts.lpszHostName, parts.dwHostNameLength), parts.nPort,
             std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength)};
    if (t.scheme != INTERNET_SCHEME_HTTP && t.scheme != INTERNET_SCHEME_HTTPS)
        throw TarvelError(L"Unsupported URL " + url);
    if (t.path.empty()) t.path = L"/";
    return t;
}
}  // namespace

HttpClient::HttpClient(Component* owner, std::wstring name)
    : Component(owner, std::move(name), ComponentKind::HttpClient) {}

HttpClient::~HttpClient() = default;

std::wstring HttpClient::EncodePath(const std::wstring& path) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), static_cast<int>(path.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string bytes(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), static_cast<int>(path.size()), bytes.data(), n,
                        nullptr, nullptr);
    static const wchar_t hex[] = L"0123456789ABCDEF";
    std::wstring out;
    for (unsigned char c : bytes) {
        if (Unreserved(c)) {
            out += static_cast<wchar_t>(c);
        } else {
            out += L'%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void HttpClient::Open() {
    if (session_) return;
    // The system's proxy settings, as the browser has them.
    session_.reset(InternetOpenW(UserAgent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session_) Fail(L"Cannot open an internet session", GetLastError());
}

void HttpClient::Disconnect() { session_.reset(); }

std::wstring HttpClient::CookieHeader() const {
    std::wstring header;
    for (const auto& [name, value] : cookies_) {
        header += header.empty() ? L"Cookie: " : L"; ";
        header += name + L"=" + value;
    }
    return header.empty() ? header : header + L"\r\n";
}

void HttpClient::KeepCookies(HINTERNET request) {
    for (DWORD index = 0;;) {
        std::vector<wchar_t> buffer(4096);
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const DWORD before = index;
        if (!HttpQueryInfoW(request, HTTP_QUERY_SET_COOKIE, buffer.data(), &size, &index)) break;
        // "name=value; Path=/; ..." : the pair is all this client keeps.
        std::wstring cookie(buffer.data(), size / sizeof(wchar_t));
        cookie = cookie.substr(0, cookie.find(L';'));
        const size_t eq = cookie.find(L'=');
        if (eq != std::wstring::npos && eq > 0) {
            auto trim = [](std::wstring s) {
                const size_t b = s.find_first_not_of(L' ');
                const size_t e = s.find_last_not_of(L' ');
                return b == std::wstring::npos ? std::wstring() : s.substr(b, e - b + 1);
            };
            cookies_[trim(cookie.substr(0, eq))] = trim(cookie.substr(eq + 1));
        }
        if (index == before) break;
    }
}

uint64_t HttpClient::Get(const std::wstring& url, HANDLE file, uint64_t maxBytes) {
    const Target target = CrackUrl(url);
    Open();
    UniqueHInternet connection(InternetConnectW(session_.get(), target.host.c_str(), target.port,
                                                nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) Fail(L"Cannot connect to " + target.host, GetLastError());
    // Never an answer from the cache (it would hide what the server has now); our
    // own cookie jar instead of the system's, so nothing outlives the run.
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES |
                  INTERNET_FLAG_NO_UI;
    if (target.scheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
    const std::wstring path = EncodePath(target.path);
    UniqueHInternet request(HttpOpenRequestW(connection.get(), L"GET", path.c_str(), nullptr,
                                             nullptr, nullptr, flags, 0));
    if (!request) Fail(L"Cannot open a request for " + url, GetLastError());
    // Set on the request: time-outs given to the session are not honoured everywhere.
    for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                         INTERNET_OPTION_RECEIVE_TIMEOUT}) {
        DWORD value = timeoutMs_;
        InternetSetOptionW(request.get(), option, &value, sizeof value);
    }
    std::wstring headers;
    if (!Accept.empty()) headers += L"Accept: " + Accept + L"\r\n";
    if (!ContentType.empty()) headers += L"Content-Type: " + ContentType + L"\r\n";
    headers += CookieHeader();
    if (!headers.empty() &&
        !HttpAddRequestHeadersW(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                                HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE))
        Fail(L"Cannot set the request headers", GetLastError());
    if (!HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0))
        Fail(L"Request for " + url + L" failed", GetLastError());

    KeepCookies(request.get());
    bool found = false;
    const DWORD status = QueryNumber(request.get(), HTTP_QUERY_STATUS_CODE, found);
    if (!found) Fail(L"No status from " + url, GetLastError());
    if (status >= 400) throw TarvelError(L"HTTP error " + std::to_wstring(status) + L" for " + url);
    bool haveLength = false;
    const DWORD length = QueryNumber(request.get(), HTTP_QUERY_CONTENT_LENGTH, haveLength);
    if (haveLength && length > maxBytes)
        throw TarvelError(L"The answer for " + url + L" is larger than allowed");

    // Large reads (under Wine each InternetReadFile call costs more than the bytes it
    // moves), small enough that the progress bar still moves on a slow line.
    std::vector<char> buffer(256 * 1024);
    uint64_t total = 0;
    const auto stopIfCancelled = [&] {
        if (cancelled_) throw TarvelError(L"The transfer of " + url + L" was stopped");
    };
    for (;;) {
        stopIfCancelled();
        // Only what has arrived: a read never waits for a full buffer on a slow line,
        // so a cancel is seen as soon as the next bytes come.
        DWORD available = 0;
        if (!InternetQueryDataAvailable(request.get(), &available, 0, 0))
            Fail(L"Transfer of " + url + L" failed", GetLastError());
        if (available == 0) break;
        stopIfCancelled();
        DWORD read = 0;
        const DWORD wanted = std::min<DWORD>(available, static_cast<DWORD>(buffer.size()));
        if (!InternetReadFile(request.get(), buffer.data(), wanted, &read))
            Fail(L"Transfer of " + url + L" failed", GetLastError());
        if (read == 0) break;
        if (total + read > maxBytes) throw TarvelError(L"The answer for " + url + L" is larger than allowed");
        DWORD written = 0;
        if (!WriteFile(file, buffer.data(), read, &written, nullptr) || written != read)
            Fail(L"Cannot write the answer for " + url, GetLastError());
        total += read;
        if (OnWork) OnWork(total);
    }
    if (haveLength && total != length) throw TarvelError(L"The answer for " + url + L" was cut short");
    return total;
}
