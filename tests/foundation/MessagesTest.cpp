#include <gtest/gtest.h>

#include "AppFolderTest.h"
#include "TestSupport.h"
#include "Utilities.h"

namespace {

class MessageTable : public test::AppFolderTest {
protected:
    void Language(const wchar_t* name, const std::string& text) { WriteLanguage(name, text); }
};

TEST_F(MessageTable, BuiltInTextsKeepTheirBlanks) {
    LoadMessages(L"None");
    EXPECT_EQ(MsgTimeLeft, L" left");
    EXPECT_EQ(MsgDownloading, L"Downloading ");
    EXPECT_EQ(MsgCreateError, L"Cannot create ");
    EXPECT_EQ(MsgTarvelTitle, L"Tarvel");
    EXPECT_EQ(MsgDeleteMusic, L"Are you sure to delete seleted music?");
    EXPECT_EQ(MsgUpdateUpdaterFirst,
              L"Updater will restart after updating. Pleas check for new components again!");
    EXPECT_TRUE(MessagesLoaded());
}

TEST_F(MessageTable, OneKeyChangesOneEntry) {
    Language(L"A", "[Message]\r\nMsgError=Fehler\r\n");
    LoadMessages(L"A");
    EXPECT_EQ(MsgError, L"Fehler");
    EXPECT_EQ(MsgAlert, L"Alert");
    EXPECT_EQ(MsgTimeLeft, L" left");
}

TEST_F(MessageTable, PresentEmptyKeyGivesAnEmptyEntry) {
    Language(L"A", "[Message]\r\nMsgError=\r\nmsgalert=Achtung\r\n");
    LoadMessages(L"A");
    EXPECT_EQ(MsgError, L"");
    EXPECT_EQ(MsgAlert, L"Achtung");
}

TEST_F(MessageTable, NextLoadReplacesEveryEntry) {
    Language(L"A", "[Message]\r\nMsgError=Fehler\r\nMsgFinished=Fertig\r\n");
    Language(L"B", "[Message]\r\nMsgFinished=Klaar\r\n");
    LoadMessages(L"A");
    LoadMessages(L"B");
    EXPECT_EQ(MsgError, L"Error");
    EXPECT_EQ(MsgFinished, L"Klaar");
}

TEST_F(MessageTable, JunkFileLeavesBuiltInTexts) {
    std::string junk;
    for (int i = 0; i < 20000; ++i) junk += static_cast<char>((i * 7919) % 256);
    Language(L"Junk", junk);
    LoadMessages(L"Junk");
    EXPECT_EQ(MsgTimeOut, L"Have a rest!");
}

}  // namespace
