// The uninstaller started from the desktop: its questions are windows a person answers, and a
// relative information-file path is read from the current folder.

#include "app/dorvaxel/window_message_boxes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "runtime/platform/instance_registry.h"
#include "runtime/platform/registry.h"
#include "tests/support/temp_dir.h"
#include "uninstall/uninstall_run.h"

namespace trv::app {
namespace {

namespace fs = std::filesystem;

// One QApplication serves every test in the process; argc and argv are static because QApplication
// keeps references to them for its lifetime.
QApplication& qtApp() {
  static int argc = 1;
  static char name[] = "window_message_boxes_test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

struct SeenBox {
  std::string caption, text;
  QMessageBox::Icon icon;
};

// Answers each box as it comes up, as a person would click it, and remembers what it showed.
class Person {
 public:
  explicit Person(std::function<QMessageBox::StandardButton(const SeenBox&)> choose)
      : choose_(std::move(choose)) {
    // The 5 ms timer keeps firing inside a message box's own modal event loop, which is how a box
    // shown by the code under test gets answered.
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { answerOpenBox(); });
    timer_.start();
  }
  std::vector<SeenBox> seen;

 private:
  void answerOpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Nothing modal is on show, or it is not a visible message box yet: wait for the next tick.
    if (box == nullptr || !box->isVisible()) return;
    SeenBox b{box->windowTitle().toStdString(), box->text().toStdString(), box->icon()};
    // Each box must show its text as plain text, not as rich text.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    seen.push_back(b);
    // Clicking the chooser's answer closes the box and lets the code under test go on.
    box->button(choose_(b))->click();
  }
  std::function<QMessageBox::StandardButton(const SeenBox&)> choose_;
  QTimer timer_;
};

class WindowMessageBoxesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qtApp();
    // HOME is moved into the temporary folder so the uninstaller's work stays inside it; TearDown
    // puts the old value back.
    oldHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", (root_.path() / "home").c_str(), 1);
    product_ = root_.path() / "home" / "Apps" / "Product";
    fs::create_directories(product_ / "sub");
    std::ofstream(product_ / "sub" / "prog.bin") << "program";
    // The information file names the product and, by absolute path, the program file under the
    // product folder.
    std::ofstream(product_ / "uninst.dat", std::ios::binary)
        << "Product\n\n1\n"
        << (product_ / "sub" / "prog.bin").string() << "\n0\n";
    ASSERT_TRUE(::getcwd(oldCwd_, sizeof oldCwd_));
    // Working from the product folder lets a relative information-file path such as uninst.dat
    // name this file.
    ASSERT_EQ(::chdir(product_.c_str()), 0);
  }
  // Restores the working folder and HOME, so later tests see them as they were.
  void TearDown() override {
    (void)::chdir(oldCwd_);
    ::setenv("HOME", oldHome_.c_str(), 1);
  }
  int run(const std::string& commandLine) {
    WindowMessageBoxes boxes;
    // Registry and instance records live under the temporary root, so each test starts with none.
    platform::FileRegistry registry(root_.path() / "registry");
    platform::InstanceRegistry instances(root_.path() / "instances", ":0");
    uninstall::FolderRemover remover;
    uninstall::UninstallEnvironment env{boxes, registry, instances, remover};
    return uninstall::runProgram(uninstall::CRefString(std::string_view(commandLine)), env);
  }

  testing::TempDir root_;
  fs::path product_;
  std::string oldHome_;
  char oldCwd_[4096] = {};
};

TEST_F(WindowMessageBoxesTest, ConfirmedInAWindowTheProductIsRemoved) {
  Person person([](const SeenBox& b) {
    return b.caption == "Confirm File Deletion" ? QMessageBox::Yes : QMessageBox::Ok;
  });
  // Yes to the confirmation and Ok to the report remove the whole product folder, with exactly two
  // boxes shown.
  EXPECT_EQ(run("uninst.dat"), uninstall::kExitDone);  // relative: the current folder's file
  EXPECT_FALSE(fs::exists(product_));
  ASSERT_EQ(person.seen.size(), 2u);
  EXPECT_EQ(person.seen[0].text, "Are you sure you want to completely remove Product?");
  EXPECT_EQ(person.seen[0].icon, QMessageBox::Question);
  EXPECT_EQ(person.seen[1].caption, "Brontavelium");
  EXPECT_EQ(person.seen[1].text, "Product has been successfully removed from your computer.");
  EXPECT_EQ(person.seen[1].icon, QMessageBox::Information);
}

TEST_F(WindowMessageBoxesTest, AnsweringNoRemovesNothing) {
  Person person([](const SeenBox& b) {
    return b.caption == "Confirm File Deletion" ? QMessageBox::No : QMessageBox::Ok;
  });
  // Answering No still ends the run normally after the one question and leaves the files in place.
  EXPECT_EQ(run("./uninst.dat"), uninstall::kExitDone);
  EXPECT_TRUE(fs::exists(product_ / "sub" / "prog.bin"));
  EXPECT_EQ(person.seen.size(), 1u);
}

TEST(InstallFolder, ARelativePathNamesAFolderInTheCurrentOne) {
  char here[4096];
  ASSERT_TRUE(::getcwd(here, sizeof here));
  const std::string cwd = here;
  EXPECT_EQ(uninstall::installFolderOf("uninst.dat"), cwd);
  EXPECT_EQ(uninstall::installFolderOf("./uninst.dat"), cwd);
  // The "." component is dropped and the rest is joined to the current folder.
  EXPECT_EQ(uninstall::installFolderOf("Product/./uninst.dat"), cwd + "/Product");
  EXPECT_EQ(uninstall::installFolderOf("../uninst.dat"), cwd + "/..");  // left for the check
  EXPECT_EQ(uninstall::installFolderOf("/opt/Product/uninst.dat"), "/opt/Product");
}

}  // namespace
}  // namespace trv::app
