#include "platform/log.h"

#include "platform/ui_seam.h"
#include "support/temp_dir.h"

using namespace platform;

namespace {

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
  LogInfo("not in the file");
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("ERROR first line\n"), std::string::npos);
  EXPECT_NE(text.find("INFO connect UID=u;PWD=***\n"), std::string::npos);
  EXPECT_EQ(text.find("topsecret"), std::string::npos);
  EXPECT_EQ(text.find("not in the file"), std::string::npos);
}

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
  ::unsetenv("ORDERS_LOG");
  EXPECT_NE(ReadFile(file).find("\"Info\": Saved."), std::string::npos);

  ScriptedUI scripted;
  EXPECT_EQ(SetUI(&scripted), nullptr);
  EXPECT_EQ(UI().MessageBox("x", "y", MsgIcon::None, MsgButtons::YesNo), MsgResult::No);
  EXPECT_EQ(SetUI(nullptr), &scripted);
  EXPECT_EQ(UI().MessageBox("x", "y", MsgIcon::None, MsgButtons::YesNo), MsgResult::Yes);
}

}  // namespace
