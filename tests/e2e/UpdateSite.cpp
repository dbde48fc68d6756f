#include "foundation/Identity.h"
#include "tests/e2e/UpdateSite.h"

#include <gtest/gtest.h>

namespace test {

UpdateSite::UpdateSite(std::string name, int port)
    : dir_(Narrow(EnvVar(L"TARVEL_RUNTIME")) + "/" + std::move(name)), port_(port) {}

std::wstring UpdateSite::DirWin() const { return UnixToWindowsPath(Widen(dir_)) + L"\\"; }

UnixResult UpdateSite::Tool(const std::string& arguments) const {
    return RunUnix("python3 '" + Narrow(EnvVar(L"TARVEL_SOURCE")) +
                       "/tests/servers/update_site.py' " + arguments,
                   60000);
}

void UpdateSite::Start() const {
    Tool("stop '" + dir_ + "'");
    RemoveTree(DirWin());
    Serve();
}

void UpdateSite::Stop() const {
    const UnixResult r = Tool("stop '" + dir_ + "' " + std::to_string(port_));
    ASSERT_TRUE(r.Ok()) << "the server is not down: " << r.output;
}

void UpdateSite::Serve(const std::string& certificate, bool drip) const {
    const UnixResult r =
        Tool("serve '" + dir_ + "' " + std::to_string(port_) + " --tls '" +
             Narrow(EnvVar(L"TARVEL_TLS")) + "' --cert " + certificate + (drip ? " --drip" : ""));
    ASSERT_TRUE(r.Ok()) << r.output;
}

namespace {
std::string PublishArguments(const std::string& dir, const std::string& kind) {
    return "publish '" + dir + "' " + kind + " --dist '" + Narrow(EnvVar(L"TARVEL_DIST")) +
           "' --next '" + Narrow(EnvVar(L"TARVEL_NEXT")) + "' --key '" +
           Narrow(EnvVar(L"TARVEL_SIGNING")) + "/catalogue.key' --publish '" +
           Narrow(EnvVar(L"TARVEL_SOURCE")) + "/tools/publish'";
}
}  // namespace

void UpdateSite::Publish(const std::string& kind, unsigned long long serial,
                         const std::string& options) const {
    const UnixResult r = Tool(PublishArguments(dir_, kind) +
                              (serial > 0 ? " --serial " + std::to_string(serial) : std::string()) +
                              (options.empty() ? std::string() : " " + options));
    ASSERT_TRUE(r.Ok()) << r.output;
}

void UpdateSite::PublishAs(const std::string& program, const std::string& asName) const {
    const UnixResult r = Tool(PublishArguments(dir_, "impostor") + " --program '" + program +
                              "' --as '" + asName + "'");
    ASSERT_TRUE(r.Ok()) << r.output;
}

std::wstring UpdateSite::PublishedFile(const std::wstring& path) const {
    return DirWin() + L"site\\Tarvel3\\Update\\" + path;
}

int UpdateSite::RequestsStartingWith(const std::string& start) const {
    const std::wstring path = DirWin() + L"nginx\\access.log";
    // nginx makes its log as it starts: without it, no count means anything.
    EXPECT_TRUE(PathExists(path)) << "no access log";
    const std::string log = ReadFileBytes(path), line = "GET " + start;
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
}

HWND UpdaterWindow(DWORD pid) {
    for (HWND w : FindTopWindows(identity::FormClass, L"Updat Tarvel", pid))
        if (IsWindowVisible(w)) return w;
    return nullptr;
}

std::ostream& operator<<(std::ostream& out, ControlState state) {
    static const char* const names[] = {"missing", "disabled", "enabled"};
    return out << names[static_cast<int>(state)];
}

std::vector<std::wstring> Entries(HWND form) {
    std::vector<std::wstring> entries;
    HWND list = Child(form, L"ListBox");
    if (!list) {
        // Else "no entries" would hold for a window without its list.
        ADD_FAILURE() << "could not observe: the Updater's window has no list";
        return entries;
    }
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[512] = L"";
        if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < 512)
            SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

std::string Joined(const std::vector<std::wstring>& entries) {
    std::string all;
    for (const auto& e : entries) all += Narrow(e) + "|";
    return all;
}

}  // namespace test
