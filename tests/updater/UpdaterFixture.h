// The Updater's handler tests: a real hidden TUpdateForm in a temporary
// installation folder, talking to the scripted loopback server of
// tests/servers/update_server.py.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/AppFolderTest.h"
#include "tests/updater/FakeTrust.h"
#include "updater/FormUpdate.h"

namespace test {

// One server per test program; each test gives it a fresh folder and rules.
class LoopbackServer {
public:
    static LoopbackServer& Instance();
    bool Running() const { return port_ != 0; }
    std::wstring Origin() const;  // http://127.0.0.1:<port>
    // The same server on a second port, for redirects that leave the first.
    int OtherPort() const { return otherPort_; }
    int Port() const { return port_; }
    void Reset();  // no files, no rules, no request log
    // A file below the served folder ("Tarvel3/Update.ini").
    void Put(const std::wstring& path, const std::string& bytes);
    // The rules as update_server.py reads them (a JSON object by URL path).
    void SetRules(const std::string& json);
    // Every request so far, one JSON line each.
    std::string RequestLog() const;
    void Stop();

private:
    LoopbackServer();
    std::wstring dir_;  // Windows path of the server's folder
    std::string unixDir_;
    std::string pid_;
    int port_ = 0;
    int otherPort_ = 0;
};

// The moment the handler tests' Updater sees (its catalogue clock), and the
// [Catalogue] dates of a catalogue published then, valid for thirty days.
inline constexpr wchar_t CataloguePublished[] = L"2026-12-15T10:00:00Z";
inline std::string CatalogueDates() {
    return "Published=2026-12-15T10:00:00Z\r\nExpires=2027-01-14T10:00:00Z\r\n";
}

class UpdaterTest : public AppFolderTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    LoopbackServer& server() { return LoopbackServer::Instance(); }
    // What the tests' forms judge catalogues against: the clock stands at
    // CataloguePublished, small serials pass, the build's key id.
    static FreshnessBasis CatalogueBasis();
    // Publishes the catalogue with its valid signature (and serial 1 and
    // CatalogueDates when it names no [Catalogue] section of its own).
    void PublishCatalogue(const std::string& text);
    // A component file below Tarvel3/Update/ and its hash as the catalogue gives it.
    std::string PublishFile(const std::wstring& remote, const std::string& bytes);
    void Check() { form->ActionCheckNew.Execute(); }
    std::vector<std::wstring> Entries() const;
    std::wstring Status() const { return form->StatusBar.PanelText(0); }

    Texts texts;  // the Updater's
    std::unique_ptr<TUpdateForm> form;
};

}  // namespace test
