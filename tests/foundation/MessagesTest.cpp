#include <gtest/gtest.h>

#include "AppFolderTest.h"
#include "LanguageFile.h"
#include "Messages.h"
#include "TestSupport.h"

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

// Shipped language files are UTF-16, which the profile routines read whatever the
// system's code page: quotes keep blanks, keys match in any letter case, and the
// key names come in file order.
TEST_F(MessageTable, Utf16FileReadsEveryScript) {
    Language(L"Japanese - 1041",
             test::Utf16FileBytes(L"[Message]\r\nmsgerror=\u30A8\u30E9\u30FC\r\n"
                                  L"MsgTimeLeft=\" \u5F8C\u306B\u4F11\u61A9\"\r\n"
                                  L"[OptionForm]\r\nTabSheet1.Caption=\u97F3\u697D\r\n"
                                  L"MThanks.Line2=\u0414\u0430\r\nMThanks.Line1=Th\u00e9\r\n"));
    LoadMessages(L"Japanese - 1041");
    EXPECT_EQ(MsgError, L"\u30A8\u30E9\u30FC");
    EXPECT_EQ(MsgTimeLeft, L" \u5F8C\u306B\u4F11\u61A9");
    EXPECT_EQ(MsgAlert, L"Alert");

    LanguageFile file(L"Japanese - 1041");
    EXPECT_EQ(file.ReadText(L"optionform", L"TABSHEET1.caption", L"Music"), L"\u97F3\u697D");
    EXPECT_EQ(file.SectionKeys(L"OptionForm"),
              (std::vector<std::wstring>{L"TabSheet1.Caption", L"MThanks.Line2", L"MThanks.Line1"}));
    EXPECT_EQ(file.ReadText(L"OptionForm", L"MThanks.Line2", L""), L"\u0414\u0430");
}

TEST_F(MessageTable, JunkFileLeavesBuiltInTexts) {
    std::string junk;
    for (int i = 0; i < 20000; ++i) junk += static_cast<char>((i * 7919) % 256);
    Language(L"Junk", junk);
    LoadMessages(L"Junk");
    EXPECT_EQ(MsgTimeOut, L"Have a rest!");
}

}  // namespace
