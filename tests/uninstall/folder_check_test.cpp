// Which folders and files the uninstaller may remove. Only the checks are asked here: nothing is
// removed, and the paths judged mostly do not exist, so a wrong answer cannot cost a real file.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "uninstall/folder_removal.h"
#include "uninstall/product_places.h"

namespace trv::uninstall {
namespace {

namespace fs = std::filesystem;

// Builds one user's folders with a home, a desktop folder, other people's homes, a registry file,
// mounts and package-owned paths, so the checks below can be asked without touching the real
// machine.
UserFolders alice() {
  UserFolders u;
  u.home = "/home/alice";
  u.desktopFolders = {"/home/alice/Stuff/Docs"};
  // "/" is listed among other homes, and the cases below expect "/" itself to be refused.
  u.otherHomes = {"/home/bob", "/srv/people/carol", "/root", "/"};
  u.registryFile = "/home/alice/.local/share/trv/registry";
  // "/" is a mount here, yet "/opt/product" is accepted below, so a mount only shields itself and
  // the folders that hold it, not everything beneath it. "/usr/local/bin/bound-tool" is a file,
  // which may be a mount point too.
  u.mountPoints = {"/",
                   "/mnt/data",
                   "/media/usb",
                   "/home/alice/Drive",
                   "/opt/bound/data",
                   "/usr/local/bin/bound-tool"};
  // From "/opt/google/chrome/chrome" the cases below refuse "/opt/google" and "/opt/google/chrome"
  // as holders of a packaged file, yet accept the sibling "/opt/google/earth".
  u.packagePaths = {"/usr/local/share/ca-certificates", "/opt/google/chrome/chrome",
                    "/usr/local/bin/packaged-tool"};
  return u;
}

// Both members point at string literals, so the case tables can be plain arrays with no storage to
// manage.
struct FolderCase {
  const char* folder;
  const char* product;
};

TEST(FolderCheck, RefusesWhatIsNotAProductsOwnFolder) {
  // A hostile information file names its product after the folder it wants gone: the product's
  // name is given to each case.
  const FolderCase refused[] = {
      {"/", "x"},
      {"/opt", "opt"},
      {"/home", "home"},
      {"/tmp", "tmp"},
      {"/usr/local", "local"},
      {"/var/opt", "opt"},
      {"/tmp/product", "product"},
      {"/data/product", "product"},
      // the system's own trees
      {"/etc/ssl/certs", "certs"},
      {"/etc/systemd/system", "system"},
      {"/usr/share/doc", "doc"},
      {"/usr/lib/x86_64-linux-gnu", "x86"},
      {"/usr/bin/x", "x"},
      {"/var/lib/dpkg", "dpkg"},
      {"/var/tmp/x", "x"},
      {"/boot/grub", "grub"},
      {"/lib/modules", "modules"},
      {"/lib64/x", "x"},
      {"/bin/x", "x"},
      {"/proc/1", "1"},
      {"/sys/kernel", "kernel"},
      {"/dev/shm", "shm"},
      {"/run/user/1000", "1000"},
      {"/snap/core", "core"},
      // /usr/local's own folders and what other programs keep in them
      {"/usr/local/bin", "bin"},
      {"/usr/local/share", "share"},
      {"/usr/local/lib", "lib"},
      {"/usr/local/etc", "etc"},
      {"/usr/local/etc/ssl", "ssl"},
      {"/usr/local/share/ca-certificates", "ca-certificates"},
      // whole drives and folders bound in from elsewhere, and what holds them
      {"/mnt/data", "data"},
      {"/media/usb", "usb"},
      {"/home/alice/Drive", "Drive"},
      {"/opt/bound", "bound"},
      {"/opt/bound/data", "data"},
      // what a package owns, or holds what it owns
      {"/opt/google", "google"},
      {"/opt/google/chrome", "chrome"},
      // other people's homes, whether the user database knows them or not
      {"/root", "root"},
      {"/root/.ssh", "ssh"},
      {"/root/app", "app"},
      {"/home/bob", "bob"},
      {"/home/bob/app", "app"},
      {"/home/dave/app", "app"},
      {"/srv/people", "people"},
      {"/srv/people/carol", "people"},
      {"/srv/people/carol/app", "people"},
      // the user's own home, what holds it, its desktop and secret folders
      {"/home/alice", "alice"},
      {"/home/alice/", "alice"},
      {"/home/alice/.ssh", "ssh"},
      {"/home/alice/.ssh/keys", "ssh"},
      {"/home/alice/.gnupg/private", "gnupg"},
      {"/home/alice/.aws", "aws"},
      {"/home/alice/.kube", "kube"},
      {"/home/alice/.docker", "docker"},
      {"/home/alice/.password-store", "password"},
      {"/home/alice/.local/share/keyrings", "keyrings"},
      {"/home/alice/.config", "config"},
      {"/home/alice/.local", "local"},
      {"/home/alice/.local/share", "share"},
      {"/home/alice/.cache", "cache"},
      {"/home/alice/Documents", "Documents"},
      {"/home/alice/Stuff/Docs", "Docs"},
      {"/home/alice/Stuff", "Stuff"},
      // the folder that holds the registry's file
      {"/home/alice/.local/share/trv", "trv"},
      // folders not named after the product
      {"/home/alice/Apps", "Product"},
      {"/srv/www", "Product"},
      {"/usr/local/other", "Product"},
      {"/usr/local/share/fonts", "Product"},
      {"/home/alice/Apps/Product", ""},
      // names that merely hold the product's name, or a short one at a word's start
      {"/home/alice/Projects/thesis", "o"},
      {"/home/alice/Projects/thesis", "is"},
      {"/home/alice/Projects", "Pro"},
      {"/home/alice/metadata", "data"},
      {"/home/alice/vorn-trovanel", "Vorn Trovanel 1.2"},
      {"/srv/photos", "o"},
      {"/usr/local/share/fonts", "on"}};
  // Streaming folder and product names into the failure message shows which row failed, since one
  // loop checks every row.
  for (const auto& c : refused)
    EXPECT_EQ(checkRemovableFolder(c.folder, c.product, alice()), FolderCheck::kProtected)
        << c.folder << " for " << c.product;

  // A path with ".." is answered kNotAbsolute rather than kProtected: the check asks for a plain
  // absolute path first, before it looks at where the path leads.
  EXPECT_EQ(checkRemovableFolder("/opt/product/../../etc", "etc", alice()),
            FolderCheck::kNotAbsolute);
  // A "." component is refused the same way, though it would lead to the same place.
  EXPECT_EQ(checkRemovableFolder("/opt/./product", "product", alice()), FolderCheck::kNotAbsolute);
  EXPECT_EQ(checkRemovableFolder("opt/product", "product", alice()), FolderCheck::kNotAbsolute);
  // One 5000-character component makes the whole path too long, which gets its own answer,
  // kTooLong.
  EXPECT_EQ(checkRemovableFolder("/opt/" + std::string(5000, 'x'), "x", alice()),
            FolderCheck::kTooLong);
}

TEST(FolderCheck, AcceptsAnInstallationFolder) {
  // "/opt/vendor" and "/opt/vorn/anything" pass for "Product" without being named after it, while
  // "/srv/www" and "/home/alice/Apps" are refused above for the same product. So these cases
  // expect the naming rule not to apply to folders under /opt.
  const FolderCase accepted[] = {{"/opt/product", "Product"},
                                 {"/opt/vendor", "Product"},
                                 {"/opt/vendor/product", "Product"},
                                 {"/opt/vorn/anything", "Product"},
                                 {"/var/opt/product", "Product"},
                                 {"/usr/local/product", "Product"},
                                 {"/usr/local/share/product", "Product"},
                                 {"/usr/local/lib/product/plugins", "Product"},
                                 {"/srv/product", "Product"},
                                 {"/home/alice/.local/share/product", "Product"},
                                 {"/home/alice/.config/product", "Product"},
                                 {"/home/alice/Apps/Product", "Product"},
                                 {"/home/alice/Apps/Product/sub", "Product"},
                                 {"/home/alice/Stuff/Docs/product", "Product"},
                                 {"/home/alice/Drive/Product", "Product"},
                                 {"/home/alice/Vorn Trovanel 1.2", "Vorn Trovanel 1.2"},
                                 {"/home/alice/vorn-trovanel", "Vorn Trovanel"},
                                 {"/home/alice/Apps/o", "o"},
                                 {"/home/alice/Apps/Vornsoft", "Vorn"},
                                 {"/opt/google/earth", "Earth"}};
  // Every row must come back kOk with alice's folders, including "/home/alice/Drive/Product",
  // which lies beneath a mount point without being one.
  for (const auto& c : accepted)
    EXPECT_EQ(checkRemovableFolder(c.folder, c.product, alice()), FolderCheck::kOk)
        << c.folder << " for " << c.product;

  // A home of "/" makes nothing the user's own.
  UserFolders rootless;
  // With a home of "/", folders that would otherwise count as the user's own are refused:
  // "/data/product" is protected even though it is named after the product.
  rootless.home = "/";
  EXPECT_EQ(checkRemovableFolder("/etc/product", "product", rootless), FolderCheck::kProtected);
  EXPECT_EQ(checkRemovableFolder("/data/product", "product", rootless), FolderCheck::kProtected);

  // Root's own home is no other person's.
  UserFolders root;
  // For root, "/root" is the home rather than another person's, so a product folder under its
  // ".local/share" is allowed; the home itself and its ".ssh" are still refused.
  root.home = "/root";
  EXPECT_EQ(checkRemovableFolder("/root/.local/share/product", "product", root), FolderCheck::kOk);
  EXPECT_EQ(checkRemovableFolder("/root/.ssh", "ssh", root), FolderCheck::kProtected);
  EXPECT_EQ(checkRemovableFolder("/root", "root", root), FolderCheck::kProtected);
}

// The cases pin down the naming rule: case and separators are ignored ("VornTrovanel12" names
// "Vorn Trovanel 1.2"), and the product may be a whole word or the start of a name ("database" for
// "data", "Vornsoft" for "Vorn"). It may not fall mid-word ("metadata"), be three letters or fewer
// at a word's start ("Pro" in "Projects"), or leave out any of its words.
TEST(FolderCheck, ANameNamesTheProduct) {
  struct Case {
    const char* name;
    const char* product;
    bool names;
  };
  // "Projects" names "Proj" but not "Pro": a four-letter product may begin a word, while a
  // three-letter one must stand whole.
  const Case cases[] = {{"Product", "Product", true},
                        {"product", "PRODUCT", true},
                        {"Product Folder", "Product", true},
                        {"Vorn Trovanel 1.2", "Vorn Trovanel 1.2", true},
                        {"vorn-trovanel", "Vorn Trovanel", true},
                        {"VornTrovanel12", "Vorn Trovanel 1.2", true},
                        {"acme.vorn", "Vorn", true},
                        {"Vornsoft", "Vorn", true},
                        {"o", "o", true},
                        {"O-Data", "o", true},
                        {"his thesis", "thesis", true},
                        {"database", "data", true},
                        {"Projects", "Proj", true},
                        // not a whole word, or a name too short to begin one
                        {"thesis", "o", false},
                        {"Projects", "o", false},
                        {"Projects", "Pro", false},
                        {"metadata", "data", false},
                        {"MyProduct", "Product", false},
                        {"vorn-trovanel", "Vorn Trovanel 1.2", false},
                        {"vor", "Vorn Trovanel", false},
                        {"Apps", "Product", false},
                        {"Product", "", false},
                        {"...", "...", false},
                        {"trovanel", "Vorn Trovanel", false}};
  // An empty product and one made only of dots both name nothing, which keeps an empty or
  // punctuation-only product from matching every folder.
  for (const auto& c : cases)
    EXPECT_EQ(namesProduct(c.name, c.product), c.names) << c.name << " for " << c.product;
}

// Asks whether one file from the installation's list may be deleted, given the installation
// folder, the product name and alice's folders.
TEST(ListedFileCheck, OnlyTheProductsOwnPlaces) {
  // The installation folder sits in a user folder and is named after the product, which the folder
  // check above accepts.
  const std::string install = "/home/alice/Apps/Product";
  struct Case {
    const char* path;
    bool may;
  };
  // Outside the installation folder, a file is allowed only in a product's shared places and only
  // if named after it: ".local/bin/product" passes but ".local/bin/myproduct" does not.
  // "/opt/vendor/lib/libshared.so" passes with no product name, matching the folder rule for /opt.
  const Case cases[] = {// in the installation folder
                        {"/home/alice/Apps/Product/prog.bin", true},
                        {"/home/alice/Apps/Product/sub/deep/file", true},
                        // outside it, where a product's shared file may stand
                        {"/usr/local/bin/product-tool", true},
                        {"/usr/local/lib/product-shared.so", true},
                        {"/home/alice/.local/bin/product", true},
                        {"/home/alice/.local/lib/Product.so", true},
                        {"/home/alice/.local/share/product/cache", true},
                        {"/home/alice/.config/product/settings", true},
                        {"/opt/vendor/lib/libshared.so", true},
                        // other programs' commands and libraries in the shared places
                        {"/usr/local/bin/other-tool", false},
                        {"/usr/local/lib/libshared.so", false},
                        {"/home/alice/.local/bin/backup", false},
                        {"/home/alice/.local/bin/myproduct", false},
                        {"/home/alice/.local/lib/libshared.so", false},
                        // the user's visible folders, however they are called
                        {"/home/alice/Projects/product/notes.txt", false},
                        {"/home/alice/Apps/Other/Product/x", false},
                        {"/home/alice/Stuff/Docs/product/letter.txt", false},
                        // the user's files and secrets
                        {"/home/alice/.bashrc", false},
                        {"/home/alice/.profile", false},
                        {"/home/alice/.ssh/id_rsa", false},
                        {"/home/alice/.ssh/product/key", false},
                        {"/home/alice/.gnupg/secring.gpg", false},
                        {"/home/alice/.aws/credentials", false},
                        {"/home/alice/.kube/config", false},
                        {"/home/alice/.docker/config.json", false},
                        {"/home/alice/.password-store/bank.gpg", false},
                        {"/home/alice/.local/share/keyrings/login.keyring", false},
                        {"/home/alice/.config/autostart.desktop", false},
                        {"/home/alice/Documents/letter.txt", false},
                        {"/home/alice/.local/share/trv/registry", false},
                        // the system's trees, others' homes, other programs' folders
                        {"/etc/ssl/certs/x.pem", false},
                        {"/etc/passwd", false},
                        {"/usr/lib/libc.so.6", false},
                        {"/usr/local/etc/ssl/x.pem", false},
                        {"/usr/local/share/ca-certificates/x.crt", false},
                        {"/usr/local/bin/packaged-tool", false},
                        {"/opt/google/chrome/chrome", false},
                        {"/home/bob/.bashrc", false},
                        {"/root/.ssh/authorized_keys", false},
                        {"/tmp/x", false},
                        // on or under a mount
                        {"/mnt/data/file", false},
                        {"/media/usb/file", false},
                        {"/home/alice/Drive/file", false},
                        {"/usr/local/bin/bound-tool", false},
                        // paths that are not plainly what they say
                        {"/home/alice/Apps/Product/../../.bashrc", false},
                        {"/home/alice/Apps/Product/./prog.bin", false},
                        {"/home/alice/Apps/Product/sub/", false},
                        {"Apps/Product/prog.bin", false},
                        {"", false}};
  // Every call gets the same installation folder and product, so each row's answer depends only on
  // the file's own path.
  for (const auto& c : cases)
    EXPECT_EQ(mayDeleteListedFile(c.path, install, "Product", alice()), c.may) << c.path;

  // An installation folder that is refused allows nothing in it.
  EXPECT_FALSE(mayDeleteListedFile("/home/alice/.ssh/x", "/home/alice/.ssh", "ssh", alice()));
  // "/opt/bound" holds the mount "/opt/bound/data", so it is refused as an installation folder,
  // and then even a file inside it is refused.
  EXPECT_FALSE(mayDeleteListedFile("/opt/bound/data/x", "/opt/bound", "bound", alice()));
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // The earlier value is saved before it is overwritten, so the destructor can put the environment
  // back as it was.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  // Puts back the saved value, or removes the variable if it was unset, so later tests see an
  // unchanged environment.
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass string
  // literals.
  const char* name_;
  // An empty optional means the variable was unset, which differs from it having been set to an
  // empty string.
  std::optional<std::string> old_;
};

// Calls the overloads without a UserFolders argument, which take the home from HOME and the
// registry file from TRV_REGISTRY_FILE.
TEST(FolderCheck, TakesTheUsersFoldersFromTheEnvironment) {
  // The process id in the name keeps concurrent runs from sharing, or deleting, each other's tree.
  const fs::path top =
      fs::temp_directory_path() / ("trv_foldercheck_" + std::to_string(::getpid()));
  // Clears anything left by an earlier run with the same id, so create_symlink does not fail on an
  // existing link.
  fs::remove_all(top);
  fs::create_directories(top / "home" / ".local" / "share" / "trv");
  // The test expects "home-link/.local" to be refused like the home it leads to, so a symlink
  // cannot carry a protected folder past the check.
  fs::create_symlink(top / "home", top / "home-link");
  // Both variables stay set until the end of the test, when the ScopedEnv objects restore them in
  // reverse order.
  const ScopedEnv home("HOME", (top / "home").string());
  const ScopedEnv registry("TRV_REGISTRY_FILE",
                           (top / "home" / ".local" / "share" / "trv" / "registry").string());

  // Each folder is judged with its own last component as the product name, as a hostile
  // information file would give it. The registry's folder, the home, the home's ".local/share" and
  // the system's trees must all be refused.
  for (const fs::path& folder :
       {top / "home", top / "home" / ".local" / "share", top / "home-link" / ".local",
        top / "home" / ".local" / "share" / "trv", top / "product", fs::path("/etc/ssl/certs"),
        fs::path("/usr/share/doc"), fs::path("/var/lib/dpkg"), fs::path("/root/.ssh")})
    EXPECT_EQ(checkRemovableFolder(folder.string(), folder.filename().string()),
              FolderCheck::kProtected)
        << folder;
  // Folders under the new home, and in the shared install places, named after the product are
  // accepted.
  for (const fs::path& folder :
       {top / "home" / ".local" / "share" / "product", top / "home" / "Apps" / "product",
        fs::path("/usr/local/product"), fs::path("/opt/product")})
    EXPECT_EQ(checkRemovableFolder(folder.string(), "product"), FolderCheck::kOk) << folder;
  // Removes the temporary home and the symlink; remove_all deletes the link rather than following
  // it.
  fs::remove_all(top);
}

// Runs `body` in a child with a mount namespace of its own, so that the test can mount without
// touching the machine's mounts. The child's exit code: 0 passed, 77 no namespace to be had.
int inPrivateMountNamespace(const std::function<int()>& body) {
  // The test process forks so that the namespace change stays in the child, while the parent goes
  // on with its normal view of mounts.
  const pid_t child = ::fork();
  if (child == 0) {
    // Read before unshare: once in a new user namespace with no mapping yet, these calls return
    // the overflow id, not the caller's id.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    // A bare mount namespace works only with the right to administer the system. Without it, a
    // user namespace is made along with it, which grants that right inside.
    if (::unshare(CLONE_NEWNS) != 0) {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
      // The kernel refuses an unprivileged write to gid_map unless setgroups has first been denied
      // for the process.
      std::ofstream("/proc/self/setgroups") << "deny";
      // Maps id 0 inside to the caller's one id outside, so the child acts as root in its
      // namespace while its files stay owned by the user.
      std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    // Marks every mount private, recursively, so the tmpfs and bind mounts made later do not
    // spread to the machine's namespace through shared mounts.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
    ::_exit(body());
  }
  int status = 0;
  // Gives -1 when fork fails, when waiting fails, or when the child dies by a signal instead of
  // exiting.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Needs real mounts, because here the checks learn of mounts from the system rather than from a
// UserFolders table.
TEST(FolderCheck, MountPointsAreNeverAProductsOwn) {
  const fs::path top = fs::temp_directory_path() / ("trv_mounts_" + std::to_string(::getpid()));
  fs::remove_all(top);
  const fs::path home = top / "home", product = home / "Apps" / "Product";
  // "data" is made inside the installation folder so that a tmpfs can be mounted on it, putting a
  // mount point inside the product's own folder.
  fs::create_directories(product / "data");
  // This folder is hidden once a tmpfs is mounted on Drive, which is why the child makes it again
  // after mounting.
  fs::create_directories(home / "Drive" / "Product");
  fs::create_directories(home / ".local" / "bin");
  // The file needs content so that there is a file to bind another one over.
  std::ofstream(home / ".local" / "bin" / "tool") << "x";
  const ScopedEnv homeEnv("HOME", home.string());
  const ScopedEnv registry("TRV_REGISTRY_FILE", (top / "registry").string());

  // GoogleTest assertions made in the forked child would not reach the parent's results, so the
  // lambda counts its failures and hands the outcome back as its exit code.
  const int result = inPrivateMountNamespace([&] {
    auto tmpfs = [](const fs::path& at) {
      // "trvtest" is only the source label the tmpfs shows; the 1 MB size keeps it small.
      return ::mount("trvtest", at.c_str(), "tmpfs", 0, "size=1m") == 0;
    };
    // Returning 77 when mounting fails turns a system that cannot mount into a skip rather than a
    // failure.
    if (!tmpfs(product / "data") || !tmpfs(home / "Drive")) return 77;
    std::error_code ec;
    fs::create_directories(home / "Drive" / "Product", ec);
    // A file bound over another is a mount point too.
    std::ofstream(top / "other") << "x";
    // Binding a file over "tool" makes that file itself a mount point.
    if (::mount((top / "other").c_str(), (home / ".local" / "bin" / "tool").c_str(), nullptr,
                MS_BIND, nullptr) != 0)
      return 77;
    int failures = 0;
    auto expect = [&](bool ok) { failures += ok ? 0 : 1; };
    // The product's folder is refused because it holds a mount point at "data", even though it is
    // named after the product.
    expect(checkRemovableFolder(product.string(), "Product") == FolderCheck::kProtected);
    expect(checkRemovableFolder((product / "data").string(), "Product") == FolderCheck::kProtected);
    expect(checkRemovableFolder((home / "Drive").string(), "Drive") == FolderCheck::kProtected);
    // A folder created inside the mounted Drive is not a mount point itself, so it is accepted
    // like any folder named after the product.
    expect(checkRemovableFolder((home / "Drive" / "Product").string(), "Product") ==
           FolderCheck::kOk);
    // Built inside the child, after the mounts were made, so the folders it gathers can include
    // them.
    const UserFolders users = UserFolders::ofThisUser();
    expect(!mayDeleteListedFile((home / "Drive" / "file").string(), product.string(), "Product",
                                users));
    expect(!mayDeleteListedFile((home / ".local" / "bin" / "tool").string(), product.string(),
                                "Product", users));
    // The removal refuses the folder that holds a drive, and leaves the drive's files alone.
    std::ofstream(product / "data" / "on-the-drive") << "x";
    // The remover is expected to return false for the folder that holds a drive.
    expect(!FolderRemover().removeFolder(product.string(), "Product"));
    // The file on the tmpfs must survive the refused removal.
    expect(fs::exists(product / "data" / "on-the-drive"));
    return failures == 0 ? 0 : 1;
  });
  // Runs in the parent, where the child's mounts were never visible, so only the plain directories
  // and files are removed.
  fs::remove_all(top);
  // 77 comes from a failed unshare or mount in the child, so the test is skipped rather than
  // failed. Any other code but 0 fails it, including -1 from the wait.
  if (result == 77) GTEST_SKIP() << "no private mount namespace to be had here";
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace trv::uninstall
