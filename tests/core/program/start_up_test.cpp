// The program's start as a user sees it: mail logon result, database folder, sign-on, menus and
// status bar, run headless on the real program body.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "core/data/database_tool.h"
#include "core/frame/core_procedures.h"
#include "core/frame/frame_menu.h"
#include "core/program/program_body.h"
#include "core/program/program_state.h"
#include "core/signon/logon.h"
#include "runtime/ini/ini_settings.h"
#include "runtime/platform/instance_registry.h"
#include "runtime/text/clock.h"
#include "runtime/text/date_time.h"
#include "runtime/ui/headless.h"
#include "runtime/ui/ui_runtime.h"
#include "runtime/ui/window.h"

namespace trv::core {
namespace {

namespace fs = std::filesystem;

using enum logon::Control;

// Each test gets its own folders under the temporary directory, with a starter database in
// program/DataBase and an ini that names it. The program runs on a manual clock behind a headless
// front end, and the driver steps it and reads what it shows.
class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep parallel test processes, and each test of the
    // suite, in separate folders; remove_all clears what an earlier run with the same id left
    // behind.
    root_ = fs::temp_directory_path() /
            ("trv_start_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    program_ = root_ / "program";
    config_ = root_ / "config";
    fs::create_directories(program_ / "DataBase");
    fs::create_directories(config_);
    // A fatal failure in SetUp keeps the test body from running, so no test starts without a
    // database.
    ASSERT_TRUE(createStarterDatabase((program_ / "DataBase").string()).ok);
    // Tests that need another database folder overwrite this file before calling start().
    writeIni("[Config]\nDataBase=" + (program_ / "DataBase").string() + "\n");
  }
  void TearDown() override {
    // The program is ended and waited for before its folders are removed, so its thread is not
    // still using the database or the ini while they go.
    rt_.endProgram();
    rt_.waitFinished(std::chrono::seconds(10));
    fs::remove_all(root_);
  }
  // The whole file is rewritten; the temporary stream closes at the end of the statement, so the
  // file is complete before the program reads it.
  void writeIni(const std::string& text) { std::ofstream(config_ / "trvnel12.ini") << text; }
  // A fresh IniSettings on each call reads what the program has written to disk by then.
  std::string ini(const char* section, const char* key) {
    ini::IniSettings s;
    s.Init(config_, "trvnel12.ini");
    return s.ReadValue(section, key);
  }

  // Procedures are registered before the program thread starts, because RunProgram may call them.
  // A start that returns 0 fails the test.
  void start() {
    state_ = std::make_unique<ProgramState>(
        ProgramEnvironment{clock_, rt_, nullptr, config_, program_, &instances_, nullptr});
    registerCoreProcedures(*state_);
    ASSERT_NE(rt_.start([this] { RunProgram(*state_); }), 0);
  }
  // Waits until the program is idle. With no box open, it returns a text that fails the comparison
  // readably instead of dereferencing nothing.
  std::string message() {
    EXPECT_TRUE(driver_.waitIdle());
    auto m = driver_.message();
    return m ? m->second.text : std::string("(no message)");
  }
  void ok() {
    ASSERT_TRUE(driver_.waitIdle());
    ASSERT_TRUE(driver_.answerMessage("OK"));
  }
  std::string frontTitle() {
    std::string t;
    // Read inside inspect so the program thread cannot change the front window meanwhile; "(none)"
    // when no window is open.
    EXPECT_TRUE(driver_.inspect([&] { t = rt_.front() ? rt_.front()->title() : "(none)"; }));
    return t;
  }
  void post(ui::Input::Kind kind, int control, std::string text = {}) {
    ASSERT_TRUE(driver_.inspect([&] {
      ui::Input in;
      in.kind = kind;
      // Aimed at whichever window is in front when the input is built.
      in.window = rt_.front()->id();
      in.control = control;
      in.text = std::move(text);
      rt_.post(in);
    }));
  }
  // Fills the fields and presses OK, in the order a user would.
  void signOn(const std::string& name, const std::string& password) {
    post(ui::Input::Kind::Accept, kName, name);
    post(ui::Input::Kind::Accept, kPassword, password);
    post(ui::Input::Kind::Press, kOk);
  }
  // Past the mail logon's message (no mail system here) to the sign-on window.
  void startToLogon() {
    start();
    EXPECT_EQ(message(), "MS-Mail Unspecified error(s) occurred while signing in.");
    ok();
    ASSERT_EQ(frontTitle(), "Vorn Trovanel 1.2 - Logon");
  }
  // The frame window; call only while inspecting.
  ui::Window* frame() {
    for (ui::Window* w : rt_.windows())
      if (w->kind() == ui::WindowKind::Frame) return w;
    return nullptr;
  }
  bool menuHidden(int number) {
    bool hidden = false;
    // Fails through EXPECT if inspect times out, and then reports the item as shown.
    EXPECT_TRUE(driver_.inspect([&] { hidden = frame()->menuItem(number)->hidden; }));
    return hidden;
  }

  fs::path root_;
  fs::path program_;
  fs::path config_;
  // Monday, 6 May 2002, 10:00. Advancing the driver by 100 counts one second, so advance(500)
  // shows 10:00:05 in the status bar.
  text::ManualClock clock_{*text::dateNumber(2002, 5, 6), *text::timeNumber(10, 0)};
  ui::HeadlessFrontEnd fe_;
  // Members are built in declaration order, so the runtime and the driver come after the clock and
  // front end they take.
  ui::UiRuntime rt_{clock_, fe_};
  ui::HeadlessDriver driver_{rt_, fe_, &clock_};
  // One registry folder per process, shared by all of its tests.
  platform::InstanceRegistry instances_{
      fs::temp_directory_path() / ("trv_instances_" + std::to_string(::getpid())), ":test"};
  // Kept in the fixture because the program thread holds a reference to it until TearDown has
  // waited for the end.
  std::unique_ptr<ProgramState> state_;
};

TEST_F(StartUpTest, SignsOnAndShowsTheAdministratorsMenusAndStatus) {
  startToLogon();
  std::string name;
  ASSERT_TRUE(driver_.inspect([&] { name = rt_.front()->text(kName); }));
  EXPECT_EQ(name, "Admin");     // the first start proposes Admin
  // Mixed case is used on purpose; the stored password, as other tests use it, is "admin".
  signOn("ADMIN", "Admin");     // letter case matters for neither
  ASSERT_EQ(frontTitle(), "");  // the splash window announces the program
  ASSERT_TRUE(driver_.advance(500));
  ASSERT_EQ(frontTitle(), "Vorn Trovanel 1.2");  // and closes itself after five seconds
  std::vector<std::string> zones;
  ASSERT_TRUE(driver_.inspect([&] {
    for (int z = 1; z <= 4; ++z) zones.push_back(frame()->status(z));
  }));
  EXPECT_EQ(zones[0], "Current DataBase : " + (program_ / "DataBase").string());
  EXPECT_EQ(zones[1], "User : Admin");
  EXPECT_EQ(zones[2], "Monday,  6/05/2002");
  EXPECT_EQ(zones[3], "10:00:05");
  EXPECT_FALSE(menuHidden(MenuSystem));
  EXPECT_FALSE(menuHidden(MenuUsers));
  EXPECT_EQ(ini("Registration", "LastLogon"), "Admin");
  EXPECT_EQ(ini("Config", "Color"), "12975860");
  std::uint64_t logs = 0;
  ASSERT_TRUE(countRecords((program_ / "DataBase").string(), "Log", &logs).ok);
  // Only the logon is logged at this point.
  EXPECT_EQ(logs, 1u);  // "Logon"
}

TEST_F(StartUpTest, AUserSeesNoSystemMenu) {
  // A level 0 user is added before start, so the sign-on finds it in the database.
  ASSERT_TRUE(insertRecord((program_ / "DataBase").string(),
                           {{"IDE:Name", "Agent"}, {"IDE:PassWord", "pw"}, {"IDE:Level", "0"}})
                  .ok);
  startToLogon();
  signOn("agent", "PW");
  ASSERT_TRUE(driver_.advance(500));
  ASSERT_EQ(frontTitle(), "Vorn Trovanel 1.2");
  EXPECT_TRUE(menuHidden(MenuSystem));
  EXPECT_TRUE(menuHidden(MenuPrintActivityLog));
}

TEST_F(StartUpTest, ThreeFailedAttemptsEndTheProgram) {
  startToLogon();
  signOn("Admin", "wrong");
  std::string light;
  // The traffic light's image changes after each failed attempt, with no message on the first.
  ASSERT_TRUE(driver_.inspect([&] { light = rt_.front()->control(kLight)->image; }));
  EXPECT_EQ(light, "Trffc10b.ico");
  signOn("Nobody", "x");
  EXPECT_EQ(message(), "Unknown User");
  ok();
  ASSERT_TRUE(driver_.inspect([&] { light = rt_.front()->control(kLight)->image; }));
  EXPECT_EQ(light, "Trffc10c.ico");
  signOn("Admin", "wrong");
  EXPECT_EQ(message(), "     Access Denied...   ");
  ok();
  // No fourth attempt is offered; the program ends on its own.
  EXPECT_TRUE(rt_.waitFinished(std::chrono::seconds(10)));
}

TEST_F(StartUpTest, AFolderWithoutTheSystemFileFallsBackToTheLocalDatabase) {
  fs::create_directories(root_ / "elsewhere");
  // The folder exists but holds no system file, which starts the fallback.
  writeIni("[Config]\nDataBase=" + (root_ / "elsewhere").string() + "\n");
  start();
  EXPECT_EQ(message(), "MS-Mail Unspecified error(s) occurred while signing in.");
  ok();
  EXPECT_EQ(message(), " Cannot Connect to NetWork (DataBase)\r\n Switching to Local Database ! ");
  ok();
  ASSERT_EQ(frontTitle(), "Vorn Trovanel 1.2 - Logon");
  EXPECT_EQ(ini("Config", "Database"), (program_ / "DataBase").string());
}

// The desktop session ends while a box waits on the frame's thread: the box is answered, the
// frame closes as at its close box and its closing work (the settings it keeps) is done.
TEST_F(StartUpTest, EndingTheSessionWithABoxOpenClosesTheFrameInOrder) {
  startToLogon();
  signOn("Admin", "admin");
  ASSERT_TRUE(driver_.advance(500));
  ASSERT_EQ(frontTitle(), "Vorn Trovanel 1.2");
  EXPECT_EQ(ini("Config", "MessageOnOff"), "");
  // Starts at -1, so 0 shows that the box really returned an answer.
  int answered = -1;
  // The box is opened from program thread 1, so it waits there while the session ends.
  ASSERT_TRUE(rt_.postTask(1, [&] {
    answered =
        rt_.message(ui::MessageRequest{"Still there?", "", ui::Icon::Question, {"&Yes", "&No"}, 1});
  }));
  EXPECT_EQ(message(), "Still there?");
  rt_.endSession();
  ASSERT_TRUE(rt_.waitFinished(std::chrono::seconds(10)));
  EXPECT_FALSE(rt_.ended());  // it ended in order, not at once
  EXPECT_EQ(answered, 0);
  // Empty before the session ended; the frame's closing work writes "1".
  EXPECT_EQ(ini("Config", "MessageOnOff"), "1");
}

TEST_F(StartUpTest, AnIncompatibleSystemFileEndsTheProgram) {
  // The starter database is replaced, so only the incompatible system file is found.
  fs::remove_all(program_ / "DataBase");
  ASSERT_TRUE(createIncompatibleDatabase((program_ / "DataBase").string()).ok);
  start();
  ok();  // the mail logon's result
  EXPECT_EQ(message(),
            "Databasefile(s) of Vorn Trovanel 1.1 are incompatible with this\r\nnewer version of "
            "Vorn Trovanel - Shutting down!");
  ok();
  EXPECT_TRUE(rt_.waitFinished(std::chrono::seconds(10)));
}

TEST_F(StartUpTest, TheFrameShowsTheWallpaperAtStartAndAfterAChoice) {
  startToLogon();
  signOn("Admin", "admin");
  ASSERT_TRUE(driver_.advance(500));  // past the splash window
  std::string shown;
  // Control 1 of the frame holds the wallpaper image.
  ASSERT_TRUE(driver_.inspect([&] { shown = frame()->control(1)->image; }));
  EXPECT_EQ(shown, "logo2.jpg");  // the default of a fresh workstation
  ASSERT_TRUE(driver_.inspect([&] {
    ui::Input in;
    in.kind = ui::Input::Kind::Press;
    in.window = frame()->id();
    in.control = MenuWallpaper;
    rt_.post(in);
  }));
  ASSERT_TRUE(driver_.waitIdle());
  auto d = driver_.dialog();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->second.title, "Choose Wallpaper");
  ui::Answer chosen;
  chosen.ok = true;
  chosen.path = (program_ / "beach.jpg").string();
  ASSERT_TRUE(driver_.answerDialog(chosen));
  ASSERT_TRUE(driver_.inspect([&] { shown = frame()->control(1)->image; }));
  EXPECT_EQ(shown, chosen.path);
  EXPECT_EQ(ini("Config", "WallSel"), chosen.path);
}

TEST_F(StartUpTest, ASecondCopyEndsAndBringsTheFirstToTheFront) {
  std::unique_ptr<platform::InstanceRegistration> first;
  // A registration under the same class and title makes the started program the second copy.
  ASSERT_EQ(instances_.registerInstance(kInstanceClass, "Vorn Trovanel 1.2", first),
            platform::InstanceStatus::kOk);
  // A database path that cannot work shows whether the program touched its configuration before
  // ending.
  writeIni("[Config]\nDataBase=/nowhere\n");
  start();
  ok();  // the mail logon's result
  EXPECT_TRUE(rt_.waitFinished(std::chrono::seconds(10)));
  EXPECT_EQ(first->nextRequest(std::chrono::seconds(2)), platform::InstanceRequest::kBringToFront);
  EXPECT_EQ(ini("Config", "Database"), "/nowhere");  // nothing of the configuration touched
}

// Refresh interval and the second of the first rescan after the frame opened (0: none within
// two minutes).
class RescanTest : public StartUpTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(RescanTest, TheTimerRescansAfterTheRefreshInterval) {
  // For intervals 1 to 3 the expected second is 30 × interval + 1 (31, 61, 91). Interval 4 would
  // give 121, past the 120 seconds the loop watches, so it expects 0, as interval 0 does.
  const auto [interval, firstRescanSeconds] = GetParam();
  ASSERT_TRUE(updateRecord((program_ / "DataBase").string(), {"Sys:ID", "1"},
                           {{"Sys:RefreshInterval", std::to_string(interval)}})
                  .ok);
  startToLogon();
  signOn("Admin", "admin");
  ASSERT_TRUE(driver_.waitIdle());
  // Any new publication of the queues raises the generation, so a change marks the first rescan.
  const std::uint64_t opened = state_->queues.generation();
  int seconds = 0;
  while (seconds < 120 && state_->queues.generation() == opened) {
    // Each step is one second on the clock.
    ASSERT_TRUE(driver_.advance(100));
    ++seconds;
  }
  EXPECT_EQ(state_->queues.generation() == opened ? 0 : seconds, firstRescanSeconds);
}

INSTANTIATE_TEST_SUITE_P(Intervals, RescanTest,
                         ::testing::Values(std::pair{1, 31}, std::pair{2, 61}, std::pair{3, 91},
                                           std::pair{0, 0}, std::pair{4, 0}));

}  // namespace
}  // namespace trv::core
