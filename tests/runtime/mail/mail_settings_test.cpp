/*
 * Checks loadMailSettings, which reads a "key = value" settings file from a folder and reports
 * Loaded, Missing or Malformed with a problem text. It also checks ensureMailSettings and
 * writeMailSettings, which write that file and return an empty string on success. Relative paths
 * in the file resolve against the folder holding it, and the file and any folders the writer makes
 * end with owner-only modes under any umask.
 */
#include "runtime/mail/mail_settings.h"

#include <gtest/gtest.h>

#include "tests/runtime/mail/mail_test_support.h"
#include "tests/support/file_modes.h"

namespace trv::mail {
namespace {

using testing::TempDir;
using testing::writeText;

TEST(MailSettings, ReadsKeysAndResolvesRelativePaths) {
  TempDir dir;
  // A line starting with "#" is skipped. No address book is named, so it defaults to the settings
  // folder joined with kDefaultAddressBookName, and an unset temporary folder stays empty.
  writeText(dir.path() / kMailSettingsFileName,
            "# this workstation\n"
            "maildir = Mail\n"
            "sendmail = /usr/sbin/sendmail\n"
            "from-name = Help Desk\n"
            "from-address = helpdesk@example.org\n");
  const SettingsLoad load = loadMailSettings(dir.path());
  ASSERT_EQ(load.status, SettingsStatus::Loaded) << load.problem;
  EXPECT_EQ(load.settings.maildir, dir.path() / "Mail");
  EXPECT_EQ(load.settings.sendmailCommand, "/usr/sbin/sendmail");
  EXPECT_EQ(load.settings.fromName, "Help Desk");
  EXPECT_EQ(load.settings.addressBook, dir.path() / kDefaultAddressBookName);
  EXPECT_TRUE(load.settings.tempFolder.empty());
}

TEST(MailSettings, MissingAndUnusableFilesAreToldApart) {
  TempDir dir;
  EXPECT_EQ(loadMailSettings(dir.path()).status, SettingsStatus::Missing);

  struct Case {
    const char* text;
    const char* problem;
  };
  // Line numbers in the problem count from 1 over every line of the file. The check is a substring
  // search, so the problem may carry more context, and each case overwrites the same file.
  const Case cases[] = {
      {"maildir = M\nfrom-address = a@b.c\nsendmial = x\n", "line 3: unknown key \"sendmial\""},
      {"maildir = M\nfrom-address = helpdesk\n", "line 2: \"helpdesk\" is not a mail address"},
      {"maildir = M\njust words\n", "line 2: expected \"key = value\""},
      {"from-address = a@b.c\n", "no \"maildir\" is set"},
      {"maildir = M\n", "no \"from-address\" is set"},
  };
  for (const Case& c : cases) {
    writeText(dir.path() / kMailSettingsFileName, c.text);
    const SettingsLoad load = loadMailSettings(dir.path());
    EXPECT_EQ(load.status, SettingsStatus::Malformed) << c.text;
    EXPECT_NE(load.problem.find(c.problem), std::string::npos) << load.problem;
  }
}

TEST(MailSettings, DefaultIsWrittenOnceAndReadsBack) {
  TempDir config, data;
  // With no file yet, a default is written whose maildir lies under the data folder and which sets
  // no sendmail command.
  ASSERT_EQ(ensureMailSettings(config.path(), data.path()), "");
  const SettingsLoad first = loadMailSettings(config.path());
  ASSERT_EQ(first.status, SettingsStatus::Loaded) << first.problem;
  EXPECT_EQ(first.settings.maildir, data.path() / "Mail");
  EXPECT_TRUE(first.settings.sendmailCommand.empty());

  MailSettings changed = first.settings;
  changed.fromAddress = "desk@example.org";
  ASSERT_EQ(writeMailSettings(config.path(), changed), "");
  // The second call finds the file and leaves the changed from-address in place.
  ASSERT_EQ(ensureMailSettings(config.path(), data.path()), "");  // keeps what is there
  EXPECT_EQ(loadMailSettings(config.path()).settings.fromAddress, "desk@example.org");
}

// The settings name the sendmail command: the file and the (profile) folder it makes are the
// owner's alone whatever the umask; a file an earlier version left readable is tightened when it
// is written again.
TEST(MailSettings, TheFileAndTheFoldersItMakesAreTheOwnersAlone) {
  using trv::testing::modeOf;
  // Under a loose and a strict umask alike, the modes checked below must come out the same.
  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    TempDir config;
    trv::testing::ScopedUmask scoped(mask);
    const std::filesystem::path profile = config.path() / "profiles" / "Support";
    // Neither the profile folder nor its parent exists yet. Writing creates both with mode 0700
    // and the settings file with 0600.
    ASSERT_EQ(writeMailSettings(profile, defaultMailSettings(config.path())), "");
    EXPECT_EQ(modeOf(profile / kMailSettingsFileName), 0600);
    EXPECT_EQ(modeOf(profile), 0700);
    EXPECT_EQ(modeOf(profile.parent_path()), 0700);
    // Loosening the file to 0644 and writing again must bring it back to 0600.
    std::filesystem::permissions(profile / kMailSettingsFileName, std::filesystem::perms(0644));
    ASSERT_EQ(writeMailSettings(profile, defaultMailSettings(config.path())), "");
    EXPECT_EQ(modeOf(profile / kMailSettingsFileName), 0600);
    // After the rewrite the profile folder holds only the settings file, so no temporary or backup
    // file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(profile),
                            std::filesystem::directory_iterator()),
              1);
  }
}

}  // namespace
}  // namespace trv::mail
