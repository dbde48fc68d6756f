#include "tests/updater/UpdaterFixture.h"

#include "foundation/Identity.h"
#include "tests/support/TestSupport.h"
#include "ui/Application.h"
#include "ui/Timer.h"
#include "updater/CatalogueRules.h"

namespace test {

LoopbackServer& LoopbackServer::Instance() {
    static LoopbackServer server;
    return server;
}

LoopbackServer::LoopbackServer() {
    unixDir_ = Narrow(EnvVar(L"TARVEL_RUNTIME")) + "/update-server-" +
               std::to_string(GetCurrentProcessId());
    dir_ = UnixToWindowsPath(Widen(unixDir_));
    RemoveTree(dir_);
    CreateFolders(dir_ + L"\\www\\");
    const std::string script = Narrow(EnvVar(L"TARVEL_SOURCE")) + "/tests/servers/update_server.py";
    const UnixResult started = RunUnix("setsid python3 '" + script + "' '" + unixDir_ + "' >'" +
                                       unixDir_ + "/server.err' 2>&1 </dev/null & echo $!");
    pid_ = started.output;
    while (!pid_.empty() && (pid_.back() == '\n' || pid_.back() == '\r')) pid_.pop_back();
    // The other port is written before the first.
    if (WaitUntil([&] { return PathExists(dir_ + L"\\port"); }, 20000)) {
        port_ = atoi(ReadFileBytes(dir_ + L"\\port").c_str());
        otherPort_ = atoi(ReadFileBytes(dir_ + L"\\otherport").c_str());
    }
}

std::wstring LoopbackServer::Origin() const {
    return L"http://127.0.0.1:" + std::to_wstring(port_);
}

void LoopbackServer::Reset() {
    RemoveTree(dir_ + L"\\www");
    CreateFolders(dir_ + L"\\www\\");
    DeleteFileW((dir_ + L"\\rules.json").c_str());
    DeleteFileW((dir_ + L"\\requests.log").c_str());
}

void LoopbackServer::Put(const std::wstring& path, const std::string& bytes) {
    std::wstring file = dir_ + L"\\www\\" + path;
    for (wchar_t& c : file)
        if (c == L'/') c = L'\\';
    CreateFolders(file.substr(0, file.find_last_of(L'\\') + 1));
    WriteFileBytes(file, bytes);
}

void LoopbackServer::SetRules(const std::string& json) {
    WriteFileBytes(dir_ + L"\\rules.json", json);
}

std::string LoopbackServer::RequestLog() const { return ReadFileBytes(dir_ + L"\\requests.log"); }

void LoopbackServer::Stop() {
    if (!pid_.empty()) RunUnix("kill " + pid_);
    pid_.clear();
    port_ = 0;
}

void UpdaterTest::SetUpTestSuite() {
    Application::Instance().Initialize(
        {identity::ApplicationClass, identity::UpdaterTitle, identity::FormClass});
    ASSERT_TRUE(LoopbackServer::Instance().Running()) << "the loopback server did not start";
}

void UpdaterTest::TearDownTestSuite() {}

void UpdaterTest::SetUp() {
    AppFolderTest::SetUp();
    CreateFolders(dir / L"Music\\");
    CreateFolders(dir / L"Help\\");
    // The window's own timer never fires by itself here: tests run its handler.
    Timer::SetClockForTests([]() -> ULONGLONG { return 1000; });
    server().Reset();
    fake_trust::catalogueKey = true;
    fake_trust::programsTrusted = true;
    fake_trust::programChecks.clear();
    fake_trust::duringProgramCheck = nullptr;
    fake_trust::duringCatalogueCheck = nullptr;
    fake_trust::duringFileHash = nullptr;
    form = std::make_unique<TUpdateForm>(texts);
    const std::wstring site = server().Origin() + L"/Tarvel3/";
    form->SetServerUrls(site, site + L"Update/");
    form->IdHTTP.SetTimeoutMs(3000);
    form->CatalogueBasis = CatalogueBasis();
    form->Create();
}

FreshnessBasis UpdaterTest::CatalogueBasis() {
    FreshnessBasis basis = FreshnessBasis::ThisRelease();
    basis.clock = [] {
        double now = 0;
        ParseIsoUtc(CataloguePublished, now);
        return now;
    };
    basis.minimumSerial = 1;
    return basis;
}

void UpdaterTest::TearDown() {
    if (form && !form->Closed()) form->Close();
    form.reset();
    Timer::SetClockForTests(nullptr);
    AppFolderTest::TearDown();
}

void UpdaterTest::PublishCatalogue(const std::string& text) {
    // As the publisher's tool makes them: with a serial and dates, unless the test
    // gives its own.
    const std::string catalogue = text.find("[Catalogue]") == std::string::npos
                                      ? "[Catalogue]\r\nSerial=1\r\n" + CatalogueDates() + text
                                      : text;
    server().Put(L"Tarvel3/Update.ini", catalogue);
    server().Put(L"Tarvel3/Update.ini.sig", fake_trust::Digest(catalogue));
}

std::string UpdaterTest::PublishFile(const std::wstring& remote, const std::string& bytes) {
    server().Put(L"Tarvel3/Update/" + remote, bytes);
    return fake_trust::Digest(bytes);
}

std::vector<std::wstring> UpdaterTest::Entries() const {
    std::vector<std::wstring> entries;
    for (int i = 0; i < form->CLBUpdateList.Count(); ++i)
        entries.push_back(form->CLBUpdateList.ItemText(i));
    return entries;
}

}  // namespace test

namespace {
// The server outlives every test of the program and goes with it.
struct ServerStopper : ::testing::Environment {
    void TearDown() override { test::LoopbackServer::Instance().Stop(); }
};
const auto* const stopper = ::testing::AddGlobalTestEnvironment(new ServerStopper);
}  // namespace
