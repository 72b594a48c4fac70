#pragma once
// The backup of the data files: the eight files of the database folder copied into the backup
// folder, all from one consistent read of the database.
//
// Each copy is made from a file's bytes read under its read lock (never while another station
// writes it). The eight copies are written into a folder of their own, which takes the backup
// folder's place in one step once all eight are complete (store::NewFileSet): at every instant
// the backup folder holds one whole set, the last or the new, and a failed or killed backup
// leaves the last good one as it was.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/data/files.h"
#include "runtime/store/error.h"

namespace trv::core::jobs {

// The files a backup copies, in this order.
inline constexpr std::array<DataFile, 8> kBackupFiles = {
    DataFile::Sercase, DataFile::Client, DataFile::Ide,     DataFile::Sla,
    DataFile::Sys,     DataFile::Log,    DataFile::Archive, DataFile::Problem};

// The folder under the program folder that takes the backup when none is set.
inline constexpr std::string_view kDefaultBackupFolder = "DatabaseBU";

// The backup folder: the system record's path when it is set (a relative path lies in the
// database folder), else "DatabaseBU" in the program folder.
std::filesystem::path backupFolderOf(std::string_view setPath,
                                     const std::filesystem::path& databaseFolder,
                                     const std::filesystem::path& programFolder);

// What a backup does when its folder is missing: only the default folder is made (a folder the
// administrator named and that is missing, e.g. a share that is not mounted, fails the backup).
enum class MissingFolder { Fail, Create };

struct [[nodiscard]] BackupResult {
  bool ok = false;
  store::Code code = store::Ok;  // the failure's code of the store's table
  std::string detail;            // what failed, for the person reading it
};

// Copies the eight data files of `databaseFolder` into `folder`; with MissingFolder::Create a
// missing folder is made first with its missing parents. A data file that has not been used yet
// is created empty first, as its first use would (the users file never is: a missing users file
// fails the backup). Fails, changing no copy, when the folder is missing (PathNotFound) or cannot
// be made, when it is the database folder itself, when it or a copy in it is a symbolic link,
// when its path holds "..", when a file is missing or when any copy fails, also when the files
// keep changing for a minute (no quiet moment to copy them in one state). Other stations' saves
// wait only for one short step of it; it waits its turn (holding no lock) while they write.
// `betweenSteps` is called between the copies' steps, with no file locked (see
// store::copyFiles).
BackupResult backUpDataFiles(const std::filesystem::path& databaseFolder,
                             const std::filesystem::path& folder,
                             const std::function<bool()>& betweenSteps = {},
                             MissingFolder missing = MissingFolder::Fail);

}  // namespace trv::core::jobs
