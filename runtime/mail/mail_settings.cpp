/*
 * Reads and writes the mail settings file, a "key = value" text kept in the configuration folder.
 * loadMailSettings reports Missing when no file exists, and Malformed with a line-numbered problem
 * at the first bad line. It reports Loaded only when both maildir and from-address are set, and it
 * takes relative paths from the configuration folder. writeMailSettings writes the whole file anew
 * through a ReplacementFile with mode 0600, after making the folder private. ensureMailSettings
 * writes the defaults from defaultMailSettings only when no file exists yet.
 */
#include "runtime/mail/mail_settings.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "runtime/mail/mail_address.h"
#include "runtime/platform/private_folder.h"
#include "runtime/platform/replacement_file.h"

namespace trv::mail {
namespace fs = std::filesystem;
namespace {

// Relative values are taken from the configuration folder rather than the working directory, so
// "mail" under "cfg" becomes "cfg/mail"; absolute values pass unchanged.
fs::path resolve(const fs::path& folder, std::string_view value) {
  fs::path p{std::string(value)};
  return p.is_relative() ? folder / p : p;
}

std::string lineProblem(int line, const std::string& what) {
  // The line number counts from 1 and includes blank lines and comment lines, so it matches the
  // line as seen in an editor.
  return std::string(kMailSettingsFileName) + " line " + std::to_string(line) + ": " + what;
}

}  // namespace

SettingsLoad loadMailSettings(const fs::path& configFolder) {
  SettingsLoad out;
  const fs::path file = configFolder / kMailSettingsFileName;
  std::error_code ec;
  // An error from exists also counts as Missing, because ec is never examined.
  if (!fs::exists(file, ec)) {
    out.status = SettingsStatus::Missing;
    return out;
  }
  // The file is read in binary mode, so a CR at a line end stays in raw, and trimmed then removes
  // it.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    out.status = SettingsStatus::Malformed;
    out.problem = std::string(kMailSettingsFileName) + ": cannot be read: " + std::strerror(errno);
    return out;
  }
  // The default is set before reading, so a file without "address-book" still names a book in the
  // configuration folder.
  out.settings.addressBook = configFolder / kDefaultAddressBookName;
  std::string raw;
  int lineNo = 0;
  // Records the current line number and returns a copy of out; each caller returns that copy at
  // once, so reading stops at the first problem.
  auto fail = [&](const std::string& what) {
    out.status = SettingsStatus::Malformed;
    out.problem = lineProblem(lineNo, what);
    return out;
  };
  // A key given twice keeps its last value, except that an empty address-book leaves the earlier
  // value in place.
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string_view line = trimmed(raw);
    // Only a line whose first non-blank character is "#" is a comment; a "#" after a value is part
    // of that value.
    if (line.empty() || line.front() == '#') continue;
    // The split is at the first "=", so a value may itself contain "=".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("expected \"key = value\"");
    const std::string key(trimmed(line.substr(0, eq)));
    const std::string_view value = trimmed(line.substr(eq + 1));
    if (key == "maildir") {
      // An empty value clears the setting, which then fails the maildir check after the loop.
      out.settings.maildir = value.empty() ? fs::path() : resolve(configFolder, value);
    } else if (key == "sendmail") {
      // A bare command name is found on the search path when it runs.
      const bool bare = value.find('/') == std::string_view::npos;
      // A value containing "/", such as "bin/sendmail", is resolved like any other path.
      out.settings.sendmailCommand = value.empty() ? fs::path()
                                     : bare        ? fs::path(std::string(value))
                                                   : resolve(configFolder, value);
    } else if (key == "from-name") {
      out.settings.fromName = std::string(value);
    } else if (key == "from-address") {
      // from-address must be one bare address, so the form "Ann <a@b>" is refused here.
      if (!isValidAddress(value))
        return fail("\"" + std::string(value) + "\" is not a mail address");
      out.settings.fromAddress = std::string(value);
    } else if (key == "address-book") {
      if (!value.empty()) out.settings.addressBook = resolve(configFolder, value);
    } else if (key == "temp-folder") {
      out.settings.tempFolder = value.empty() ? fs::path() : resolve(configFolder, value);
    } else {
      return fail("unknown key \"" + key + "\"");
    }
  }
  // These checks run after the last line, so keys may come in any order, and a problem reported
  // here carries the number of the last line read.
  if (out.settings.maildir.empty()) return fail("no \"maildir\" is set");
  if (out.settings.fromAddress.empty()) return fail("no \"from-address\" is set");
  out.status = SettingsStatus::Loaded;
  return out;
}

std::string writeMailSettings(const fs::path& configFolder, const MailSettings& s) {
  std::ostringstream text;
  text << "# Mail settings of this workstation.\n"
       << "maildir = " << s.maildir.string() << "\n"
       << "sendmail = " << s.sendmailCommand.string() << "\n"
       << "from-name = " << s.fromName << "\n"
       << "from-address = " << s.fromAddress << "\n";
  // address-book and temp-folder are written only when set; an unset address-book loads back as
  // the default book, and an unset temp-folder loads back as none.
  if (!s.addressBook.empty()) text << "address-book = " << s.addressBook.string() << "\n";
  if (!s.tempFolder.empty()) text << "temp-folder = " << s.tempFolder.string() << "\n";

  // The settings name the sendmail command and the mail folder: the owner's alone, as is the
  // folder (a profile's own under the configuration folder).
  std::string problem;
  // When making the folders fails, the settings file is not touched and the problem names what
  // could not be made.
  if (!platform::makePrivateFolders(configFolder, &problem)) return "cannot make " + problem;
  const fs::path target = configFolder / kMailSettingsFileName;
  std::optional<platform::ReplacementFile> file;
  platform::FileResult r =
      platform::ReplacementFile::create(target, &file, {.mode = 0600, .replaceLink = true});
  // Each step runs only when the one before succeeded, so r keeps the first failure.
  if (r.ok()) r = file->append(text.str());
  if (r.ok()) r = file->commit();
  if (!r.ok()) return "cannot write " + target.string() + ": " + r.text;
  return {};
}

MailSettings defaultMailSettings(const fs::path& dataFolder) {
  MailSettings s;
  s.maildir = dataFolder / "Mail";
  // The user name comes from getlogin, then USER, then "helpdesk"; the host name comes from
  // gethostname, else "localhost".
  std::string user = "helpdesk";
  if (const char* login = ::getlogin(); login != nullptr && *login != '\0')
    user = login;
  else if (const char* env = std::getenv("USER"); env != nullptr && *env != '\0')
    user = env;
  char host[256] = {};
  std::string hostName = "localhost";
  // The buffer is zeroed and one byte less than its size is passed, so the name stays
  // NUL-terminated even when it is cut short.
  if (::gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') hostName = host;
  s.fromName = user;
  s.fromAddress = user + "@" + hostName;
  // A user or host name that makes no valid address, for example a host name with an underscore,
  // falls back to the fixed address.
  if (!isValidAddress(s.fromAddress)) s.fromAddress = "helpdesk@localhost";
  return s;
}

std::string ensureMailSettings(const fs::path& configFolder, const fs::path& dataFolder) {
  std::error_code ec;
  // An existing file is never overwritten, even a malformed one; an empty string means success.
  if (fs::exists(configFolder / kMailSettingsFileName, ec)) return {};
  return writeMailSettings(configFolder, defaultMailSettings(dataFolder));
}

}  // namespace trv::mail
