#pragma once
// What the installer does for a workstation on its first start, before the program body runs:
// a database folder to work in and the workstation's own mail settings. The program body never
// makes the system record itself; this is the installer's part, run by the installed entry
// point and by `trvnel-starter --workstation`.
//
// Settings a user already has are never replaced: a configured "DataBase" (usable or not: the
// program then says what is wrong with it), an existing mail settings file. Not thread-safe
// against itself; run it once, before the program's threads start.

#include <filesystem>
#include <string>

namespace trv::app {

struct [[nodiscard]] WorkstationSetup {
  bool ok = true;
  std::string message;  // what could not be prepared, naming the file or folder
};

// When the configuration file of configFolder names no database folder: a starter database in
// "DataBase" under programFolder (only when that folder holds no data files yet) and the key
// "DataBase" of section "Config" pointing at it. When configFolder holds no mail settings: a
// local Maildir under programFolder, sending through /usr/sbin/sendmail when the machine has
// it (else outgoing mail waits in the outbox), the login name at this host as the identity.
WorkstationSetup prepareWorkstation(const std::filesystem::path& configFolder,
                                    const std::filesystem::path& programFolder);

}  // namespace trv::app
