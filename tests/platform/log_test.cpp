/*
 * Checks the logger and the user interface seam from outside. The file tests point ORDERS_LOG at a
 * file in a temporary folder, log through the public calls, unset the variable and compare what
 * the file then holds. Repeat counting is state shared by the whole process, so StartLogRun marks
 * where a run begins and ends. The installed user interface is shared in the same way, so the last
 * test puts the default back before its own object goes out of scope.
 */
#include "platform/log.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "platform/ui_seam.h"
#include "support/temp_dir.h"

using namespace platform;

namespace {

// A key must stand whole, in any letter case, with spaces allowed before the equals sign:
// UserPassword and MyPwd are left alone. The value runs to the next semicolon or line end. In a
// braced value a doubled brace does not close it, so {se;cr}}et} is masked as one value despite
// its semicolon.
TEST(Log, MaskSecrets) {
  struct {
    const char *in;
    const char *out;
  } cases[] = {
      {"", ""},
      {"DSN=orders;UID=sa;PWD=secret;", "DSN=orders;UID=sa;PWD=***;"},
      {"DSN=x;pwd=s3", "DSN=x;pwd=***"},
      {"Password=hunter2", "Password=***"},
      {"PASSWORD = abc ;Server=h", "PASSWORD = ***;Server=h"},
      {"DRIVER={SQLite3};PWD={se;cr}}et};DB=x", "DRIVER={SQLite3};PWD=***;DB=x"},
      {"{UID=a;Pwd=b}", "{UID=a;Pwd=***"},
      {"Password=one\nUser=two", "Password=***\nUser=two"},
      {"UserPassword=kept;MyPwd=kept", "UserPassword=kept;MyPwd=kept"},
      {"No secrets here", "No secrets here"},
      {"PWD", "PWD"},
      {"pwd=", "pwd=***"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(MaskSecrets(c.in), c.out);
  }
}

TEST(Log, WritesToTheLogFileMasked) {
  TempDir dir;
  const std::string file = dir / "orders.log";
  ::setenv("ORDERS_LOG", file.c_str(), 1);
  LogError("first line");
  LogInfo("connect UID=u;PWD=topsecret");
  ::unsetenv("ORDERS_LOG");
  // The variable is looked up again for this call, so a line logged after unsetenv must not reach
  // the file.
  LogInfo("not in the file");
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("ERROR first line\n"), std::string::npos);
  EXPECT_NE(text.find("INFO connect UID=u;PWD=***\n"), std::string::npos);
  EXPECT_EQ(text.find("topsecret"), std::string::npos);
  EXPECT_EQ(text.find("not in the file"), std::string::npos);
}

// A fault that repeats is one line a run; what the failing step leaves undone ends it.
TEST(Log, AnErrorIsWrittenOnceARunWithWhatItLeavesUndone) {
  TempDir dir;
  const std::string file = dir / "orders.log";
  // Drops repeat counts left by earlier tests in the same process; otherwise the total of six
  // below could be off.
  StartLogRun();
  ::setenv("ORDERS_LOG", file.c_str(), 1);
  for (int order = 0; order < 3; ++order) {
    LogError("cannot open /data/customer.DBF: No such file or directory");  // outside any step
    // While this object lives, its text is added to each error. The inner one replaces it rather
    // than adding to it, so the three identical messages of one round become three different
    // lines.
    const LogUndone outer("the customers' last-used dates are not stamped");
    LogError("cannot open /data/customer.DBF: No such file or directory");
    {
      const LogUndone inner("no tracking output lines are written");
      LogError("cannot open /data/customer.DBF: No such file or directory");
    }
    LogWarning("Customer C1 is locked");  // warnings and notes are not counted
    LogInfo("Order " + std::to_string(order % 2) + " saved");
    EXPECT_EQ(LogOnce(LogLevel::Warning, "message 5213", "Message 5213 has no text"), order == 0);
  }
  ::unsetenv("ORDERS_LOG");
  // Three rounds of three errors make nine calls; the first of each text is written and the other
  // six are counted. The two suppressed LogOnce calls are not in this number.
  EXPECT_EQ(StartLogRun(), 6) << "two repeats of each of the three error lines";
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(file));
  // Cuts up to the first space at or after index 11, so the changing stamp is gone and the line
  // starts with its level.
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(' ', 11) + 1));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "ERROR cannot open /data/customer.DBF: No such file or directory",
                       "ERROR cannot open /data/customer.DBF: No such file or directory; the customers' last-used "
                       "dates are not stamped",
                       "ERROR cannot open /data/customer.DBF: No such file or directory; no tracking output lines "
                       "are written",
                       "WARNING Customer C1 is locked", "INFO Order 0 saved", "WARNING Message 5213 has no text",
                       "WARNING Customer C1 is locked", "INFO Order 1 saved", "WARNING Customer C1 is locked",
                       "INFO Order 0 saved"}));
  // The next run says it all again.
  ::setenv("ORDERS_LOG", file.c_str(), 1);
  LogError("cannot open /data/customer.DBF: No such file or directory");
  EXPECT_TRUE(LogOnce(LogLevel::Warning, "message 5213", "Message 5213 has no text"));
  ::unsetenv("ORDERS_LOG");
  EXPECT_EQ(StartLogRun(), 0);
  const std::string text = ReadFile(file);
  // Ten lines from the first run plus the error and the warning of the second.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12) << text;
}

// Answers No to everything, which the headless default does not do in this test, so the reply
// shows which of the two is in force.
class ScriptedUI : public UserInterface {
public:
  MsgResult MessageBox(std::string_view, std::string_view, MsgIcon, MsgButtons) override { return MsgResult::No; }
  void ProcessEvents() override {}
  void SleepMs(int) override {}
};

TEST(UserInterfaceSeam, HeadlessDefaultAndInstalled) {
  TempDir dir;
  const std::string file = dir / "ui.log";
  ::setenv("ORDERS_LOG", file.c_str(), 1);
  EXPECT_EQ(UI().MessageBox("Saved.", "Info", MsgIcon::Information, MsgButtons::Ok), MsgResult::Ok);
  EXPECT_EQ(UI().MessageBox("Go on?", "Ask", MsgIcon::Question, MsgButtons::YesNo), MsgResult::Yes);
  EXPECT_EQ(UI().MessageBox("Go on?", "Ask", MsgIcon::Question, MsgButtons::YesNoCancel), MsgResult::Yes);
  EXPECT_EQ(UI().MessageBox("Sure?", "Ask", MsgIcon::Question, MsgButtons::OkCancel), MsgResult::Ok);
  UI().Notify("Nothing will print.", "Error ...", MsgIcon::Exclamation);
  ::unsetenv("ORDERS_LOG");
  EXPECT_NE(ReadFile(file).find("\"Info\": Saved."), std::string::npos);
  EXPECT_NE(ReadFile(file).find("INFO Notice \"Error ...\": Nothing will print."), std::string::npos);

  ScriptedUI scripted;
  // SetUI returns what was installed before, null standing for the headless default.
  EXPECT_EQ(SetUI(&scripted), nullptr);
  EXPECT_EQ(UI().MessageBox("x", "y", MsgIcon::None, MsgButtons::YesNo), MsgResult::No);
  EXPECT_EQ(SetUI(nullptr), &scripted);
  EXPECT_EQ(UI().MessageBox("x", "y", MsgIcon::None, MsgButtons::YesNo), MsgResult::Yes);
}

}  // namespace
