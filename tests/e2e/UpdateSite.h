// What the Updater's end-to-end tests share: the update server (nginx serving a
// site that tests/servers/update_site.py publishes from this build's installation
// folder) and the Updater's window seen from outside.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace test {

class UpdateSite {
public:
    // A folder of its own below the tests' runtime folder; nginx on the given port.
    UpdateSite(std::string name, int port);
    const std::string& Dir() const { return dir_; }  // Unix path
    std::wstring DirWin() const;                     // ends with a backslash
    // update_site.py with the given arguments.
    UnixResult Tool(const std::string& arguments) const;
    // Serves from an empty folder, after stopping what an earlier run left.
    void Start() const;
    // Stops nginx and shows that nothing answers on the port any more: a "no
    // server" case must not run against one.
    void Stop() const;
    // Over TLS with the tests' certificate for localhost, or with one that the
    // Updater must refuse ("untrusted": issued by an unknown root; "wronghost").
    // With drip, the catalogue comes at one byte a second.
    void Serve(const std::string& certificate = "server", bool drip = false) const;
    // Publishes this build's installation folder as update_site.py's kind says.
    // A serial above 0 is the catalogue's, else the publisher's tool chooses;
    // options go to update_site.py as they stand (--published, --catalogue ...).
    void Publish(const std::string& kind, unsigned long long serial = 0,
                 const std::string& options = "") const;
    // The installation folder published now with program (a Unix path) as the file
    // asName: what whoever holds only the catalogue key can serve.
    void PublishAs(const std::string& program, const std::string& asName) const;
    // A file as the site serves it ("Language\\x.ini").
    std::wstring PublishedFile(const std::wstring& path) const;
    // How many requests so far began with "GET <start>" in nginx's log.
    int RequestsStartingWith(const std::string& start) const;
    int RequestsFor(const std::string& path) const { return RequestsStartingWith(path + " "); }
    int CatalogueRequests() const { return RequestsFor("/Tarvel3/Update.ini"); }
    int FileRequests() const { return RequestsStartingWith("/Tarvel3/Update/"); }

private:
    std::string dir_;
    int port_;
};

// The site served for a whole test program: from before its first test until after
// its last (AddGlobalTestEnvironment takes it).
class ServedSite : public ::testing::Environment {
public:
    explicit ServedSite(const UpdateSite& site) : site_(site) {}
    void SetUp() override { site_.Start(); }
    void TearDown() override { site_.Tool("stop '" + site_.Dir() + "'"); }

private:
    const UpdateSite& site_;
};

// The Updater's visible window in the process, or nullptr.
HWND UpdaterWindow(DWORD pid);
// A child window of the class and, when given, exactly that text, shown or not.
inline HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text = nullptr) {
    return FindChild(parent, cls, text ? text : L"", TextMatch::Exact, Seen::Any);
}
// A control as the user finds it: missing, greyed or ready. "Not enabled" alone
// would also hold for a control that is not there.
enum class ControlState { Missing, Disabled, Enabled };
std::ostream& operator<<(std::ostream& out, ControlState state);
inline ControlState StateOf(HWND parent, const wchar_t* cls, const wchar_t* text) {
    HWND child = Child(parent, cls, text);
    return !child                   ? ControlState::Missing
           : IsWindowEnabled(child) ? ControlState::Enabled
                                    : ControlState::Disabled;
}
// The entries the Updater's list shows; and them on one line, for messages.
std::vector<std::wstring> Entries(HWND form);
std::string Joined(const std::vector<std::wstring>& entries);

}  // namespace test
