// The HTTP client against the scripted loopback server: what it sends, what it
// refuses, and that a stalled or oversized transfer ends.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/Errors.h"
#include "tests/support/TestSupport.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/HttpClient.h"
#include "updater/Installer.h"

namespace {

using test::LoopbackServer;

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server().Running());
        server().Reset();
        client.UserAgent = L"Mozilla/3.0 (compatible; Indy Library)";
        client.ContentType = L"text/html";
        client.SetTimeoutMs(2000);
        client.OnWork = [this](uint64_t n) { work.push_back(n); };
    }
    LoopbackServer& server() { return LoopbackServer::Instance(); }
    std::wstring Url(const std::wstring& path) { return server().Origin() + L"/" + path; }
    // Fetches into a fresh file; the body, or an exception.
    std::string Fetch(const std::wstring& path, uint64_t maxBytes = 1 << 20) {
        const std::wstring file = dir / L"body.bin";
        {
            UniqueFile out(
                CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            received = client.Get(Url(path), out.get(), maxBytes);
        }
        return test::ReadFileBytes(file);
    }

    test::TempDir dir;
    HttpClient client;
    std::vector<uint64_t> work;
    uint64_t received = 0;
};

// Each value of a request header as sent, from the server's log (names in any case).
std::vector<std::string> HeaderValues(const std::string& log, std::string name) {
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string key = lower("[\"" + name + "\", \"");
    const std::string folded = lower(log);
    std::vector<std::string> values;
    for (size_t at = folded.find(key); at != std::string::npos; at = folded.find(key, at + 1)) {
        const size_t start = at + key.size();
        values.push_back(log.substr(start, log.find('"', start) - start));
    }
    return values;
}

TEST_F(HttpClientTest, SendsItsHeadersOnceAndStreamsTheBodyWithProgress) {
    std::string body(200000, 'x');
    body[0] = 'a';
    body.back() = 'z';
    server().Put(L"Tarvel3/big.bin", body);
    EXPECT_EQ(Fetch(L"Tarvel3/big.bin"), body);
    EXPECT_EQ(received, body.size());
    ASSERT_FALSE(work.empty());
    EXPECT_EQ(work.back(), body.size());
    for (size_t i = 1; i < work.size(); ++i) EXPECT_GT(work[i], work[i - 1]);
    const std::string log = server().RequestLog();
    EXPECT_EQ(HeaderValues(log, "Accept"), std::vector<std::string>{"text/html, */*"});
    EXPECT_EQ(HeaderValues(log, "User-Agent"),
              std::vector<std::string>{"Mozilla/3.0 (compatible; Indy Library)"});
    EXPECT_EQ(HeaderValues(log, "Content-Type"), std::vector<std::string>{"text/html"});
    EXPECT_TRUE(HeaderValues(log, "Cookie").empty());
}

// The Updater's window cancels from its own thread while the worker reads: the read
// takes what has arrived, so the cancel is seen at the next bytes, long before
// the body (10 s on this line) is complete.
TEST_F(HttpClientTest, ACancelFromAnotherThreadStopsASlowTransferAtItsNextBytes) {
    const std::string body(400000, 's');
    server().Put(L"Tarvel3/slow.bin", body);
    server().SetRules(R"({"/Tarvel3/slow.bin": {"trickle": 2000}})");
    std::atomic<uint64_t> seen{0}, first{0};
    client.OnWork = [&](uint64_t n) {
        if (first == 0) first = n;
        seen = n;
    };
    std::thread canceller([&] {
        test::WaitUntil([&] { return seen >= 20000; }, 10000);
        client.Cancel();
    });
    EXPECT_THROW(Fetch(L"Tarvel3/slow.bin"), TarvelError);
    canceller.join();
    // Reads did not wait for a full buffer, and the cancel came before the end.
    EXPECT_GT(first.load(), 0u);
    EXPECT_LT(first.load(), 64u * 1024);
    EXPECT_LT(test::ReadFileBytes(dir / L"body.bin").size(), body.size());
    // Every later transfer stops too, until the cancel is taken back.
    server().Put(L"Tarvel3/small.bin", "small");
    EXPECT_THROW(Fetch(L"Tarvel3/small.bin"), TarvelError);
    client.ResetCancel();
    EXPECT_EQ(Fetch(L"Tarvel3/small.bin"), "small");
}

TEST_F(HttpClientTest, NamesWithBlanksAndOtherLettersArriveAsTheyAre) {
    server().Put(L"Tarvel3/Update/Screen Saver/a b\u00e9 100%.scr", "saver");
    EXPECT_EQ(Fetch(L"Tarvel3/Update/Screen Saver/a b\u00e9 100%.scr"), "saver");
}

TEST_F(HttpClientTest, KeepsTheServersCookiesForTheRunOnly) {
    server().Put(L"first", "1");
    server().Put(L"second", "2");
    server().SetRules(
        R"({"/first": {"set_cookie": "session=abc"}, "/second": {"require_cookie": "session=abc"}})");
    EXPECT_THROW(Fetch(L"second"), TarvelError);
    EXPECT_EQ(Fetch(L"first"), "1");
    EXPECT_EQ(Fetch(L"second"), "2");
    EXPECT_EQ(client.Cookies().at(L"session"), L"abc");
    // A disconnect keeps them; a new client starts without any.
    client.Disconnect();
    EXPECT_EQ(Fetch(L"second"), "2");
    HttpClient fresh;
    UniqueFile out(CreateFileW((dir / L"o.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               0, nullptr));
    EXPECT_THROW(fresh.Get(Url(L"second"), out.get(), 100), TarvelError);
}

struct FailureCase {
    const char* name;
    const char* rules;  // for the path /f
    uint64_t maxBytes;
};

class HttpFailureTest : public HttpClientTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HttpFailureTest, FailsInsteadOfDeliveringABadBody) {
    server().Put(L"f", std::string(5000, 'b'));
    server().SetRules(GetParam().rules);
    EXPECT_THROW(Fetch(L"f", GetParam().maxBytes), TarvelError);
    EXPECT_NE(server().RequestLog().find("\"path\": \"/f\""), std::string::npos) << "never asked";
    // The same body, served plainly within its limit, arrives.
    server().SetRules("{}");
    EXPECT_EQ(Fetch(L"f").size(), 5000u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpFailureTest,
    ::testing::Values(FailureCase{"NotFound", R"({"/f": {"status": 404}})", 1 << 20},
                      FailureCase{"ServerError", R"({"/f": {"status": 500}})", 1 << 20},
                      FailureCase{"CutShort", R"({"/f": {"truncate": 100}})", 1 << 20},
                      FailureCase{"LargerThanAnnounced", R"({})", 4999},
                      FailureCase{"LargerWithoutLength", R"({"/f": {"no_length": true}})", 4999},
                      FailureCase{"StallBeforeHeaders", R"({"/f": {"stall": "headers"}})", 1 << 20},
                      FailureCase{"StallInBody", R"({"/f": {"stall": "body"}})", 1 << 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, ABodyExactlyAtTheLimitAndOneWithoutLengthArrive) {
    server().Put(L"f", std::string(5000, 'b'));
    EXPECT_EQ(Fetch(L"f", 5000).size(), 5000u);
    server().SetRules(R"({"/f": {"no_length": true}})");
    EXPECT_EQ(Fetch(L"f", 5000).size(), 5000u);
}

// The deadline grows with the body: a line at the floor rate or better finishes
// even when it takes longer than the allowance; a server that drips does not hold
// a run. Short test limits (300 ms and 1 KB/s) against real slow lines.
struct DeadlineCase {
    const char* name;
    const char* rule;  // and bytes per 50 ms
    int bytesPer50Ms;
    bool arrives;
};

class HttpDeadlineTest : public HttpClientTest,
                         public ::testing::WithParamInterface<DeadlineCase> {};

TEST_P(HttpDeadlineTest, EndsATransferThatFallsBelowTheFloorRate) {
    const std::string body(2000, 'd');
    server().Put(L"f", body);
    server().SetRules(std::string("{\"/f\": {\"") + GetParam().rule +
                      "\": " + std::to_string(GetParam().bytesPer50Ms) + "}}");
    client.Limits = {.allowanceMs = 300, .floorBytesPerSecond = 1024};
    if (GetParam().arrives) {
        EXPECT_EQ(Fetch(L"f"), body);
    } else {
        const ULONGLONG started = GetTickCount64();
        EXPECT_THROW(Fetch(L"f"), TarvelError);
        // Ended by the deadline, not at once for another reason.
        EXPECT_GE(GetTickCount64() - started, 300u);
        // It had begun; the whole body never came.
        EXPECT_NE(server().RequestLog().find("\"path\": \"/f\""), std::string::npos);
        EXPECT_TRUE(work.empty() || work.back() < body.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpDeadlineTest,
    ::testing::Values(DeadlineCase{"FourKilobytesASecond", "trickle", 200, true},
                      DeadlineCase{"TwentyBytesASecond", "trickle", 1, false},
                      // The headers alone take seconds: the allowance holds them.
                      DeadlineCase{"DrippedHeaders", "drip", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The deadline's arithmetic, without a server: the allowance plus the body at the
// floor rate, rounded up, and never past a cut-off.
struct DeadlineSum {
    const char* name;
    TransferLimits limits;
    uint64_t bytes, cutOff, deadline;  // from a start at 1000
};

const DeadlineSum kDeadlineSums[] = {
    {"NoBody", {}, 0, 0, 1000 + 30000},
    {"OneSecondAtTheFloor", {}, 32 * 1024, 0, 1000 + 31000},
    {"ABytePastIsAMillisecondMore", {}, 32 * 1024 + 1, 0, 1000 + 31001},
    {"TheComponentCap", {}, Installer::MaxComponentBytes, 0, 1000 + 30000 + 8192 * 1000},
    {"TheCatalogueCap",
     {},
     MaxCatalogueBytes,
     0,
     1000 + 30000 + (MaxCatalogueBytes * 1000 + 32 * 1024 - 1) / (32 * 1024)},
    {"OwnLimits", {.allowanceMs = 300, .floorBytesPerSecond = 1024}, 2048, 0, 1000 + 2300},
    {"AHugeSizeDoesNotWrap",
     {},
     uint64_t{1} << 60,
     0,
     1000 + 30000 + ((uint64_t{1} << 60) / (32 * 1024)) * 1000},
    {"ACutOffBeforeItsOwnDeadline", {}, 0, 5000, 5000},
    {"ACutOffAfterItsOwnDeadline", {}, 0, 90000, 1000 + 30000},
};

class DeadlineSumTest : public ::testing::TestWithParam<DeadlineSum> {};

TEST_P(DeadlineSumTest, IsTheAllowancePlusTheBodyAtTheFloorRate) {
    HttpClient client;
    client.Limits = GetParam().limits;
    client.SetCutOff(GetParam().cutOff);
    EXPECT_EQ(client.DeadlineAt(1000, GetParam().bytes), GetParam().deadline);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeadlineSumTest, ::testing::ValuesIn(kDeadlineSums),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TransferLimits, AReleaseHoldsThirtySecondsAndThirtyTwoKilobytesASecond) {
    const TransferLimits limits;
    EXPECT_EQ(limits.allowanceMs, 30000u);
    EXPECT_EQ(limits.floorBytesPerSecond, 32u * 1024);
}

// Under a cut-off a server that goes quiet after its first bytes fails the read
// at the cut-off, not after the request's own time-out of two minutes.
TEST_F(HttpClientTest, ACutOffShortensTheWaitForAServerThatGoesQuiet) {
    server().Put(L"f", std::string(5000, 's'));
    server().SetRules(R"({"/f": {"stall": "body"}})");
    client.SetTimeoutMs(120000);
    const ULONGLONG started = GetTickCount64();
    client.SetCutOff(started + 1500);
    EXPECT_THROW(Fetch(L"f"), TarvelError);
    EXPECT_LT(GetTickCount64() - started, 60000u) << "the read waited for its own time-out";
    // It got as far as the body.
    EXPECT_FALSE(work.empty());
}

// A cut-off ends a transfer that its own deadline would let go on: on a stepped
// clock, a second a look, against a line that needs many looks. Without it the
// same transfer arrives whole.
TEST_F(HttpClientTest, ACutOffEndsATransferItsOwnDeadlineWouldAllow) {
    const std::string body(2000, 'c');
    server().Put(L"f", body);
    server().SetRules(R"({"/f": {"trickle": 100}})");
    uint64_t now = 0;
    client.Clock = [&] { return now += 1000; };
    client.Limits = {.allowanceMs = 3600 * 1000, .floorBytesPerSecond = 1};
    EXPECT_EQ(Fetch(L"f"), body);
    now = 0;
    work.clear();
    client.SetCutOff(5000);
    EXPECT_THROW(Fetch(L"f"), TarvelError);
    EXPECT_TRUE(work.empty() || work.back() < body.size());
}

// Redirects stay on the first URL's origin and are few.
struct RedirectCase {
    const char* name;
    const char* rules;
    // For a refused one: the target it was not followed to, which serves the body
    // when asked directly ("{port}", "{otherport}" as the server has them).
    const char* refusedTarget;
};

std::wstring WithPorts(std::string text) {
    for (const auto& [key, port] :
         {std::pair<std::string, int>{"{port}", LoopbackServer::Instance().Port()},
          std::pair<std::string, int>{"{otherport}", LoopbackServer::Instance().OtherPort()}})
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
            text.replace(at, key.size(), std::to_string(port));
    return test::Widen(text);
}

class HttpRedirectTest : public HttpClientTest,
                         public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(HttpRedirectTest, FollowsOnlyAFewRedirectsOnTheSameOrigin) {
    const RedirectCase& c = GetParam();
    server().Put(L"f", "target");
    server().SetRules(c.rules);
    if (!c.refusedTarget) {
        EXPECT_EQ(Fetch(L"a"), "target");
        return;
    }
    EXPECT_THROW(Fetch(L"a"), TarvelError);
    const std::string log = server().RequestLog();
    // The first request was made and answered with the redirect; nothing beyond it was asked for.
    EXPECT_NE(log.find("\"path\": \"/a\""), std::string::npos) << log;
    EXPECT_EQ(log.find("\"path\": \"/f\""), std::string::npos) << log;
    // Followed, it would have arrived.
    const std::wstring target = WithPorts(c.refusedTarget);
    UniqueFile out(CreateFileW((dir / L"o.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               0, nullptr));
    EXPECT_EQ(client.Get(target, out.get(), 100), 6u) << test::Narrow(target);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpRedirectTest,
    ::testing::Values(
        RedirectCase{"RelativePath", R"({"/a": {"redirect": "/f"}})", nullptr},
        RedirectCase{"SameOrigin", R"({"/a": {"redirect": "http://127.0.0.1:{port}/f"}})", nullptr},
        RedirectCase{
            "ThreeInARow",
            R"({"/a": {"redirect": "/b"}, "/b": {"redirect": "/c"}, "/c": {"redirect": "/f"}})",
            nullptr},
        RedirectCase{"AnotherHostName", R"({"/a": {"redirect": "http://localhost:{port}/f"}})",
                     "http://localhost:{port}/f"},
        RedirectCase{"AnotherPort", R"({"/a": {"redirect": "http://127.0.0.1:{otherport}/f"}})",
                     "http://127.0.0.1:{otherport}/f"},
        RedirectCase{
            "FourInARow",
            R"({"/a": {"redirect": "/b"}, "/b": {"redirect": "/c"}, "/c": {"redirect": "/d"},)"
            R"( "/d": {"redirect": "/f"}})",
            "http://127.0.0.1:{port}/f"}),
    [](const auto& info) { return std::string(info.param.name); });

// The origin rule itself, for the schemes the loopback server does not speak.
TEST(HttpClientOrigin, KeepsSchemeHostAndPort) {
    const struct {
        const wchar_t *from, *to;
        bool kept;
    } cases[] = {
        {L"https://www.tarvel.org/Tarvel3/Update.ini", L"https://www.tarvel.org/other", true},
        {L"https://www.tarvel.org/a", L"https://WWW.Tarvel.ORG:443/b",
         true},  // the default port, any case
        {L"http://127.0.0.1:8080/a", L"http://127.0.0.1:8080/b", true},
        {L"https://www.tarvel.org/a", L"http://www.tarvel.org/a", false},  // https to http
        {L"https://www.tarvel.org/a", L"http://www.tarvel.org:443/a", false},
        {L"http://www.tarvel.org/a", L"https://www.tarvel.org/a", false},
        {L"https://www.tarvel.org/a", L"https://www.tarvel.org:8443/a", false},  // another port
        {L"http://127.0.0.1:8080/a", L"http://127.0.0.1:8081/a", false},
        {L"https://www.tarvel.org/a", L"https://tarvel.org/a", false},
        {L"https://www.tarvel.org/a", L"https://www.tarvel.org.evil.example/a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpClient::KeepsOrigin(c.from, c.to), c.kept)
            << test::Narrow(c.from) << " -> " << test::Narrow(c.to);
    EXPECT_THROW(HttpClient::KeepsOrigin(L"https://www.tarvel.org/a", L"ftp://www.tarvel.org/a"),
                 TarvelError);
}

TEST_F(HttpClientTest, APortNobodyListensOnFails) {
    server().Put(L"f", "x");
    UniqueFile out(CreateFileW((dir / L"o.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               0, nullptr));
    EXPECT_THROW(client.Get(L"http://127.0.0.1:1/f", out.get(), 100), TarvelError);
    // The same path where the server listens arrives.
    EXPECT_EQ(client.Get(Url(L"f"), out.get(), 100), 1u);
}

}  // namespace
