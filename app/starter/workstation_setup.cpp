/*
 * Prepares a workstation on first start. It makes the configuration folder private and the program
 * folder present, then runs a database step and a mail step. Each step returns early, leaving
 * things as they are, when the user already has that setting. Both steps always run, and the first
 * failure found is the one reported.
 */
#include "app/starter/workstation_setup.h"

#include <unistd.h>

#include <system_error>

#include "core/data/database_tool.h"
#include "runtime/ini/profile_file.h"
#include "runtime/mail/mail_settings.h"
#include "runtime/platform/private_folder.h"

namespace trv::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConfigFileName = "trvnel12.ini";
constexpr const char* kSendmail = "/usr/sbin/sendmail";

WorkstationSetup prepareDatabase(const fs::path& configFolder, const fs::path& programFolder) {
  ini::ProfileFile config(configFolder / kConfigFileName);
  // A key that is present but empty counts as unset, so a starter database is then made and
  // written in.
  if (auto configured = config.read("Config", "DataBase"); configured && !configured->empty())
    return {};
  const fs::path folder = programFolder / "DataBase";
  // A DataBase folder that already holds data files is reused as it is. The key is written only
  // once the folder holds a database.
  if (!core::holdsDataFiles(folder.string())) {
    const core::ToolResult made = core::createStarterDatabase(folder.string());
    if (!made.ok) return {false, made.message};
  }
  if (!config.write("Config", "DataBase", folder.string()))
    return {false, "cannot write " + config.path().string()};
  return {};
}

WorkstationSetup prepareMail(const fs::path& configFolder, const fs::path& programFolder) {
  std::error_code ec;
  // symlink_status counts a link, even a dangling one, as an existing settings file, so it is
  // never replaced.
  if (fs::exists(fs::symlink_status(configFolder / mail::kMailSettingsFileName, ec))) return {};
  mail::MailSettings settings = mail::defaultMailSettings(programFolder);
  // X_OK asks whether sendmail is executable. Without it, the command from defaultMailSettings
  // stays.
  if (::access(kSendmail, X_OK) == 0) settings.sendmailCommand = kSendmail;
  if (std::string problem = mail::writeMailSettings(configFolder, settings); !problem.empty())
    return {false, problem};
  return {};
}

}  // namespace

WorkstationSetup prepareWorkstation(const fs::path& configFolder, const fs::path& programFolder) {
  // The configuration folder holds the mail profile's passwords: the user's alone.
  if (std::string problem; !platform::makePrivateFolders(configFolder, &problem))
    return {false,
            "cannot make the configuration folder " + configFolder.string() + ": " + problem};
  std::error_code ec;
  fs::create_directories(programFolder, ec);
  if (ec) return {false, "cannot make the program folder " + programFolder.string()};
  // The mail step runs even when the database step failed. Its message is returned only when the
  // database step succeeded.
  WorkstationSetup database = prepareDatabase(configFolder, programFolder);
  WorkstationSetup mail = prepareMail(configFolder, programFolder);
  if (!database.ok) return database;
  return mail;
}

}  // namespace trv::app
