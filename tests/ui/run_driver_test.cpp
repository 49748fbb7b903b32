// The page loop of the run driver, driven headless through scripted seams.
#include <filesystem>
#include <fstream>

#include "scripted_seams.h"
#include "ui/command_line.h"
#include "ui/run_driver.h"
#include "ui/run_settings.h"

namespace {

using namespace uitest;
using ui::BoolSetting;
using ui::OrderBox;
using ui::OrderEdit;
using ui::StringSetting;
using Step = ScriptedOrderPages::Step;
constexpr uint8_t kNext = ui::kAnswerNext, kPrev = ui::kAnswerPrevious, kExit = ui::kAnswerExit;

// A folder with a mailing list, a mapping file and a default shipment.
const std::filesystem::path &Files() {
  // Built once, on first use, by the static initializer. The process id in the folder name keeps
  // test processes running side by side apart. The files hold only a dummy line, since these tests
  // need them to exist, not to parse.
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("driver_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    for (const char *name : {"list.MLS", "ORDERIN.MAP", "Default.SHP"}) std::ofstream(d / name) << "x\n";
    return d;
  }();
  return dir;
}
std::string FileOf(const char *name) { return (Files() / name).string(); }

// Builds the fill action for the first page. A leading @ names a file in the test folder, so
// "@list.MLS" becomes the full path of list.MLS there; other text is typed in unchanged, which is
// how the rows name missing files. A null default shipment leaves that edit alone. The lambda
// keeps the bare pointers, so callers must pass strings that outlive it, such as literals.
std::function<void(ScriptedOrderPages &)> Source(const char *source, const char *defaultShipment = nullptr) {
  return [=](ScriptedOrderPages &p) {
    p.SetText(OrderEdit::Source, source[0] == '@' ? FileOf(source + 1) : source);
    if (defaultShipment) p.SetText(OrderEdit::DefaultShipment, defaultShipment[0] == '@' ? FileOf(defaultShipment + 1) : defaultShipment);
  };
}

enum class Act { Stop, Close };

// One scripted session. The wizard answers and pages are used up in order, and the actions fire at
// virtual milliseconds while the driver runs. The trace is the expected sequence of events: L and
// D mark the level and data source questions, P with a digit marks a page, and ! marks a message
// box. The level is 1 for /b, 2 for /i and 3 for /a, or the wizard's index plus one; it stays 0
// when none was chosen.
struct RunCase {
  const char *name;
  std::vector<std::string> args;
  std::vector<WizardAnswer> wizard;
  std::vector<Step> pages;
  std::vector<std::pair<int, Act>> actions;  // virtual time, action
  std::vector<std::string> boxes;            // expected, in order
  int ordersPerPass;
  bool openAnswer;
  const char *trace;
  uint8_t kind;  // the level at the end
};

// Pages 0 to 2 answered Next, the first with the given source.
std::vector<Step> ToRun(std::function<void(ScriptedOrderPages &)> source) {
  return {{0, kNext, std::move(source)}, {1, kNext, nullptr}, {2, kNext, nullptr}};
}
// Both lists are taken by value, so the caller's steps stay untouched. It mostly serves to add the
// third page a second time, since that page comes back after a run and needs an Exit to end the
// loop.
std::vector<Step> Then(std::vector<Step> steps, std::vector<Step> more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

// Idle passes start about a second apart, so the stop time sets their number: with a stop at 3500,
// AdvancedMappingFilePolls passes at 1000, 2000 and 3000. IntermediateMappingFileOnePass stops
// only at 5000 yet expects one pass, which shows that at this level a mapping file is not polled.
// The row that closes the window scripts no answers at all, so the program has to end unaided.
const RunCase kRuns[] = {
    {"LevelAskedThenExit", {}, {{kExit, -1}}, {}, {}, {}, 0, true, "L", 0},
    {"LevelAskedThenDataSource", {}, {{kNext, 1}, {kExit, -1}}, {}, {}, {}, 0, true, "L D", 2},
    {"PreviousOnDataSourceAsksLevel", {"/i"}, {{kPrev, -1}, {kNext, 2}, {kExit, -1}}, {}, {}, {}, 0, true, "D L D", 3},
    {"PreviousThroughThePages", {"-b"}, {{kNext, 0}, {kPrev, -1}, {kExit, -1}},
     {{0, kNext, nullptr}, {1, kNext, nullptr}, {2, kPrev, nullptr}, {1, kPrev, nullptr}, {0, kPrev, nullptr}},
     {}, {}, 0, true, "D P0 P1 P2 P1 P0 D L", 0},
    {"SlashSAloneIsIgnored", {"/S"}, {{kExit, -1}}, {}, {}, {}, 0, true, "L", 0},
    {"AdvancedCountsAsA", {"/advanced", "/s"}, {}, {{2, kExit, nullptr}}, {{2500, Act::Stop}}, {}, 0, true,
     "R Open Pass Pass H P2", 3},
    {"BxCountsAsB", {"/bx", "/s"}, {{kExit, -1}}, {}, {}, {}, 0, true, "D", 1},
    {"AutoStartMinimised", {"-A", "/M", "/S"}, {}, {{2, kExit, nullptr}}, {{2500, Act::Stop}}, {}, 1, true,
     "R Open Pass Pass H P2", 3},
    {"BasicRun", {"/b"}, {{kNext, 0}}, Then(ToRun(Source("@list.MLS", "@Default.SHP")), {{2, kExit, nullptr}}),
     {{300, Act::Stop}}, {}, 0, true, "D P0 P1 P2 R MailRun H P2", 1},
    {"BasicMissingDefaultShipment", {"/b"}, {{kNext, 0}},
     Then(ToRun(Source("@list.MLS", "/nowhere/Default.SHP")), {{2, kExit, nullptr}}), {},
     {"Default shipment file does not exist"}, 0, true, "D P0 P1 P2 R ! H P2", 1},
    {"BasicMissingBothOnlyListMessage", {"/b"}, {{kNext, 0}},
     Then(ToRun(Source("/nowhere/list.MLS", "/nowhere/Default.SHP")), {{2, kExit, nullptr}}), {},
     {"Choosen Mail List file does not exist"}, 0, true, "D P0 P1 P2 R ! H P2", 1},
    {"BasicMissingMappingFile", {"/b"}, {{kNext, 1}},
     Then(ToRun(Source("/nowhere/CUSTOMER.MAP", "@Default.SHP")), {{2, kExit, nullptr}}), {},
     {"Chosen Mapping file does not exist"}, 0, true, "D P0 P1 P2 R ! H P2", 1},
    {"IntermediateMappingFileOnePass", {"/i"}, {{kNext, 1}},
     Then(ToRun(Source("@ORDERIN.MAP", "@Default.SHP")), {{2, kExit, nullptr}}), {{5000, Act::Stop}}, {}, 2, true,
     "D P0 P1 P2 R Open Pass H P2", 2},
    {"AdvancedMappingFilePolls", {"/a"}, {{kNext, 1}}, Then(ToRun(Source("@ORDERIN.MAP")), {{2, kExit, nullptr}}),
     {{3500, Act::Stop}}, {}, 0, true, "D P0 P1 P2 R Open Pass Pass Pass H P2", 3},
    {"IntermediateOrderFilePolls", {"/i"}, {{kNext, 0}}, Then(ToRun(Source("/imports")), {{2, kExit, nullptr}}),
     {{1500, Act::Stop}}, {}, 0, true, "D P0 P1 P2 R Open Pass H P2", 2},
    {"OpenRefused", {"/a"}, {{kNext, 0}}, Then(ToRun(Source("/imports")), {{2, kExit, nullptr}}), {}, {}, 0, false,
     "D P0 P1 P2 R Open H P2", 3},
    {"EmptyImportFolderRefused", {"/a"}, {{kNext, 0}}, Then(ToRun(Source("   ")), {{2, kExit, nullptr}}), {},
     {"No import folder"}, 0, true, "D P0 P1 P2 R ! H P2", 3},
    {"ClosedDuringPassEndsProgramAfterIt", {"/a", "/s"}, {}, {}, {{2020, Act::Close}}, {}, 5, true,
     "R Open Pass Pass H P2x", 3},
};

class RunDriverTable : public ::testing::TestWithParam<RunCase> {};

// Member order matters: the trace is declared first because the UI, wizard and pages are
// constructed with a reference to it and all append to that one text.
struct Harness {
  Trace trace;
  ScriptedUI ui{trace};
  ScriptedWizard wizard{trace};
  ScriptedOrderPages order{trace};
  ui::MemoryRunSettings settings;
  EngineLog engines;

  void Run(const std::vector<std::string> &args) {
    // The pages and the driver must share one settings object, or options written by the run would
    // not be seen by the checks.
    order.settings = &settings;
    ui::TRunDriver driver({&wizard, &order, &settings, ScriptedEngines(engines, trace, ui)},
                          ui::ParseCommandLine(args));
    driver.Run();
    // The driver dies with this call, so its level is copied out for the tests to read.
    kind = driver.Kind();
  }
  uint8_t kind = 0;
};

TEST_P(RunDriverTable, PageLoop) {
  const RunCase &c = GetParam();
  Harness h;
  h.settings.strings[StringSetting::ImportPath] = "/imports";
  h.wizard.answers.assign(c.wizard.begin(), c.wizard.end());
  h.order.steps.assign(c.pages.begin(), c.pages.end());
  h.ui.expectedBoxes.assign(c.boxes.begin(), c.boxes.end());
  h.engines.openAnswer = c.openAnswer;
  h.engines.ordersPerPass = c.ordersPerPass;
  // The callbacks run later, inside the driver's run, so the action is copied into each one while
  // the harness, which outlives them, is held by reference.
  for (auto [at, act] : c.actions)
    h.ui.At(at, [&h, act = act] { act == Act::Stop ? h.order.PressStop() : h.order.CloseWindow(); });
  h.Run(c.args);
  EXPECT_EQ(h.trace.text, c.trace);
  EXPECT_EQ(h.kind, c.kind);
  // Leftover answers or pages mean the loop ended too early, which a matching trace alone would
  // not explain.
  EXPECT_TRUE(h.wizard.answers.empty()) << "questions left unasked";
  EXPECT_TRUE(h.order.steps.empty()) << "pages left unshown";
  EXPECT_FALSE(h.order.timer) << "display timer left running";
}

INSTANTIATE_TEST_SUITE_P(Runs, RunDriverTable, ::testing::ValuesIn(kRuns),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RunDriver, PollingRunStopsWithinASecondAndMakesNoFurtherPass) {
  Harness h;
  h.settings.strings[StringSetting::ImportPath] = "/imports";
  h.order.steps = {{2, kExit, nullptr}};
  h.ui.At(2500, [&] { h.order.PressStop(); });
  h.Run({"/a", "/s"});
  // The stop falls at 2500, between two passes. A third would have started at 3000, so two entries
  // show that the wait was cut off without another pass.
  EXPECT_EQ(h.engines.passTimes, (std::vector<int>{1000, 2000}));
  EXPECT_LE(h.ui.clockMs - 2500, 1000);
  // The stop flag stays set after the run; the next pass would reset it.
  EXPECT_EQ(h.order.StopRequested, 1);
}

// Each pass offers ten orders and the first starts at about 1000. The stop at 1030 takes effect
// between orders, so three are done and the other seven are left.
TEST(RunDriver, StopBetweenOrdersEndsThePassAndTheRun) {
  Harness h;
  h.settings.strings[StringSetting::ImportPath] = "/imports";
  h.engines.ordersPerPass = 10;
  h.order.steps = {{2, kExit, nullptr}};
  h.ui.At(1030, [&] { h.order.PressStop(); });
  h.Run({"/a", "/s"});
  EXPECT_EQ(h.engines.passTimes.size(), 1u);
  EXPECT_EQ(h.engines.processed, 3);
  EXPECT_EQ(h.order.Processed, 3);  // the counts of the ended run stay
}

// With /a and /s no question comes before the run, so the options can come only from the settings
// filled in here. The one scripted page is the one shown afterwards.
TEST(RunDriver, AutoStartTakesTheLastRunsOptions) {
  Harness h;
  auto &s = h.settings;
  s.strings[StringSetting::ImportPath] = "/host/imports";
  s.strings[StringSetting::TrackOutPath] = "/host/track";
  s.bools[BoolSetting::TrackOut] = false;
  s.bools[BoolSetting::AutoPrint] = false;
  s.bools[BoolSetting::SaveErrors] = true;
  s.bools[BoolSetting::OverwriteOrder] = true;
  h.order.steps = {{2, kExit, nullptr}};
  h.ui.At(1500, [&] { h.order.PressStop(); });
  h.Run({"-a", "-m", "-s"});
  // The run writes the overwrite box back; unattended, it keeps the stored value.
  EXPECT_TRUE(s.bools[BoolSetting::OverwriteOrder]);
  ASSERT_EQ(h.engines.opens.size(), 1u);
  const auto &open = h.engines.opens[0];
  EXPECT_EQ(open.kind, 3);
  // The source is the stored import path with the order file name joined by a backslash, even
  // after a path written with forward slashes.
  EXPECT_EQ(open.source, "/host/imports\\ORDER.TXT");
  EXPECT_TRUE(open.isText);
  EXPECT_EQ(h.order.Text(OrderEdit::TrackOut), "/host/track");
  EXPECT_FALSE(h.order.Checked(OrderBox::TrackOut));
  EXPECT_FALSE(h.engines.options.AutoPrint);
  // The engine option is the inverse of the setting: errors are saved, so they are not discarded.
  EXPECT_FALSE(h.engines.options.DiscardErrors);
  EXPECT_FALSE(h.engines.options.PrintToSuspend);
  EXPECT_FALSE(h.engines.options.UseTotalWeights);
}

TEST(RunDriver, OrderRunWritesItsOptionsFirst) {
  Harness h;
  // Starts as the opposite of the box ticked below, so a true value at the end shows that the run
  // wrote it.
  h.settings.bools[BoolSetting::OverwriteOrder] = false;
  h.wizard.answers = {{kNext, 0}};
  h.order.Script(ToRun([](ScriptedOrderPages &p) {
    p.SetText(OrderEdit::Source, "  /data/in/  ");
    p.SetText(OrderEdit::DefaultShipment, " ship.SHP");
  }));
  // Script has to come first, as it supplies the steps whose fill actions are replaced here by
  // index.
  h.order.steps[1].fill = [](ScriptedOrderPages &p) {
    p.SetChecked(OrderBox::TrackOut, true);
    p.SetText(OrderEdit::TrackOut, " /data/track/ ");
  };
  h.order.steps[2].fill = [](ScriptedOrderPages &p) {
    p.SetChecked(OrderBox::AutoPrint, false);
    p.SetChecked(OrderBox::SaveErrors, false);
    p.SetChecked(OrderBox::Overwrite, true);
    p.SetChecked(OrderBox::Suspend, true);
    p.SetChecked(OrderBox::TotalWeight, true);
  };
  h.order.steps.push_back({2, kExit, nullptr});
  h.ui.At(1500, [&] { h.order.PressStop(); });
  h.Run({"/i"});
  auto &s = h.settings;
  // Blanks and the trailing slash are both removed: "  /data/in/  " is stored as "/data/in", and
  // the engine's source is built from that. The default shipment below keeps its leading blank.
  EXPECT_EQ(s.strings[StringSetting::ImportPath], "/data/in");
  EXPECT_EQ(s.strings[StringSetting::TrackOutPath], "/data/track");
  EXPECT_TRUE(s.bools[BoolSetting::TrackOut]);
  EXPECT_FALSE(s.bools[BoolSetting::AutoPrint]);
  EXPECT_FALSE(s.bools[BoolSetting::SaveErrors]);
  EXPECT_TRUE(s.bools[BoolSetting::OverwriteOrder]);
  ASSERT_EQ(h.engines.opens.size(), 1u);
  EXPECT_EQ(h.engines.opens[0].source, "/data/in\\ORDER.TXT");
  EXPECT_EQ(h.engines.opens[0].defaultShipment, " ship.SHP");
  EXPECT_TRUE(h.engines.options.DiscardErrors);
  EXPECT_TRUE(h.engines.options.PrintToSuspend);
  EXPECT_TRUE(h.engines.options.UseTotalWeights);
  EXPECT_EQ(h.order.pageTexts.back(), "Please select any additional Order Processing Options you wish to turn on.");
}

TEST(RunDriver, BasicRunWritesMailListOptionsAndWaitsForPrevious) {
  Harness h;
  h.wizard.answers = {{kNext, 0}};
  h.order.Script(ToRun(Source("@list.MLS", "@Default.SHP")));
  h.order.steps[1].fill = [](ScriptedOrderPages &p) { p.SetText(OrderEdit::TrackOut, " /track/ "); };
  // The billing option is deliberately left unticked between its two neighbours, so a mix-up among
  // the three mail list settings would show.
  h.order.steps[2].fill = [](ScriptedOrderPages &p) {
    p.SetChecked(OrderBox::MailListSrvLvl, true);
    p.SetChecked(OrderBox::MailListRefOpt, true);
    p.SetChecked(OrderBox::SaveErrors, true);
  };
  h.order.steps.push_back({2, kExit, nullptr});
  // A basic run does not return to the pages by itself when it is done; this press at 400 is what
  // releases it, hence the lower bound on the clock below.
  h.ui.At(400, [&] { h.order.PressStop(); });
  h.Run({"/b"});
  auto &s = h.settings;
  EXPECT_TRUE(s.bools[BoolSetting::UseMailListSrvLvl]);
  EXPECT_FALSE(s.bools[BoolSetting::UseMailListBillOpt]);
  EXPECT_TRUE(s.bools[BoolSetting::UseMailListRefOpt]);
  EXPECT_EQ(s.strings[StringSetting::TrackOutPath], " /track/ ");  // not trimmed for a basic run
  ASSERT_EQ(h.engines.runs.size(), 1u);
  EXPECT_TRUE(h.engines.runs[0].isListFile);
  EXPECT_EQ(h.engines.runs[0].source, FileOf("list.MLS"));
  EXPECT_FALSE(h.engines.options.DiscardErrors);
  EXPECT_EQ(h.order.previousCaption, "<< &Previous");
  EXPECT_NE(std::find(h.order.pageTexts.begin(), h.order.pageTexts.end(),
                      "Order Processing is now Complete.  Please press \"Previous\" to continue."),
            h.order.pageTexts.end());
  EXPECT_GE(h.ui.clockMs, 400);  // waited for the button
  EXPECT_EQ(h.order.displayRefreshes, 1);
}

// Only the caption changes with the language; the message itself is still expected in English. The
// recorded box has the caption before a bar, and "Erreur ...|" is exactly 11 characters. No stop
// is scheduled because the missing file ends the run before an engine is opened.
TEST(RunDriver, MissingMappingFileCaptionFollowsTheLanguage) {
  Harness h;
  h.settings.language = "FR";
  h.wizard.answers = {{kNext, 1}};
  h.order.Script(Then(ToRun(Source("/nowhere/CUSTOMER.MAP")), {{2, kExit, nullptr}}));
  h.ui.expectedBoxes = {"Chosen Mapping file does not exist"};
  h.Run({"/b"});
  ASSERT_EQ(h.ui.shownBoxes.size(), 1u);
  EXPECT_EQ(h.ui.shownBoxes[0].substr(0, 11), "Erreur ...|");
}

// The wait is made of whole 50 ms slices, rounded down but never fewer than one: 99 sleeps 50, 100
// sleeps 100, and 0 or -5 still sleep 50. Events are handled once per slice, so 1000 gives 20
// calls and the window stays responsive.
TEST(Delay, SlicesOfFiftyMilliseconds) {
  const std::pair<int, int> cases[] = {{0, 50}, {-5, 50}, {50, 50}, {75, 50}, {99, 50}, {100, 100}, {1000, 1000}};
  for (auto [ms, slept] : cases) {
    Trace trace;
    // A new UI for each case starts the clock and the event count afresh. The variable does not
    // hide the namespace in the next line, because a name before :: is looked up without regard to
    // variables.
    ScriptedUI ui(trace);
    ui::Delay(ms);
    EXPECT_EQ(ui.clockMs, slept) << ms;
    EXPECT_EQ(ui.eventCalls, slept / 50) << ms;
  }
}

// The level must be the first argument, with a slash or dash, in either case; "/S" before "/a"
// therefore gives level 0. The later switches count only at level 3, so "/b /s /m" neither starts
// by itself nor minimises. Unknown words such as "junk" are skipped.
TEST(CommandLine, OnlyTheFirstTwoCharactersCount) {
  struct Case {
    std::vector<std::string> args;
    uint8_t kind;
    bool autoStart, minimise;
  };
  const Case cases[] = {
      {{}, 0, false, false},
      {{"/b"}, 1, false, false},
      {{"-I"}, 2, false, false},
      {{"/advanced"}, 3, false, false},
      {{"/bx"}, 1, false, false},
      {{"-A", "/M", "/S"}, 3, true, true},
      {{"/a", "-sx", "/s", "junk"}, 3, true, false},
      {{"/S"}, 0, false, false},
      {{"/S", "/a"}, 0, false, false},
      {{"/b", "/s", "/m"}, 1, false, false},
      {{"/i", "/s"}, 2, false, false},
      {{"a"}, 0, false, false},
  };
  for (const Case &c : cases) {
    ui::CommandLine cmd = ui::ParseCommandLine(c.args);
    // Joined only to name the failing row in the messages.
    std::string args;
    for (auto &a : c.args) args += a + " ";
    EXPECT_EQ(cmd.Kind, c.kind) << args;
    EXPECT_EQ(cmd.AutoStart, c.autoStart) << args;
    EXPECT_EQ(cmd.Minimise, c.minimise) << args;
  }
}

}  // namespace
