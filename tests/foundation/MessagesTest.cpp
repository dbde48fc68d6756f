#include <gtest/gtest.h>

#include "foundation/LanguageFile.h"
#include "foundation/Messages.h"
#include "tests/support/AppFolderTest.h"
#include "tests/support/TestSupport.h"

namespace {

class Messages : public test::AppFolderTest {
protected:
    void Language(const wchar_t* name, const std::string& text) { WriteLanguage(name, text); }
    Texts texts;
};

TEST_F(Messages, BuiltInTextsKeepTheirBlanks) {
    texts.Switch(L"None");
    EXPECT_EQ(texts.Msg().TimeLeft, L" left");
    EXPECT_EQ(texts.Msg().Downloading, L"Downloading ");
    EXPECT_EQ(texts.Msg().CreateError, L"Cannot create ");
    EXPECT_EQ(texts.Msg().TarvelTitle, L"Tarvel");
    EXPECT_EQ(texts.Msg().DeleteMusic, L"Are you sure to delete seleted music?");
    EXPECT_EQ(texts.Msg().UpdateUpdaterFirst,
              L"Updater will restart after updating. Pleas check for new components again!");
    EXPECT_TRUE(texts.MessagesLoaded());
}

TEST_F(Messages, OneKeyChangesOneEntry) {
    Language(L"A", "[Message]\r\nMsgError=Fehler\r\n");
    texts.Switch(L"A");
    EXPECT_EQ(texts.Msg().Error, L"Fehler");
    EXPECT_EQ(texts.Msg().Alert, L"Alert");
    EXPECT_EQ(texts.Msg().TimeLeft, L" left");
}

TEST_F(Messages, PresentEmptyKeyGivesAnEmptyEntry) {
    Language(L"A", "[Message]\r\nMsgError=\r\nmsgalert=Achtung\r\n");
    texts.Switch(L"A");
    EXPECT_EQ(texts.Msg().Error, L"");
    EXPECT_EQ(texts.Msg().Alert, L"Achtung");
}

TEST_F(Messages, NextLoadReplacesEveryEntry) {
    Language(L"A", "[Message]\r\nMsgError=Fehler\r\nMsgFinished=Fertig\r\n");
    Language(L"B", "[Message]\r\nMsgFinished=Klaar\r\n");
    texts.Switch(L"A");
    texts.Switch(L"B");
    EXPECT_EQ(texts.Msg().Error, L"Error");
    EXPECT_EQ(texts.Msg().Finished, L"Klaar");
}

// Shipped language files are UTF-16, which the profile routines read whatever the
// system's code page: quotes keep blanks, keys match in any letter case, and the
// key names come in file order.
TEST_F(Messages, Utf16FileReadsEveryScript) {
    Language(L"Japanese - 1041",
             test::Utf16FileBytes(L"[Message]\r\nmsgerror=\u30A8\u30E9\u30FC\r\n"
                                  L"MsgTimeLeft=\" \u5F8C\u306B\u4F11\u61A9\"\r\n"
                                  L"[OptionForm]\r\nTabSheet1.Caption=\u97F3\u697D\r\n"
                                  L"MThanks.Line2=\u0414\u0430\r\nMThanks.Line1=Th\u00e9\r\n"));
    texts.Switch(L"Japanese - 1041");
    EXPECT_EQ(texts.Msg().Error, L"\u30A8\u30E9\u30FC");
    EXPECT_EQ(texts.Msg().TimeLeft, L" \u5F8C\u306B\u4F11\u61A9");
    EXPECT_EQ(texts.Msg().Alert, L"Alert");

    LanguageFile file(L"Japanese - 1041");
    EXPECT_EQ(file.ReadText(L"optionform", L"TABSHEET1.caption", L"Music"), L"\u97F3\u697D");
    EXPECT_EQ(
        file.SectionKeys(L"OptionForm"),
        (std::vector<std::wstring>{L"TabSheet1.Caption", L"MThanks.Line2", L"MThanks.Line1"}));
    EXPECT_EQ(file.ReadText(L"OptionForm", L"MThanks.Line2", L""), L"\u0414\u0430");
}

TEST_F(Messages, JunkFileLeavesBuiltInTexts) {
    std::string junk;
    for (int i = 0; i < 20000; ++i) junk += static_cast<char>((i * 7919) % 256);
    Language(L"Junk", junk);
    texts.Switch(L"Junk");
    EXPECT_EQ(texts.Msg().TimeOut, L"Have a rest!");
}

}  // namespace
