/*
 * Exercises the uninstaller end to end inside a per-process sandbox below the temporary directory,
 * where HOME and TRV_REGISTRY_FILE are redirected and a file-backed registry holds the shared-file
 * counts and uninstall entries. FaultyRegistry wraps that registry to make value writes or deletes
 * fail, StubbornRemover wraps folder removal to keep chosen entries, and ScriptedBoxes records
 * every message box and answers it through a callback. Each test writes an information file, runs
 * the uninstaller on its path, then checks which files survive, the registry counts, and the box
 * texts in order. As the tests write it, the information file holds the product name, a line that
 * is empty or CheckProgramNotRunning followed by a window name, a count with that many listed
 * files, then a count with that many shared files.
 */
#include "uninstall/uninstall_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "runtime/platform/instance_registry.h"
#include "runtime/platform/registry.h"
#include "scripted_boxes.h"

namespace trv::uninstall {
namespace {

namespace fs = std::filesystem;
using platform::RegistryStatus;
using platform::RegistryValue;

// The uninstall entry removed by a run is the subkey named by the information file's first line,
// so kProductEntry matches the "Product" name that SetUp writes, while kOtherEntry must survive.
const std::string kEntries = kInstalledSoftwareKey;
const std::string kProductEntry = kEntries + "\\Product";
const std::string kOtherEntry = kEntries + "\\Other";

// Fails the value changes it is told to, and passes everything else through.
class FaultyRegistry final : public platform::Registry {
 public:
  // Holds a reference only, so the wrapped registry must outlive it; in the fixture faulty_ is
  // declared after registry_ and is therefore built after it.
  explicit FaultyRegistry(platform::Registry& base) : base_(base) {}
  // Tests flip these between runs; a failing call returns kIoError without touching the wrapped
  // registry, so the stored value stays as it was.
  bool failWrites = false, failDeletes = false;

  RegistryStatus findKey(std::string_view k) override { return base_.findKey(k); }
  RegistryStatus createKey(std::string_view k) override { return base_.createKey(k); }
  RegistryStatus deleteKey(std::string_view k) override { return base_.deleteKey(k); }
  platform::RegistryRead readValue(std::string_view k, std::string_view n) override {
    return base_.readValue(k, n);
  }
  RegistryStatus writeValue(std::string_view k, std::string_view n,
                            const RegistryValue& v) override {
    return failWrites ? RegistryStatus::kIoError : base_.writeValue(k, n, v);
  }
  RegistryStatus deleteValue(std::string_view k, std::string_view n) override {
    return failDeletes ? RegistryStatus::kIoError : base_.deleteValue(k, n);
  }
  platform::RegistryNames valueNames(std::string_view k) override { return base_.valueNames(k); }
  platform::RegistryNames subkeyNames(std::string_view k) override { return base_.subkeyNames(k); }

 private:
  platform::Registry& base_;
};

// Refuses to remove the entries it is told to, or every entry.
class StubbornRemover final : public FolderRemover {
 public:
  // Full paths as removeEntry receives them, compared as exact strings.
  std::set<std::string> keep;
  bool keepAll = false;

 protected:
  // Short-circuits before the base removal, so a kept entry is left untouched on disk and its
  // parent folders stay non-empty, which makes the whole folder removal fail.
  bool removeEntry(int dirFd, const char* name, bool isFolder, const std::string& path) override {
    return !keepAll && !keep.count(path) && FolderRemover::removeEntry(dirFd, name, isFolder, path);
  }
};

// A sandbox: a temporary home holding the product's folder and the places its shared files
// stand in, and a temporary registry. Nothing outside the sandbox is ever deleted.
class UninstallRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by process id, and the same path is rebuilt in the registry_ and instances_
    // initialisers, which run before SetUp; remove_all clears anything left by an earlier run in
    // the same place.
    root_ = fs::temp_directory_path() / ("trv_uninstall_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    home_ = root_ / "home";
    // setEnv records the previous value first so TearDown can put it back.
    setEnv("HOME", home_.string());
    setEnv("TRV_REGISTRY_FILE", (root_ / "registry").string());
    product_ = home_ / "Apps" / "Product Folder";
    // Gives the product folder a hidden, nested subfolder that removal has to reach.
    fs::create_directories(product_ / ".hidden" / "deep");
    fs::create_directories(home_ / ".local" / "lib");
    fs::create_directories(home_ / ".local" / "bin");
    fs::create_directories(home_ / "outside");
    // Only one.so, three.so and also-one.so are created among the shared files; zero.so and
    // wide.so exist only as registry counts.
    for (const auto& f : {product_ / "prog.bin", product_ / ".hidden" / "deep" / "x",
                          fs::path(lib("one.so")), fs::path(lib("three.so")),
                          fs::path(lib("also-one.so")), home_ / "outside" / "keep.txt", listed()})
      std::ofstream(f) << "data";
    // Links inside the folder point out of it; their targets must survive.
    fs::create_symlink(home_ / "outside" / "keep.txt", product_ / "link-to-file");
    // Pointing at a folder outside lets the tests check that removal deletes the link rather than
    // descending into it.
    fs::create_symlink(home_ / "outside", product_ / "link-to-folder");
    infoPath_ = (product_ / "uninst.dat").string();
    // Lists two files, listed() and prog.bin, and five shared files; the window name ProductWnd is
    // what the running-product tests register under.
    writeInfo("Product\nCheckProgramNotRunning\nProductWnd\n2\n" + listed().string() + "\n" +
              (product_ / "prog.bin").string() + "\n5\n" + lib("one.so") + "\n" + lib("three.so") +
              "\n" + lib("also-one.so") + "\n" + lib("zero.so") + "\n" + lib("wide.so") + "\n");

    ASSERT_EQ(registry_.createKey(kSharedFilesKey), RegistryStatus::kOk);
    ASSERT_EQ(registry_.createKey(kProductEntry), RegistryStatus::kOk);
    ASSERT_EQ(registry_.createKey(kOtherEntry), RegistryStatus::kOk);
    // Worked counts: three.so goes from 3 to 2 and the file stays, a count of 1 is removed and the
    // user is asked about the file, zero.so is left alone, and wide.so is an 8-byte binary value
    // that must come through unchanged.
    setCount("one.so", RegistryValue::dword(1));
    setCount("three.so", RegistryValue::dword(3));
    setCount("also-one.so", RegistryValue::dword(1));
    setCount("zero.so", RegistryValue::dword(0));
    setCount("wide.so", RegistryValue{platform::RegistryType::kBinary, std::string(8, '\1')});
  }
  // Environment variables are restored in the order they were recorded, unsetting those that had
  // no value before.
  void TearDown() override {
    fs::remove_all(root_);
    for (const auto& [name, value] : savedEnv_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

  void setEnv(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    // nullopt marks a variable that was unset, as distinct from one set to an empty string.
    savedEnv_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
  }
  // A listed file outside the product folder, in a shared place under the home.
  fs::path listed() const { return home_ / ".local" / "bin" / "product-tool"; }
  // Example: lib("one.so") gives "<home>/.local/lib/product-one.so".
  std::string lib(const char* name) const {
    return (home_ / ".local" / "lib" / ("product-" + std::string(name))).string();
  }
  // Binary mode keeps each newline as a single '\n'.
  void writeInfo(const std::string& text) { std::ofstream(infoPath_, std::ios::binary) << text; }
  void setCount(const char* name, const RegistryValue& v) {
    ASSERT_EQ(registry_.writeValue(kSharedFilesKey, lib(name), v), RegistryStatus::kOk);
  }
  // Reads registry_ directly, bypassing faulty_, so checks see what was really stored.
  platform::RegistryRead count(const char* name) {
    return registry_.readValue(kSharedFilesKey, lib(name));
  }
  int run(const std::string& commandLine) {
    // The run works through faulty_, not registry_, so injected failures reach it; 50 ms bounds
    // the wait on the running instance.
    UninstallEnvironment env{boxes_, faulty_, instances_, remover_, std::chrono::milliseconds(50)};
    return runProgram(CRefString(std::string_view(commandLine)), env);
  }
  // Yes/No boxes whose text contains textPart get No, other Yes/No boxes get Yes, and any other
  // box gets its default; a part that no prompt contains, such as "no file", answers Yes to every
  // question.
  void answerYesExcept(const std::string& textPart) {
    boxes_.answer = [textPart](const MessageBoxRequest& r) {
      if (r.buttons != MessageButtons::kYesNo) return r.defaultAnswer;
      return r.text.find(textPart) != std::string::npos ? MessageAnswer::kNo : MessageAnswer::kYes;
    };
  }

  fs::path root_, home_, product_;
  std::string infoPath_;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
  ScriptedBoxes boxes_;
  platform::FileRegistry registry_{fs::temp_directory_path() /
                                   ("trv_uninstall_" + std::to_string(::getpid())) / "registry"};
  FaultyRegistry faulty_{registry_};
  platform::InstanceRegistry instances_{
      fs::temp_directory_path() / ("trv_uninstall_" + std::to_string(::getpid())) / "inst", ":0"};
  StubbornRemover remover_;
};

TEST_F(UninstallRunTest, RemovesTheInstallation) {
  // The slash and closing quote keep this from matching also-one.so, whose prompt has
  // "/product-also-one.so'" instead.
  answerYesExcept("/product-one.so'");  // keep one.so, delete also-one.so
  EXPECT_EQ(run(infoPath_), kExitDone);

  EXPECT_FALSE(fs::exists(product_)) << "the folder goes, hidden subfolders and links included";
  EXPECT_FALSE(fs::exists(listed()));
  EXPECT_TRUE(fs::exists(home_ / "outside" / "keep.txt")) << "links are never followed";
  // three.so: 3 minus 1 gives 2, and the file itself is kept.
  EXPECT_EQ(count("three.so").value, RegistryValue::dword(2));
  EXPECT_TRUE(fs::exists(lib("three.so")));
  EXPECT_EQ(count("one.so").status, RegistryStatus::kNotFound);
  EXPECT_TRUE(fs::exists(lib("one.so"))) << "answered No";
  EXPECT_EQ(count("also-one.so").status, RegistryStatus::kNotFound);
  EXPECT_FALSE(fs::exists(lib("also-one.so"))) << "answered Yes";
  EXPECT_EQ(count("zero.so").value, RegistryValue::dword(0)) << "a count of 0 is left alone";
  EXPECT_EQ(count("wide.so").value.data, std::string(8, '\1'));
  EXPECT_EQ(registry_.findKey(kProductEntry), RegistryStatus::kNotFound);
  EXPECT_EQ(registry_.findKey(kOtherEntry), RegistryStatus::kOk);

  // Four boxes: the confirmation, a question for one.so, a question for also-one.so, and the
  // closing message.
  ASSERT_EQ(boxes_.shown.size(), 4u);
  const auto& confirm = boxes_.shown[0];
  EXPECT_EQ(confirm.text, "Are you sure you want to completely remove Product?");
  EXPECT_EQ(confirm.caption, "Confirm File Deletion");
  EXPECT_EQ(confirm.defaultAnswer, MessageAnswer::kNo);
  EXPECT_EQ(boxes_.shown[1].text, "It appears that the file '" + lib("one.so") +
                                      "' is no longer needed, do you want to delete it?");
  EXPECT_EQ(boxes_.shown[1].defaultAnswer, MessageAnswer::kNo);
  EXPECT_EQ(boxes_.shown[3].text, "Product has been successfully removed from your computer.");
  EXPECT_EQ(boxes_.shown[3].caption, "Brontavelium");
}

// With no answer set, only the confirmation is shown and nothing is removed, yet the registered
// instance still receives a close request.
TEST_F(UninstallRunTest, DecliningLeavesEverythingButTheProductIsAskedToClose) {
  std::unique_ptr<platform::InstanceRegistration> product;
  ASSERT_EQ(instances_.registerInstance("ProductWnd", "Product", product),
            platform::InstanceStatus::kOk);
  EXPECT_EQ(run(infoPath_), kExitDone);
  EXPECT_EQ(product->nextRequest(std::chrono::milliseconds(1000)),
            platform::InstanceRequest::kClose);
  EXPECT_TRUE(fs::exists(infoPath_));
  EXPECT_TRUE(fs::exists(listed()));
  EXPECT_EQ(count("three.so").value, RegistryValue::dword(3));
  EXPECT_EQ(boxes_.shown.size(), 1u);
}

TEST_F(UninstallRunTest, NothingIsRemovedWhileTheProductStillRuns) {
  std::unique_ptr<platform::InstanceRegistration> product;
  ASSERT_EQ(instances_.registerInstance("ProductWnd", "Product", product),
            platform::InstanceStatus::kOk);
  // The confirmation is accepted while the instance stays registered, so the run stops at a
  // Retry/Cancel box whose default, Cancel, ends it before anything is removed.
  boxes_.answer = [](const MessageBoxRequest& r) {
    return r.buttons == MessageButtons::kYesNo ? MessageAnswer::kYes : r.defaultAnswer;
  };
  EXPECT_EQ(run(infoPath_), kExitDone);
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].buttons, MessageButtons::kRetryCancel);
  EXPECT_EQ(boxes_.shown[1].defaultAnswer, MessageAnswer::kCancel);
  EXPECT_TRUE(fs::exists(listed()));
  EXPECT_EQ(count("three.so").value, RegistryValue::dword(3));

  // Retry once the product has ended goes on with the removal.
  boxes_.shown.clear();
  boxes_.answer = [&](const MessageBoxRequest& r) {
    if (r.buttons == MessageButtons::kRetryCancel) {
      // Dropping the registration stands for the product having ended, so the retry finds it gone
      // and removal goes on.
      product.reset();
      return MessageAnswer::kRetry;
    }
    return r.buttons == MessageButtons::kYesNo ? MessageAnswer::kYes : r.defaultAnswer;
  };
  EXPECT_EQ(run(infoPath_), kExitDone);
  EXPECT_FALSE(fs::exists(product_));
}

// One kept file deep inside makes the folder unremovable: the run reports an error, keeps the
// uninstall entry, and leaves the shared count already lowered earlier.
TEST_F(UninstallRunTest, AFolderThatCannotBeRemovedKeepsTheEntry) {
  remover_.keep.insert((product_ / ".hidden" / "deep" / "x").string());
  answerYesExcept("no file");
  EXPECT_EQ(run(infoPath_), kExitDone);
  EXPECT_EQ(boxes_.texts().back(), "Unable to delete directory.");
  EXPECT_EQ(boxes_.shown.back().icon, MessageIcon::kError);
  EXPECT_EQ(registry_.findKey(kProductEntry), RegistryStatus::kOk);
  EXPECT_EQ(count("three.so").value, RegistryValue::dword(2)) << "what was done stays done";
  EXPECT_TRUE(fs::exists(product_ / ".hidden" / "deep" / "x"));
}

// The counts match the failing calls: two value deletes for the count-1 files one.so and
// also-one.so, and one write for lowering three.so; the folder still goes.
TEST_F(UninstallRunTest, RegistryFailuresAreReportedAndTheRunGoesOn) {
  answerYesExcept("no file");
  faulty_.failWrites = true;
  faulty_.failDeletes = true;
  EXPECT_EQ(run(infoPath_), kExitDone);
  const auto texts = boxes_.texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Unable to delete registry key."), 2);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Unable to save registry key."), 1);
  EXPECT_FALSE(fs::exists(product_));

  // Without the shared-files key: one message, and the folder is still removed.
  fs::create_directories(product_);
  // One shared file but no shared-files key: three boxes, namely the confirmation, the open
  // failure and the closing message.
  writeInfo("Product\n\n0\n1\n" + lib("three.so") + "\n");
  ASSERT_EQ(registry_.deleteKey(kSharedFilesKey), RegistryStatus::kOk);
  boxes_.shown.clear();
  EXPECT_EQ(run(infoPath_), kExitDone);
  ASSERT_EQ(boxes_.texts().size(), 3u);
  EXPECT_EQ(boxes_.texts()[1], "Unable to open registry key.");
  EXPECT_FALSE(fs::exists(product_));

  // With no shared files there is no key to open, and nothing to say about it.
  fs::create_directories(product_);
  // Zero shared files: only the confirmation and the closing message.
  writeInfo("Product\n\n0\n0\n");
  boxes_.shown.clear();
  EXPECT_EQ(run(infoPath_), kExitDone);
  EXPECT_EQ(boxes_.texts().size(), 2u);
  EXPECT_FALSE(fs::exists(product_));
}

// A nested name ("Other\\Sub") and a name with a trailing separator ("Other\\") must not delete
// Other, Other\Sub or the parent key, though the folder holding the information file is removed.
TEST_F(UninstallRunTest, ANameThatIsNotAnEntryDeletesNoEntry) {
  answerYesExcept("no file");
  ASSERT_EQ(registry_.createKey(kEntries + "\\Other\\Sub"), RegistryStatus::kOk);
  struct Case {
    const char* name;
    const char* folder;
  };
  for (const Case c : {Case{"Other\\Sub", "Other Sub"}, Case{"Other\\", "Other"}}) {
    SCOPED_TRACE(c.name);
    const fs::path folder = home_ / "Apps" / c.folder;
    fs::create_directories(folder);
    std::ofstream((folder / "uninst.dat").string(), std::ios::binary)
        << std::string(c.name) + "\n\n0\n0\n";
    EXPECT_EQ(run((folder / "uninst.dat").string()), kExitDone);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(registry_.findKey(kEntries + "\\Other\\Sub"), RegistryStatus::kOk);
    EXPECT_EQ(registry_.findKey(kEntries), RegistryStatus::kOk);
  }
  // A product without a name names no folder: nothing is removed.
  writeInfo("\n\n0\n0\n");
  // An empty product name fails the run and leaves the information file in place.
  EXPECT_EQ(run(infoPath_), kExitFailed);
  EXPECT_TRUE(fs::exists(infoPath_));
  EXPECT_EQ(registry_.findKey(kEntries + "\\Other\\Sub"), RegistryStatus::kOk);
}

// Calls runUninstall directly for each path: relative paths, the filesystem root, system trees,
// the home itself and its config folder, the home's parent, a dot-dot path, a path through a link,
// a folder outside the home, mount points, and an over-long path. Each must fail with one "cannot
// be removed" box.
TEST_F(UninstallRunTest, RefusesFoldersThatAreNotTheProductsOwn) {
  const fs::path home = home_;
  fs::create_directories(home / ".config" / "app");
  fs::create_symlink(home_ / "outside", home_ / "P-linked");
  const std::string cases[] = {
      "uninst.dat",
      "relative/uninst.dat",
      "/uninst.dat",
      "/usr/uninst.dat",
      "/usr/lib/uninst.dat",
      "/etc/uninst.dat",
      "/etc/ssl/certs/uninst.dat",
      "/root/.ssh/uninst.dat",
      (home / "uninst.dat").string(),
      (home / ".config" / "uninst.dat").string(),
      home.parent_path().string() + "/uninst.dat",
      (product_ / ".." / "uninst.dat").string(),
      (home_ / "P-linked" / "uninst.dat").string(),
      (root_ / "P" / "uninst.dat").string(),
      "/mnt/P/uninst.dat",
      "/media/P/uninst.dat",
      "/" + std::string(5000, 'x') + "/uninst.dat",
  };
  answerYesExcept("no file");
  remover_.keepAll = true;  // should a folder pass the check wrongly, still nothing goes
  UninstallInfo info;
  // listed() is named so that its surviving each case shows refusal comes before any listed file
  // is touched.
  ASSERT_TRUE(
      parseInformation(CRefString(("P\n\n1\n" + (listed()).string() + "\n0\n").c_str()), info));
  UninstallEnvironment env{boxes_, faulty_, instances_, remover_, std::chrono::milliseconds(50)};
  for (const auto& path : cases) {
    SCOPED_TRACE(path.substr(0, 100));
    boxes_.shown.clear();
    EXPECT_EQ(runUninstall(CRefString(std::string_view(path)), info, env), kExitFailed);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_NE(boxes_.shown[0].text.find("cannot be removed"), std::string::npos);
    EXPECT_TRUE(fs::exists(listed()));
  }
  EXPECT_TRUE(fs::exists(home / ".config" / "app"));
  EXPECT_TRUE(fs::exists(home_ / "outside" / "keep.txt"));
  // The same checker accepts a folder under home/Apps whose name equals the product's.
  EXPECT_EQ(checkRemovableFolder((home / "Apps" / "P").string(), "P"), FolderCheck::kOk);
}

TEST_F(UninstallRunTest, ListedFilesNeverLeadOutThroughLinksOrDotParts) {
  std::ofstream(home_ / "outside" / "victim.txt") << "data";
  const std::string folder = product_.string();
  // Four listed files: one through a link, one through "..", one through ".hidden/../..", and
  // listed() itself; only the last may be deleted.
  writeInfo("Product\n\n4\n" + folder + "/link-to-folder/keep.txt\n" + folder +
            "/../outside/victim.txt\n" + folder + "/.hidden/../../outside/victim.txt\n" +
            (listed()).string() + "\n0\n");
  answerYesExcept("no file");
  EXPECT_EQ(run(infoPath_), kExitDone);
  EXPECT_FALSE(fs::exists(product_));
  EXPECT_FALSE(fs::exists(listed())) << "a file outside may still be listed";
  EXPECT_TRUE(fs::exists(home_ / "outside" / "keep.txt"));
  EXPECT_TRUE(fs::exists(home_ / "outside" / "victim.txt"));
}

// Listed and shared files the product does not own are left in place, and the closing message
// names them.
TEST_F(UninstallRunTest, FilesThatAreNotTheProductsOwnStayAndAreNamed) {
  const std::string pid = std::to_string(::getpid());
  for (const auto& f : {home_ / ".bashrc", home_ / ".ssh" / "id_rsa",
                        home_ / ".ssh" / "known_hosts", home_ / ".aws" / "credentials",
                        home_ / ".local" / "share" / "keyrings" / "login.keyring"}) {
    fs::create_directories(f.parent_path());
    std::ofstream(f) << "secret";
  }
  // A folder named after the product that leads into the secrets.
  fs::create_symlink(home_ / ".ssh", home_ / "Product keys");
  const std::vector<std::string> refused = {
      (home_ / ".bashrc").string(),
      (home_ / ".ssh" / "id_rsa").string(),
      (home_ / ".aws" / "credentials").string(),
      (home_ / ".local" / "share" / "keyrings" / "login.keyring").string(),
      (home_ / "Product keys" / "id_rsa").string(),
      (home_ / "outside" / "keep.txt").string(),
      // system trees and mounted drives, named by paths that do not exist
      "/etc/ssl/certs/trv-absent-" + pid + ".pem",
      "/usr/lib/trv-absent-" + pid + ".so",
      "/mnt/trv-absent-" + pid + "/file",
      "/media/trv-absent-" + pid + "/file",
  };
  // refused.size() + 2 listed files: every refused path plus listed() and prog.bin.
  std::string info = "Product\n\n" + std::to_string(refused.size() + 2) + "\n";
  for (const auto& path : refused) info += path + "\n";
  info += listed().string() + "\n" + (product_ / "prog.bin").string() + "\n";
  const std::string sharedSecret = (home_ / ".ssh" / "known_hosts").string();
  info += "1\n" + sharedSecret + "\n";
  writeInfo(info);
  ASSERT_EQ(registry_.writeValue(kSharedFilesKey, sharedSecret, RegistryValue::dword(1)),
            RegistryStatus::kOk);
  answerYesExcept("no file");

  EXPECT_EQ(run(infoPath_), kExitDone);
  for (const auto& path : refused) {
    // Only the home paths are checked, because the system and mount paths were never created.
    if (path.rfind(home_.string(), 0) == 0) {
      EXPECT_TRUE(fs::exists(path)) << path;
    }
  }
  EXPECT_TRUE(fs::exists(sharedSecret));
  EXPECT_FALSE(fs::exists(listed())) << "a shared place outside the folder";
  EXPECT_FALSE(fs::exists(product_));
  // The count for the refused shared file is released even though the file is kept and never
  // offered for deletion.
  EXPECT_EQ(registry_.readValue(kSharedFilesKey, sharedSecret).status, RegistryStatus::kNotFound)
      << "the count is still released";

  const auto texts = boxes_.texts();
  // Two boxes only: the confirmation and the closing message.
  ASSERT_EQ(texts.size(), 2u) << "the refused shared file is not offered for deletion";
  const std::string& closing = texts.back();
  EXPECT_EQ(closing.rfind("Product has been successfully removed from your computer.\n\n"
                          "These files were left in place because they are not the product's "
                          "own to delete:\n",
                          0),
            0u)
      << closing;
  for (const auto& path : refused) EXPECT_NE(closing.find("\n" + path), std::string::npos) << path;
  EXPECT_NE(closing.find("\n" + sharedSecret), std::string::npos);
  EXPECT_EQ(closing.find(listed().string()), std::string::npos);
}

// Every regular file below `top`, links left as they are.
std::set<std::string> filesBelow(const fs::path& top) {
  std::set<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(top))
    if (e.is_regular_file() && !e.is_symlink()) files.insert(e.path().string());
  return files;
}

// For each common-word product name and each folder, every document is listed both as a listed
// file and as a shared file with count 1; afterwards every file present before and outside the
// information file's folder must still exist.
TEST_F(UninstallRunTest, APlantedInformationFileNeverReachesTheDocuments) {
  // The user's own files, among them folders and commands that hold or are a common word. The
  // information file's own folder goes when it names the product; nothing else may.
  const fs::path documents[] = {home_ / "Documents" / "letter.odt",
                                home_ / "Documents" / "o" / "notes.txt",
                                home_ / "Documents" / "data" / "notes.txt",
                                home_ / "Projects" / "thesis" / "chapter1.tex",
                                home_ / "Projects" / "thesis" / "data" / "results.csv",
                                home_ / "Projects" / "data" / "raw.csv",
                                home_ / "data" / "old.csv",
                                home_ / "o" / "list.txt",
                                home_ / ".local" / "bin" / "mkthesis",
                                home_ / ".local" / "bin" / "backup",
                                home_ / ".local" / "lib" / "libdata.so",
                                home_ / ".config" / "editor" / "settings"};
  std::string listing;
  for (const auto& f : documents) listing += f.string() + "\n";
  const std::string n = std::to_string(std::size(documents));
  boxes_.answer = [](const MessageBoxRequest& r) {
    return r.buttons == MessageButtons::kYesNo ? MessageAnswer::kYes : r.defaultAnswer;
  };

  for (const char* product : {"o", "data", "Documents", "thesis"}) {
    SCOPED_TRACE(product);
    for (const fs::path& folder :
         {home_ / "Apps" / product, home_ / "Downloads" / product, home_ / "Projects" / "thesis"}) {
      SCOPED_TRACE(folder.string());
      // Recreated on every pass because an earlier pass may remove a folder such as
      // Projects/thesis together with its files.
      for (const auto& f : documents) {
        fs::create_directories(f.parent_path());
        std::ofstream(f) << "mine";
      }
      fs::create_directories(folder);
      const std::set<std::string> before = filesBelow(home_);
      const fs::path info = folder / "uninst.dat";
      std::ofstream(info, std::ios::binary) << product << "\n\n"
                                            << n << "\n"
                                            << listing << n << "\n"
                                            << listing;
      for (const auto& f : documents)
        ASSERT_EQ(registry_.writeValue(kSharedFilesKey, f.string(), RegistryValue::dword(1)),
                  RegistryStatus::kOk);
      (void)run(info.string());
      for (const auto& path : before) {
        // Files inside the information file's own folder may go with it, so only files outside it
        // are checked.
        if (path.rfind(folder.string() + "/", 0) != 0) {
          EXPECT_TRUE(fs::exists(path)) << path;
        }
      }
      // Only folders under Apps are required to be removed; the others need only leave the
      // documents untouched.
      if (folder.parent_path() == home_ / "Apps") {
        EXPECT_FALSE(fs::exists(folder)) << "the product's own folder still goes";
      }
      fs::remove(info);
    }
  }
}

TEST_F(UninstallRunTest, CommandLineFailures) {
  // An empty command line fails with an error box.
  EXPECT_EQ(run(""), kExitFailed);
  ASSERT_EQ(boxes_.texts().size(), 1u);
  EXPECT_EQ(boxes_.texts()[0], "This program cannot be run on its own!");
  EXPECT_EQ(boxes_.shown[0].icon, MessageIcon::kError);

  boxes_.shown.clear();
  // A leading blank stays part of the path, so the file is not found, and the quoted name in the
  // message keeps the blank.
  EXPECT_EQ(run(" " + infoPath_), kExitFailed) << "blanks belong to the path";
  EXPECT_EQ(boxes_.texts(),
            std::vector<std::string>{"Unable to open the file ' " + infoPath_ + "'."});

  boxes_.shown.clear();
  // Declares two listed files but gives one: the run fails, shows no box, and keeps the file.
  writeInfo("Product\n\n2\n/a\n");
  EXPECT_EQ(run(infoPath_), kExitFailed);
  EXPECT_TRUE(boxes_.shown.empty()) << "a file cut short fails silently";
  EXPECT_TRUE(fs::exists(infoPath_));
}

}  // namespace
}  // namespace trv::uninstall

namespace trv::uninstall {
namespace {

// Builds a tree deeper than a full path can name, by creating each level relative to an open
// handle on the one above, and checks that removal fails rather than working on a shortened path.
TEST(FolderRemoval, APathTooLongIsNeverCutToAnother) {
  const std::string sandbox =
      (fs::temp_directory_path() / ("trv_longpath_" + std::to_string(::getpid()))).string();
  fs::remove_all(sandbox);
  const char* savedHome = std::getenv("HOME");
  const std::optional<std::string> keepHome =
      savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
  ::setenv("HOME", (sandbox + "/home").c_str(), 1);
  const std::string top = sandbox + "/home/Product";
  fs::create_directories(top);
  // Deeper than the system's path limit, built relative to each open folder.
  const std::string part(200, 'd');
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  // 22 levels of 200 characters plus separators come to over 4,400 characters, beyond Linux's
  // usual PATH_MAX of 4096; the loop stops early if a level cannot be opened, which the ASSERT
  // below catches.
  for (int depth = 0; depth < 22 && fd >= 0; ++depth) {
    ASSERT_EQ(::mkdirat(fd, part.c_str(), 0755), 0);
    const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  ASSERT_GE(fd, 0);
  ::close(::openat(fd, "file", O_CREAT | O_WRONLY, 0644));
  ::close(fd);

  // Fails and leaves the top folder in place.
  EXPECT_FALSE(FolderRemover().removeFolder(top, "Product"));
  EXPECT_TRUE(fs::exists(top));
  // A folder that does not exist also gives false.
  EXPECT_FALSE(FolderRemover().removeFolder(top + "/missing", "Product"));
  fs::create_directories(sandbox + "/home/Product Two/sub");
  // "Product Two" is accepted for the product "Product" and, at normal depth, is removed together
  // with its subfolder.
  EXPECT_TRUE(FolderRemover().removeFolder(sandbox + "/home/Product Two", "Product"))
      << "a folder of the product's own that is not too deep goes";
  // The whole sandbox is cleared, then HOME is restored or unset as it was before.
  EXPECT_EQ(std::system(("rm -rf '" + sandbox + "'").c_str()), 0);
  if (keepHome)
    ::setenv("HOME", keepHome->c_str(), 1);
  else
    ::unsetenv("HOME");
}

}  // namespace
}  // namespace trv::uninstall
