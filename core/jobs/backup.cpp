/*
 * Copies the data files into a backup folder. Every source is first found, or created when its
 * declaration allows, before any copy is made. The copies are then written through a
 * store::NewFileSet, which store::copyFiles fills and replace() puts in place, in that order. Each
 * failure is returned as a BackupResult with the store's code and a text saying what failed.
 */
#include "core/jobs/backup.h"

#include <system_error>
#include <utility>
#include <vector>

#include "runtime/platform/folders.h"
#include "runtime/store/connection.h"
#include "runtime/store/file_set.h"

namespace trv::core::jobs {
namespace fs = std::filesystem;

namespace {

BackupResult failure(store::Code code, std::string detail) {
  return {false, code, std::move(detail)};
}

// The source file of `file`, created empty when it has never been used and may be created.
BackupResult sourceOf(const fs::path& databaseFolder, DataFile file, fs::path* source) {
  // The file is looked for in any letter case. A file created here takes the name exactly as
  // declared.
  if (auto found = platform::findIgnoringCase(databaseFolder, fileName(file))) {
    *source = *found;
    return {true, store::Ok, {}};
  }
  const store::FileDecl& decl = declaration(file);
  const std::string path = (databaseFolder / fileName(file)).string();
  if (!decl.createWhenMissing)
    return failure(store::FileNotFound,
                   path + ": " + std::string(store::codeText(store::FileNotFound)));
  store::Connection connection;
  store::FileId id = 0;
  // The file is opened in shared mode only to create it, then closed at once.
  if (store::Code c = connection.open(decl, path, store::OpenMode::Shared, &id); c != store::Ok)
    return failure(c, path + ": " + store::lastError().driverText);
  connection.close(id);
  *source = path;
  return {true, store::Ok, {}};
}

}  // namespace

fs::path backupFolderOf(std::string_view setPath, const fs::path& databaseFolder,
                        const fs::path& programFolder) {
  if (setPath.empty()) return programFolder / kDefaultBackupFolder;
  const fs::path set{std::string(setPath)};
  // For example, "BU" with a database folder of /data gives /data/BU, while an absolute set path
  // is kept as it is.
  return set.is_absolute() ? set : databaseFolder / set;
}

BackupResult backUpDataFiles(const fs::path& databaseFolder, const fs::path& folder,
                             const std::function<bool()>& betweenSteps, MissingFolder missing) {
  std::error_code ec;
  // symlink_status counts a link at `folder` as existing, so no directory is made in its place.
  if (missing == MissingFolder::Create && !fs::exists(fs::symlink_status(folder, ec))) {
    fs::create_directories(folder, ec);
    if (ec) return failure(store::PathNotFound, folder.string() + ": " + ec.message());
  }
  // Replacing the live files would cut every station off from its data.
  if (fs::equivalent(folder, databaseFolder, ec))
    return failure(store::FileSystemError, folder.string() + ": the database folder itself");

  // All sources are resolved before the backup folder is touched, so a missing file fails the
  // backup with nothing changed.
  std::vector<fs::path> sources;
  std::vector<std::string> names;
  for (DataFile file : kBackupFiles) {
    fs::path source;
    if (BackupResult r = sourceOf(databaseFolder, file, &source); !r.ok) return r;
    sources.push_back(source);
    names.emplace_back(fileName(file));
  }
  const auto failed = [](store::Code c) {
    const store::Error& e = store::lastError();
    // The driver's text follows the code's text only when there is one.
    return failure(
        c, std::string(store::codeText(c)) + (e.driverText.empty() ? "" : ": ") + e.driverText);
  };
  store::NewFileSet set;
  if (store::Code c = set.begin(folder.string(), names, betweenSteps); c != store::Ok)
    return failed(c);
  std::vector<std::pair<std::string, std::string>> copies;
  for (std::size_t i = 0; i < names.size(); ++i)
    copies.emplace_back(sources[i].string(), set.pathOf(names[i]));
  if (store::Code c = store::copyFiles(copies, betweenSteps); c != store::Ok) return failed(c);
  if (store::Code c = set.replace(betweenSteps); c != store::Ok) return failed(c);
  return {true, store::Ok, {}};
}

}  // namespace trv::core::jobs
