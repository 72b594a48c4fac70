// The end of the desktop session (SIGTERM) ends the program whatever is open: a child process of
// this test program runs the desktop on the offscreen platform, tells on its standard output how
// far it is, and is sent the signals.

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/desktop/run_desktop.h"
#include "tests/gui/desktop_fixture.h"

extern char** environ;

namespace trv::gui {
namespace {

using namespace trv::ui;

// Test only: the child's case, set by the parent in the child's environment.
constexpr const char* kChildCase = "TRV_TEST_SESSION_END_CHILD";

void tell(const std::string& what) {
  std::printf("@@%s\n", what.c_str());
  std::fflush(stdout);
}

WindowDecl window(const std::string& title, WindowKind kind) {
  WindowDecl d;
  d.title = title;
  d.kind = kind;
  return d;
}

// The child's program: a frame whose close runs a closing job that asks a question, and a form
// on a thread of its own showing a message box. "refuses": the frame never closes.
void childProgram(UiRuntime& rt, bool refuses) {
  const MessageRequest q{"Save it?", "Case", Icon::Question, {"&Yes", "&No"}, 1};
  auto frame = rt.open(window("Frame", WindowKind::Frame));
  Event e;
  while (frame->accept(e)) {
    if (e.number == EventOpenWindow) {
      (void)rt.start([&rt, q] {
        auto form = rt.open(window("Form", WindowKind::Modal));
        tell("answered " + std::to_string(rt.message(q)));
        Event fe;
        while (form->accept(fe))
          if (fe.number == EventCloseWindow) form->close();
      });
    } else if (e.number == EventCloseWindow) {
      if (refuses) {
        tell("refused");
        continue;
      }
      tell("closing job asked " + std::to_string(rt.message(q)));
      frame->close();
    }
  }
  for (int t : rt.threads())
    if (t != UiRuntime::currentThread()) (void)rt.postToThread(t, EventCloseWindow);
  rt.awaitOtherThreads();
  tell("closed");
}

TEST(SessionEndChild, Runs) {
  const char* which = std::getenv(kChildCase);
  if (!which) GTEST_SKIP() << "run by SessionEnd tests as a child process";
  testing::qtApp();
  bool shown = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!shown && qobject_cast<QMessageBox*>(w) && w->isVisible()) {
        shown = true;
        tell("box shown");
      }
  });
  watch.start(10);
  int argc = 1;
  char name[] = "trvnel01";
  char* argv[] = {name, nullptr};
  const text::ManualClock clock{*text::dateNumber(2002, 5, 6), *text::timeNumber(10, 0)};
  const int code = runDesktop(argc, argv, clock, [&](UiRuntime& rt, report::ReportOutput&) {
    childProgram(rt, std::string(which) == "refuses");
  });
  tell("ended " + std::to_string(code));
}

// The child, its output read as it comes.
class Child {
 public:
  explicit Child(const std::string& which) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kChildCase) + "=" + which);
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=SessionEndChild.Runs";
    char* args[] = {self.data(), filter.data(), nullptr};
    if (posix_spawn(&pid_, self.c_str(), &actions, nullptr, args, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  void signal(int sig) const { ::kill(pid_, sig); }
  // Reads until the output holds "@@<marker>" or the child ends; the bound only catches a hang.
  bool waitFor(const std::string& marker) {
    while (text_.find("@@" + marker + "\n") == std::string::npos)
      if (!readSome()) return false;
    return true;
  }
  // Reads to the end of the output, then the child's exit status (-1 on a hang or a signal).
  int waitExit() {
    while (readSome()) {
    }
    if (!eof_) return -1;
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& text() const { return text_; }

 private:
  bool readSome() {
    if (eof_) return false;
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, kHangMs) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) {
      eof_ = true;
      return false;
    }
    text_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  static constexpr int kHangMs = 60000;
  pid_t pid_ = -1;
  int out_ = -1;
  bool eof_ = false;
  bool reaped_ = false;
  std::string text_;
};

TEST(SessionEnd, SigtermWithAMessageBoxOpenClosesTheProgramInOrder) {
  Child child("box");
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor("box shown")) << child.text();
  child.signal(SIGTERM);
  EXPECT_EQ(child.waitExit(), 0) << child.text();
  const std::string& out = child.text();
  // The box was answered as cancelled, the closing job ran and its question did not wait.
  EXPECT_NE(out.find("@@answered 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("@@closing job asked 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("@@closed\n"), std::string::npos) << out;
  EXPECT_NE(out.find("@@ended 0\n"), std::string::npos) << out;
}

// A frame that will not close ends all the same: at a second signal, or a few seconds after the
// first; its threads unwind, so the program body still finishes.
TEST(SessionEnd, AProgramThatDoesNotCloseEndsAtASecondSignalOrAfterAFewSeconds) {
  for (const int stops : {2, 1}) {
    SCOPED_TRACE(stops);
    Child child("refuses");
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitFor("box shown")) << child.text();
    child.signal(SIGTERM);
    ASSERT_TRUE(child.waitFor("refused")) << child.text();
    if (stops == 2) child.signal(SIGTERM);
    EXPECT_EQ(child.waitExit(), 0) << child.text();
    EXPECT_NE(child.text().find("@@closed\n"), std::string::npos) << child.text();
    EXPECT_NE(child.text().find("@@ended 0\n"), std::string::npos) << child.text();
  }
}

}  // namespace
}  // namespace trv::gui
