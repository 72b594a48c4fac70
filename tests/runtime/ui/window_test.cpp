// Input to a window: what the user does becomes the events and values the procedure sees.

#include "runtime/ui/window.h"

#include <gtest/gtest.h>

#include "runtime/text/date_time.h"
#include "runtime/ui/control_lookup.h"
#include "runtime/ui/use_var.h"
#include "tests/runtime/ui/ui_fixture.h"

namespace trv::ui {
namespace {

using testing::Recorder;
using testing::UiFixture;

// Opens one window of twelve controls, numbered by position as the trailing comments show, whose
// use variables are the fields below, so each test can read what input stored in them.
class WindowInput : public UiFixture {
 protected:
  std::int32_t date = 0;
  std::string name = "Admin";
  std::int64_t flag = 0;
  std::string choice = "2";
  std::int64_t days = 5;
  Recorder rec;
  std::unique_ptr<Window> w;
  // Read inside the start lambda, so a subclass must set it in its constructor, before SetUp runs;
  // FrameInput does so.
  WindowKind kind = WindowKind::Modal;

  void SetUp() override {
    // The window is opened and served on the runtime's thread; rec.loop records the events the
    // procedure receives into rec.seen.
    ASSERT_NE(rt.start([this] {
      WindowDecl d;
      d.title = "Test";
      d.kind = kind;
      d.controls = {
          prompt("?P1", "&Name:"),                                   // 1
          entry("?Name", "@s10", useText("LOC:Name", name)),         // 2
          prompt("?P2", "Date:"),                                    // 3
          entry("?Date", "@d6", useNumber("LOC:Date", date)),        // 4
          check("?Flag", "&Flag", useNumber("LOC:Flag", flag)),      // 5
          option("?Opt", "Level", useText("LOC:Choice", choice)),    // 6
          radio("?R1", "One", "1").in(6),                            // 7
          radio("?R2", "Two", "2").in(6),                            // 8
          button("?OK", "&OK").asDefault(),                          // 9
          button("?Cancel", "Cancel"),                               // 10
          button("?Off", "Off").asDisabled(),                        // 11
          spin("?Days", "@n3", 1, 99, useNumber("LOC:Days", days)),  // 12
      };
      w = rt.open(std::move(d));
      rec.loop(*w);
    }),
              0);
    // Tests begin only once the window is open and waiting, so the opening event is already in
    // rec.seen.
    ASSERT_TRUE(driver.waitIdle());
  }
  void TearDown() override {
    // Posts Close only when inspect succeeds, so that the procedure's loop can end, then waits up
    // to five seconds for the runtime to finish.
    if (driver.inspect([&] {})) rt.post(to(w.get(), Input::Kind::Close));
    EXPECT_TRUE(rt.waitFinished(std::chrono::seconds(5)));
  }
  // Stands for typing text into a control and leaving it; the window runs the text through that
  // control's picture.
  Input typed(int control, std::string text) {
    auto in = to(w.get(), Input::Kind::Accept, control);
    in.text = std::move(text);
    return in;
  }
};

TEST_F(WindowInput, OpensWithUseVariablesDisplayedAndFirstFocusable) {
  ASSERT_TRUE(driver.inspect([&] {
    EXPECT_EQ(w->text(2), "Admin");
    EXPECT_EQ(w->selected(6), 2);  // the radio whose value the variable holds
    // Control 1 is a prompt, so focus starts on the entry after it.
    EXPECT_EQ(w->focus(), 2);
  }));
  EXPECT_EQ(rec.seen, std::vector<std::string>{"515:0"});
}

TEST_F(WindowInput, TypedTextGoesThroughThePictureIntoTheUseVariable) {
  input(typed(4, "6/5/2002"));
  input(typed(2, "Bob"));
  ASSERT_TRUE(driver.inspect([&] {
    // "6/5/2002" is read day first: the stored number is that of 6 May 2002, and the @d6 picture
    // redisplays it as " 6/05/2002".
    EXPECT_EQ(date, *text::dateNumber(2002, 5, 6));
    EXPECT_EQ(w->text(4), " 6/05/2002");
    EXPECT_EQ(name, "Bob");
  }));
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"515:0", "1:4", "1:2"}));
}

TEST_F(WindowInput, RefusedInputBeepsAndChangesNothing) {
  fe.takeBeeps();
  struct Case {
    const char* what;
    Input in;
  } cases[] = {
      {"impossible date", typed(4, "31/2/2002")},
      {"disabled button", to(w.get(), Input::Kind::Press, 11)},
      {"spin value above its range", typed(12, "150")},
      {"spin value below its range", typed(12, "0")},
  };
  // Each refused input must beep exactly once; the spin's range is 1 to 99 from its declaration,
  // so both 150 and 0 fall outside it.
  for (auto& c : cases) {
    input(c.in);
    EXPECT_EQ(fe.takeBeeps(), 1) << c.what;
  }
  // Nothing reached the use variables, and no event beyond the opening one was recorded.
  ASSERT_TRUE(driver.inspect([&] {
    EXPECT_EQ(date, 0);
    EXPECT_EQ(name, "Admin");
    EXPECT_EQ(days, 5);
  }));
  EXPECT_EQ(rec.seen, std::vector<std::string>{"515:0"});
}

TEST_F(WindowInput, TextTheRecordsCannotHoldStaysAsTypedAndIsRejected) {
  fe.takeBeeps();
  input(typed(2, "\xe2\x82\xac\xe4\xb8\xad"));  // "€中": the euro sign is in the set
  EXPECT_EQ(fe.takeBeeps(), 1);
  // The entry keeps the whole text while unstorable reports only the part the records' charset
  // lacks, and focus stays on the entry.
  ASSERT_TRUE(driver.inspect([&] {
    EXPECT_EQ(name, "Admin");
    EXPECT_EQ(w->text(2), "\xe2\x82\xac\xe4\xb8\xad");
    EXPECT_EQ(w->unstorable(2), "\xe4\xb8\xad");
    EXPECT_EQ(w->focus(), 2);
  }));
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"515:0", "3:2"}));
  // A storable value afterwards is accepted and clears the unstorable part.
  input(typed(2, "Bob"));
  ASSERT_TRUE(driver.inspect([&] {
    EXPECT_EQ(name, "Bob");
    EXPECT_EQ(w->unstorable(2), "");
  }));
}

TEST_F(WindowInput, PressingCheckAndRadioUpdatesValueAndAcceptsTheGroup) {
  input(to(w.get(), Input::Kind::Press, 5));
  // Pressing the first radio, control 7, selects position 1 of the group and copies its value "1"
  // into choice; its event is recorded against the option control 6.
  input(to(w.get(), Input::Kind::Press, 7));
  ASSERT_TRUE(driver.inspect([&] {
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(choice, "1");
    EXPECT_EQ(w->selected(6), 1);
  }));
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"515:0", "1:5", "1:6"}));
}

// A front end learns which keys the window takes before its controls: those it keeps otherwise
// (Ctrl, Alt, the mouse) and the arrows and page keys a spin would step by.
TEST_F(WindowInput, AlertedKeysAreToldToTheFrontEndByKind) {
  ASSERT_TRUE(driver.inspect([&] {
    // F2 is alerted but lands in neither list; PgDn and Left go to alertedMoves, the right mouse
    // button and Ctrl+a to passedKeys, each in the order alerted.
    for (int k : {int{KeyPgDn}, int{KeyLeft}, int{KeyF2}, int{KeyMouseRight}, 'a' | kCtrl})
      w->alert(k);
    EXPECT_EQ(w->state().alertedMoves, (std::vector<int>{KeyPgDn, KeyLeft}));
    EXPECT_EQ(w->state().passedKeys, (std::vector<int>{KeyMouseRight, 'a' | kCtrl}));
    // Unalerting removes a key only from the list that holds it.
    w->unalert(KeyPgDn);
    w->unalert(KeyMouseRight);
    EXPECT_EQ(w->state().alertedMoves, std::vector<int>{KeyLeft});
    EXPECT_EQ(w->state().passedKeys, std::vector<int>{'a' | kCtrl});
  }));
}

TEST_F(WindowInput, KeysActAsDefaultButtonCloseBoxTabAndAlerts) {
  // F2 is alerted before any key is sent, so pressing it later gives its own recorded event.
  ASSERT_TRUE(driver.inspect([&] { w->alert(KeyF2); }));
  auto key = [&](int k) {
    auto in = to(w.get(), Input::Kind::Key);
    in.key = k;
    return in;
  };
  input(key(KeyEnter));  // default button
  input(key(KeyTab));    // from ?Name to ?Date
  input(key(KeyF2));
  input(key(KeyEsc));
  // After Tab, the F2 and Esc events carry control 4, the ?Date entry that now has focus.
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"515:0", "1:9", "257:4", "16:4", "15:4", "513:0"}));
}

class FrameInput : public WindowInput {
 protected:
  // Runs before the fixture's SetUp, so the same twelve controls open in a frame.
  FrameInput() { kind = WindowKind::Frame; }
};

TEST_F(FrameInput, EscDoesNotCloseTheFrame) {
  auto esc = to(w.get(), Input::Kind::Key);
  esc.key = KeyEsc;
  // Only the opening event is recorded: in a frame, Esc produces no event at all.
  input(esc);
  EXPECT_EQ(rec.seen, std::vector<std::string>{"515:0"});
}

TEST_F(WindowInput, ControlsAreFoundByNumberEquateUseAndText) {
  // #N matches by control number, ?name by equate ignoring case, {name} by use variable ignoring
  // case, and quoted text by control text with or without its &. "Name:" yields the entry 2 rather
  // than its prompt 1; unknown numbers or texts yield no control.
  struct Case {
    const char* token;
    bool quoted;
    std::vector<int> want;
  } cases[] = {
      {"#4", false, {4}}, {"?ok", false, {9}}, {"{loc:date}", false, {4}},
      {"OK", true, {9}},  {"&OK", true, {9}},  {"Name:", true, {2}},
      {"Two", true, {8}}, {"#99", false, {}},  {"Nothing", true, {}},
  };
  ASSERT_TRUE(driver.inspect([&] {
    for (const auto& c : cases)
      EXPECT_EQ(findControls(*w, parseControlRef(c.token, c.quoted)), c.want) << c.token;
  }));
}

}  // namespace
}  // namespace trv::ui
