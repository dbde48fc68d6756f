#include "updater/HttpClient.h"

#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Errors.h"
#include "base/Text.h"
#include "base/LazyImport.h"

namespace {
// WinINet's functions, looked up on the first request: a run that never fetches
// never maps the DLL, and the program's import table does not name it.
constexpr wchar_t kWinInet[] = L"wininet.dll";
struct WinInetFunctions {
    LazyImport<decltype(::InternetOpenW)> InternetOpenW{kWinInet, "InternetOpenW"};
    LazyImport<decltype(::InternetConnectW)> InternetConnectW{kWinInet, "InternetConnectW"};
    LazyImport<decltype(::HttpOpenRequestW)> HttpOpenRequestW{kWinInet, "HttpOpenRequestW"};
    LazyImport<decltype(::InternetSetOptionW)> InternetSetOptionW{kWinInet, "InternetSetOptionW"};
    LazyImport<decltype(::HttpAddRequestHeadersW)> HttpAddRequestHeadersW{kWinInet,
                                                                          "HttpAddRequestHeadersW"};
    LazyImport<decltype(::HttpSendRequestW)> HttpSendRequestW{kWinInet, "HttpSendRequestW"};
    LazyImport<decltype(::HttpQueryInfoW)> HttpQueryInfoW{kWinInet, "HttpQueryInfoW"};
    LazyImport<decltype(::InternetCrackUrlW)> InternetCrackUrlW{kWinInet, "InternetCrackUrlW"};
    LazyImport<decltype(::InternetCombineUrlW)> InternetCombineUrlW{kWinInet,
                                                                    "InternetCombineUrlW"};
    LazyImport<decltype(::InternetQueryDataAvailable)> InternetQueryDataAvailable{
        kWinInet, "InternetQueryDataAvailable"};
    LazyImport<decltype(::InternetReadFile)> InternetReadFile{kWinInet, "InternetReadFile"};
    LazyImport<decltype(::InternetCloseHandle)> InternetCloseHandle{kWinInet,
                                                                    "InternetCloseHandle"};

    bool Complete() const {
        return InternetOpenW && InternetConnectW && HttpOpenRequestW && InternetSetOptionW &&
               HttpAddRequestHeadersW && HttpSendRequestW && HttpQueryInfoW && InternetCrackUrlW &&
               InternetCombineUrlW && InternetQueryDataAvailable && InternetReadFile &&
               InternetCloseHandle;
    }
};

const WinInetFunctions& Loaded() {
    static const WinInetFunctions functions;
    return functions;
}

// All of them, or TarvelError: a system without WinINet fails its first request.
const WinInetFunctions& Net() {
    const WinInetFunctions& functions = Loaded();
    if (!functions.Complete()) throw TarvelError(L"Cannot load wininet.dll");
    return functions;
}

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

DWORD QueryNumber(HINTERNET request, DWORD what, bool& found) {
    DWORD value = 0, size = sizeof value;
    found =
        Net().HttpQueryInfoW.get()(request, what | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr);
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
    ThrowLastErrorIf(!Net().InternetCrackUrlW.get()(url.c_str(), 0, 0, &parts),
                     L"Invalid URL " + url);
    Target t{parts.nScheme, std::wstring(parts.lpszHostName, parts.dwHostNameLength), parts.nPort,
             std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength)};
    if (t.scheme != INTERNET_SCHEME_HTTP && t.scheme != INTERNET_SCHEME_HTTPS)
        throw TarvelError(L"Unsupported URL " + url);
    if (t.path.empty()) t.path = L"/";
    return t;
}

bool SameHost(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// One request's sending, shared with the thread that sends it: a server can hold
// HttpSendRequest for as long as it drips its headers, and WinINet (Wine's at least)
// does not give the call up when its handle is closed. The caller waits only until
// its deadline; a thread it leaves ends on its own and closes the handles.
struct Exchange {
    // In: set before the thread starts.
    HINTERNET session = nullptr;
    Target target;
    std::wstring path, headers;
    DWORD flags = 0, timeoutMs = 0;
    // Out: under the mutex.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    UniqueHInternet connection, request;
    DWORD error = 0;  // of the step that failed, else 0
    const wchar_t* failedStep = nullptr;
};

void SendRequest(Exchange& x) noexcept {
    const WinInetFunctions& net = Loaded();
    UniqueHInternet connection(net.InternetConnectW.get()(x.session, x.target.host.c_str(),
                                                          x.target.port, nullptr, nullptr,
                                                          INTERNET_SERVICE_HTTP, 0, 0));
    UniqueHInternet request;
    const wchar_t* failed = nullptr;
    DWORD error = 0;
    if (!connection) {
        failed = L"Cannot connect to ";
    } else {
        request.reset(net.HttpOpenRequestW.get()(connection.get(), L"GET", x.path.c_str(), nullptr,
                                                 nullptr, nullptr, x.flags, 0));
        if (!request) failed = L"Cannot open a request for ";
    }
    if (!failed) {
        // Set on the request: time-outs given to the session are not honoured everywhere.
        for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                             INTERNET_OPTION_RECEIVE_TIMEOUT}) {
            DWORD value = x.timeoutMs;
            net.InternetSetOptionW.get()(request.get(), option, &value, sizeof value);
        }
        if (!x.headers.empty() &&
            !net.HttpAddRequestHeadersW.get()(request.get(), x.headers.c_str(),
                                              static_cast<DWORD>(x.headers.size()),
                                              HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE))
            failed = L"Cannot set the request headers for ";
        else if (!net.HttpSendRequestW.get()(request.get(), nullptr, 0, nullptr, 0))
            failed = L"Request failed for ";
    }
    if (failed) error = GetLastError();
    try {
        std::lock_guard<std::mutex> lock(x.mutex);
        x.connection = std::move(connection);
        x.request = std::move(request);
        x.failedStep = failed;
        x.error = error;
        x.finished = true;
        x.done.notify_all();
    } catch (...) {
        // Unheard of; the caller then meets its deadline.
    }
}

bool IsCertificateError(DWORD code) {
    switch (code) {
        case ERROR_INTERNET_INVALID_CA:
        case ERROR_INTERNET_SEC_CERT_CN_INVALID:
        case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
        case ERROR_INTERNET_SEC_CERT_ERRORS:
        case ERROR_INTERNET_SEC_CERT_REV_FAILED:
        case ERROR_INTERNET_SEC_CERT_NO_REV:
        case ERROR_INTERNET_SEC_INVALID_CERT:
        case ERROR_INTERNET_SEC_CERT_REVOKED: return true;
        default: return false;
    }
}
}  // namespace

namespace {
// The end-to-end tests shorten the allowance to see a dripping server ended in
// seconds; a release has no such switch.
TransferLimits DefaultLimits() {
    TransferLimits limits;
#ifdef TARVEL_TEST_SEAMS
    wchar_t text[16] = L"";
    const DWORD length = GetEnvironmentVariableW(L"TARVEL_DEADLINE_FLOOR_MS", text, 16);
    if (length > 0 && length < 16) limits.allowanceMs = wcstoull(text, nullptr, 10);
#endif
    return limits;
}
}  // namespace

void handle_detail::InternetCloseFn(HINTERNET h) noexcept {
    if (const auto& close = Loaded().InternetCloseHandle) close.get()(h);
}

uint64_t TransferLimits::DeadlineMs(uint64_t bytes) const {
    const uint64_t rate = floorBytesPerSecond > 0 ? floorBytesPerSecond : 1;
    // Whole seconds first, so that no size near the cap overflows.
    return allowanceMs + bytes / rate * 1000 + ((bytes % rate) * 1000 + rate - 1) / rate;
}

uint64_t HttpClient::DeadlineAt(uint64_t started, uint64_t bytes) const {
    const uint64_t own = started + Limits.DeadlineMs(bytes), cutOff = cutOff_;
    return cutOff != 0 && cutOff < own ? cutOff : own;
}

bool HttpClient::KeepsOrigin(const std::wstring& from, const std::wstring& to) {
    const Target origin = CrackUrl(from), next = CrackUrl(to);
    return next.scheme == origin.scheme && next.port == origin.port &&
           SameHost(next.host, origin.host);
}

HttpClient::HttpClient() : Limits(DefaultLimits()) {}

HttpClient::~HttpClient() = default;

std::wstring HttpClient::EncodePath(const std::wstring& path) {
    const std::string bytes = WideToUtf8(path);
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
    session_.reset(Net().InternetOpenW.get()(UserAgent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG,
                                             nullptr, nullptr, 0));
    ThrowLastErrorIf(!session_, L"Cannot open an internet session");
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
        if (!Net().HttpQueryInfoW.get()(request, HTTP_QUERY_SET_COOKIE, buffer.data(), &size,
                                        &index))
            break;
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

bool HttpClient::Send(const std::wstring& url, UniqueHInternet& connection,
                      UniqueHInternet& request, std::wstring& location, uint64_t deadline) {
    Open();
    auto x = std::make_shared<Exchange>();
    x->session = session_.get();
    x->target = CrackUrl(url);
    x->path = EncodePath(x->target.path);
    // Never an answer from the cache (it would hide what the server has now); our
    // own cookie jar instead of the system's, so nothing outlives the run. Redirects
    // by hand, so none leaves the origin.
    x->flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES |
               INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTO_REDIRECT;
    // The system's certificate store decides; no certificate error is ignored.
    if (x->target.scheme == INTERNET_SCHEME_HTTPS) x->flags |= INTERNET_FLAG_SECURE;
    x->timeoutMs = timeoutMs_;
    // Under a cut-off no single wait for the server may outlast it either.
    if (const uint64_t cutOff = cutOff_; cutOff != 0) {
        const uint64_t now = Clock(), left = cutOff > now ? cutOff - now : 1;
        if (left < x->timeoutMs) x->timeoutMs = static_cast<DWORD>(left);
    }
    if (!Accept.empty()) x->headers += L"Accept: " + Accept + L"\r\n";
    if (!ContentType.empty()) x->headers += L"Content-Type: " + ContentType + L"\r\n";
    x->headers += CookieHeader();
    std::thread([x] { SendRequest(*x); }).detach();
    {
        std::unique_lock<std::mutex> lock(x->mutex);
        const uint64_t now = Clock();
        const auto left = std::chrono::milliseconds(deadline > now ? deadline - now : 0);
        if (!x->done.wait_for(lock, left, [&] { return x->finished; }))
            throw TarvelError(L"The request for " + url + L" took too long");
        connection = std::move(x->connection);
        request = std::move(x->request);
    }
    if (x->failedStep) {
        if (IsCertificateError(x->error))
            throw CertificateRefused(SystemErrorMessage(
                L"The certificate of " + x->target.host + L" was refused", x->error));
        ThrowSystemError(x->failedStep + url, x->error);
    }

    KeepCookies(request.get());
    bool found = false;
    const DWORD status = QueryNumber(request.get(), HTTP_QUERY_STATUS_CODE, found);
    ThrowLastErrorIf(!found, L"No status from " + url);
    if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
        std::vector<wchar_t> buffer(2048);
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        if (!Net().HttpQueryInfoW.get()(request.get(), HTTP_QUERY_LOCATION, buffer.data(), &size,
                                        nullptr))
            throw TarvelError(L"A redirect without a target for " + url);
        const std::wstring relative(buffer.data(), size / sizeof(wchar_t));
        std::vector<wchar_t> combined(4096);
        DWORD length = static_cast<DWORD>(combined.size());
        if (!Net().InternetCombineUrlW.get()(url.c_str(), relative.c_str(), combined.data(),
                                             &length, ICU_NO_ENCODE))
            throw TarvelError(L"An invalid redirect for " + url);
        location.assign(combined.data(), length);
        return false;
    }
    if (status >= 400) throw TarvelError(L"HTTP error " + std::to_wstring(status) + L" for " + url);
    return true;
}

uint64_t HttpClient::Get(const std::wstring& url, HANDLE file, uint64_t maxBytes) {
    const uint64_t started = Clock();
    CrackUrl(url);  // an invalid URL fails before a session opens
    UniqueHInternet connection, request;
    std::wstring current = url;
    for (int redirects = 0;; ++redirects) {
        std::wstring location;
        request.reset();
        connection.reset();
        // The headers are small: until they are in, the allowance alone.
        if (Send(current, connection, request, location, DeadlineAt(started, 0))) break;
        if (redirects == MaxRedirects || !KeepsOrigin(url, location))
            throw TarvelError(L"A redirect from " + url + L" to " + location + L" is not followed");
        current = location;
    }
    bool haveLength = false;
    const DWORD length = QueryNumber(request.get(), HTTP_QUERY_CONTENT_LENGTH, haveLength);
    if (haveLength && length > maxBytes)
        throw TarvelError(L"The answer for " + url + L" is larger than allowed");
    const uint64_t deadline = DeadlineAt(started, haveLength ? length : maxBytes);

    // Large reads (under Wine each InternetReadFile call costs more than the bytes it
    // moves), small enough that the progress bar still moves on a slow line.
    std::vector<char> buffer(256 * 1024);
    uint64_t total = 0;
    const auto stopIfCancelled = [&] {
        if (cancelled_) throw TarvelError(L"The transfer of " + url + L" was stopped");
        if (Clock() > deadline) throw TarvelError(L"The transfer of " + url + L" took too long");
    };
    for (;;) {
        stopIfCancelled();
        // Only what has arrived: a read never waits for a full buffer on a slow line,
        // so a cancel is seen as soon as the next bytes come.
        DWORD available = 0;
        ThrowLastErrorIf(!Net().InternetQueryDataAvailable.get()(request.get(), &available, 0, 0),
                         L"Transfer of " + url + L" failed");
        if (available == 0) break;
        stopIfCancelled();
        DWORD read = 0;
        const DWORD wanted = std::min<DWORD>(available, static_cast<DWORD>(buffer.size()));
        ThrowLastErrorIf(!Net().InternetReadFile.get()(request.get(), buffer.data(), wanted, &read),
                         L"Transfer of " + url + L" failed");
        if (read == 0) break;
        if (total + read > maxBytes)
            throw TarvelError(L"The answer for " + url + L" is larger than allowed");
        DWORD written = 0;
        ThrowLastErrorIf(!WriteFile(file, buffer.data(), read, &written, nullptr),
                         L"Cannot write the answer for " + url);
        if (written != read) throw TarvelError(L"Cannot write the answer for " + url);
        total += read;
        if (OnWork) OnWork(total);
    }
    if (haveLength && total != length)
        throw TarvelError(L"The answer for " + url + L" was cut short");
    return total;
}
