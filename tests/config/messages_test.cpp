/*
 * Checks how a message text is found, what replaces a missing one and how values are put into it.
 * The table tests share one fixture folder, and a folder that does not exist stands for a missing
 * table. GetMessageText may come back empty, while NumberedMessageText falls back to the built-in
 * text and then to "Message" with the number. Two tests pass table texts on to FormatMessageText;
 * its other rules are tested on literals, without a database.
 */
#include <gtest/gtest.h>

#include <vector>

#include "config/messages.h"
#include "config/messages_format.h"
#include "config/messages_test_host.h"
#include "platform/log.h"
#include "support/temp_dir.h"

namespace {

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override { UseTestDatabase(); }
  // The folder is built on first use and kept for the whole test binary, so a test that changed
  // its tables would change the answers of later tests.
  const std::string &Dir() { return FixtureHost("config_messages"); }
};

// The language takes at least two places and the number at least five, filled with blanks on the
// left. 12 becomes "   12", while "FRA" and 123456 are longer than their places and stay whole.
TEST(MessageKeyTest, RightAlignsLanguageAndNumberWithoutCutting) {
  EXPECT_EQ(MessageKey("FR", 5194), "FR 5194");
  EXPECT_EQ(MessageKey("US", 12), "US   12");
  EXPECT_EQ(MessageKey("F", 5), " F    5");
  EXPECT_EQ(MessageKey("FRA", 123456), "FRA123456");
}

TEST_F(MessagesTest, LooksUpByLanguageUnlessUsHasItsOwnText) {
  struct Case {
    const char *language;
    int number;
    const char *defaultText;
    const char *expected;
  } cases[] = {
      // "US" with a built-in text: that text, although the table has a row.
      {"US", 5204, "Terms of sale not allowed.", "Terms of sale not allowed."},
      // "US" without one: the table's row for "US 5204".
      {"US", 5204, "", "Terms of sale not allowed (table text)"},
      {"FR", 5204, "Terms of sale not allowed.", "Conditions de vente refusées"},
      {"FR", 5204, "", "Conditions de vente refusées"},
      // The key is built with the language as given.
      {"fr", 5204, "Terms of sale not allowed.", "clé en minuscules"},
      // A missing record is empty, default or not.
      {"FR", 9999, "Some default", ""},
      {"US", 9999, "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.number) + " [" + c.defaultText + "]");
    EXPECT_EQ(GetMessageText(c.language, c.number, Dir(), c.defaultText), c.expected);
  }
}

// The US default needs no table, so it comes back even here. A French request does not fall back
// to the English default at this level; it gets an empty text.
TEST_F(MessagesTest, WithoutTheTableOnlyTheUsDefaultComesBack) {
  std::string empty = Dir() + "/no-such-folder";
  EXPECT_EQ(GetMessageText("FR", 5204, empty, "Terms of sale not allowed."), "");
  EXPECT_EQ(GetMessageText("US", 5204, empty, ""), "");
  EXPECT_EQ(GetMessageText("US", 5204, empty, "Built in"), "Built in");
}

// A text saved as the reason of an error shipment is never empty.
TEST_F(MessagesTest, AReasonNamesItsMessageWhenNoTextIsFound) {
  const std::string noTable = Dir() + "/no-such-folder";
  struct Case {
    const char *language;
    int number;
    const char *defaultText;
    bool table;
    const char *expected;
  } cases[] = {
      {"US", 5204, "Terms of sale not allowed.", true, "Terms of sale not allowed."},
      {"FR", 5204, "Terms of sale not allowed.", true, "Conditions de vente refusées"},
      {"FR", 9999, "Some default", true, "Some default"},  // the built-in English before nothing
      {"FR", 9999, "", true, "Message 9999"},
      {"US", 9999, "", true, "Message 9999"},
      {"FR", 5400, "", true, "Message 5400"},  // a row with an empty text
      {"FR", 5213, "", false, "Message 5213"},
      {"US", 5213, "", false, "Message 5213"},
      {"FR", 5213, "Invalid Billing Option Selected", false, "Invalid Billing Option Selected"},
  };
  TempDir dir;
  const std::string log = dir / "log.txt";
  platform::StartLogRun();
  ::setenv("ORDERS_LOG", log.c_str(), 1);
  // The second round repeats every lookup to show that a gap already logged is not logged again.
  // Seven of the ten cases meet a gap, which makes 14 lookups in two rounds but four lines in the
  // log.
  for (int round = 0; round < 2; ++round)
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.number) + " [" + c.defaultText + "]");
      EXPECT_EQ(NumberedMessageText(c.language, c.number, c.table ? Dir() : noTable, c.defaultText), c.expected);
    }
  ::unsetenv("ORDERS_LOG");
  // Each gap once: FR 9999, US 9999 and FR 5400 without a text in the table, and the missing table.
  const std::string text = ReadFile(log);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
  EXPECT_NE(text.find("Message 9999 has no text for the language \"FR\""), std::string::npos) << text;
  EXPECT_NE(text.find("holds no LANGUAGE table"), std::string::npos) << text;
}

TEST(PickLanguageTextTest, OnlyExactFrChoosesFrench) {
  EXPECT_EQ(PickLanguageText("FR", "Error", "Erreur"), "Erreur");
  for (const char *lang : {"fr", "US", "", "FRA", " FR"}) EXPECT_EQ(PickLanguageText(lang, "Error", "Erreur"), "Error");
}

TEST_F(MessagesTest, StrayPlaceholdersInTableTextAreShownAsTheyStand) {
  std::string text = GetMessageText("FR", 5300, Dir(), "");
  ASSERT_EQ(text, "Référence %s%s%n manquante");
  // One value fills the first %s. The second %s has no value left and %n is not a known
  // placeholder, so both stay in the text.
  EXPECT_EQ(FormatMessageText(text, {MsgText("PO-1")}), "Référence PO-1%s%n manquante");
  EXPECT_EQ(FormatMessageText(text, {}), text);
  // Even a value that itself holds placeholders goes in as plain text.
  EXPECT_EQ(FormatMessageText(text, {MsgText("%s%n"), MsgText("%d")}), "Référence %s%n%d%n manquante");
}

// The placeholders of the table text decide the form of a number: 12.6 is shown rounded as 13, and
// 100000 as an amount with separators and cents.
TEST_F(MessagesTest, TypedValuesFillATableText) {
  std::string text = GetMessageText("FR", 5301, Dir(), "");
  EXPECT_EQ(FormatMessageText(text, {MsgInt(2), MsgNumber(12.6), MsgText("KG"), MsgNumber(100000)}),
            "Colis 2 : 13 KG dépasse $100,000.00");
}

// Values are used up in order, and one of the wrong kind is used up with its placeholder: "%d then
// %s" with two texts leaves %d and still puts "y" in second place. An integer may fill %f, but not
// %s. The precision of %s counts bytes without splitting a character: three bytes of "Québec" end
// inside the two-byte é, so "Qu" remains.
TEST(FormatMessageTextTest, PlaceholdersAndWhatIsLeftAlone) {
  struct Case {
    const char *text;
    std::vector<MessageArg> args;
    const char *expected;
  } cases[] = {
      {"Package #%d.", {MsgInt(3)}, "Package #3."},
      {"%d", {MsgInt(-12)}, "-12"},
      {"%.3d", {MsgInt(7)}, "007"},
      {"%.0f %s", {MsgNumber(12.4), MsgText("LBS")}, "12 LBS"},
      {"%.2f", {MsgInt(5)}, "5.00"},
      {"%f", {MsgNumber(1.5)}, "1.500000"},
      {"%m / %m / %.0m", {MsgNumber(1234.5), MsgNumber(-0.25), MsgNumber(999.6)}, "$1,234.50 / -$0.25 / $1,000"},
      {"[%5s|%-5s|%3d]", {MsgText("ab"), MsgText("cd"), MsgInt(4)}, "[   ab|cd   |  4]"},
      {"100%% sure", {}, "100% sure"},
      {"[%.3s]", {MsgText("Québec")}, "[Qu]"},
      // Missing values, values of another kind and unknown placeholders.
      {"%s and %s", {MsgText("a")}, "a and %s"},
      {"%d then %s", {MsgText("x"), MsgText("y")}, "%d then y"},
      {"%s", {MsgInt(5)}, "%s"},
      {"%n %p %x %u %*d %1$s", {MsgInt(1), MsgInt(2)}, "%n %p %x %u %*d %1$s"},
      {"%99999999d|%.99f", {MsgInt(1), MsgNumber(1)}, "%99999999d|%.99f"},
      {"ends with %", {MsgInt(1)}, "ends with %"},
      {"%-", {}, "%-"},
  };
  for (const Case &c : cases) EXPECT_EQ(FormatMessageText(c.text, c.args), c.expected) << c.text;
}

}  // namespace
