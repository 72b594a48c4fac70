#include "runtime/store/super_journal.h"

#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/store/sqlite_util.h"

namespace trv::store::detail {
namespace {

// A commit over several files writes the names of their journals into a super-journal, names it
// at the end of each journal, writes the files, and then deletes the super-journal: that
// deletion is the commit. A journal that names a super-journal which still exists is rolled
// back; one whose super-journal is gone is taken as committed. So deleting a super-journal that
// a journal still names, or that a live commit is still writing, would commit half a
// transaction. It may go only when
//  - no live commit uses it: a committing connection holds the write (reserved) lock of every
//    file of its transaction, its main database (whose name the super-journal carries)
//    included, from before it makes the super-journal until after it has deleted it, so taking
//    those locks ourselves (without waiting) proves it, and keeps new commits off them while we
//    look; taking them also rolls back, through SQLite's own recovery, every hot journal of
//    those files;
//  - and then none of the journals it lists is left in a state SQLite would play back, so none
//    can name it.
// A super-journal that lists nothing (its commit has not written its list yet, or died before)
// names no files: it needs the write lock of every data file of the folder. Never its age:
// clocks of stations and file servers differ, and a committing process may be paused for long.

bool isSuperJournalName(const std::string& name) {
  const std::size_t at = name.rfind("-mj");
  if (at == std::string::npos || at == 0 || name.size() != at + 3 + 9) return false;
  for (std::size_t i = at + 3; i < name.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

std::vector<std::string> listedJournals(const std::string& content) {
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < content.size()) {
    std::size_t end = content.find('\0', i);
    if (end == std::string::npos) end = content.size();
    if (end > i) names.push_back(content.substr(i, end - i));
    i = end + 1;
  }
  return names;
}

std::optional<std::string> contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Whether SQLite would play the journal back: it exists and its first byte is not zero. (With
// full syncs a journal's header stays zero until its content is safely on disk, and only then
// is the data file written; a journal with a zero first byte is never rolled back.)
bool playable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char first = 0;
  return in && in.get(first) && first != 0;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool endsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  if (name.size() <= suffix.size()) return false;
  name.remove_prefix(name.size() - suffix.size());
  return std::equal(name.begin(), name.end(), suffix.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

// The data files of `folder` (regular files named *.kvx, links to them included).
std::vector<std::string> dataFilesIn(const std::string& folder) {
  std::vector<std::string> files;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return files;
  while (const dirent* e = ::readdir(dir)) {
    if (!endsWithIgnoringCase(e->d_name, ".kvx")) continue;
    files.push_back(folder + "/" + e->d_name);
  }
  ::closedir(dir);
  return files;
}

// The write locks of some data files, taken without waiting and held until the object goes:
// one SQLite connection per file (never a descriptor of our own, whose closing would drop the
// process's locks), in a write transaction that is rolled back at the end.
class WriteLocks {
 public:
  WriteLocks() = default;
  WriteLocks(const WriteLocks&) = delete;
  WriteLocks& operator=(const WriteLocks&) = delete;
  ~WriteLocks() {
    for (sqlite3* db : held_) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close_v2(db);
    }
  }

  // False when any of the files is not a regular file, not a database, or locked elsewhere.
  bool take(const std::vector<std::string>& files) {
    std::set<std::pair<dev_t, ino_t>> seen;
    for (const auto& file : files) {
      struct stat st {};
      // Never a fifo or a device: reading one could wait for ever.
      if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
      // One file under two names is locked once (a second lock of our own would be refused).
      if (!seen.insert({st.st_dev, st.st_ino}).second) continue;
      sqlite3* db = nullptr;
      const std::string uri = fileUri(file, "rw");
      if (sqlite3_open_v2(uri.c_str(), &db,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                          nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
      }
      // No busy handler: a lock held elsewhere means a commit may be live.
      if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
      }
      held_.push_back(db);
    }
    return true;
  }

 private:
  std::vector<sqlite3*> held_;
};

// Deletes the super-journal at `path` (a regular file) when no commit can need it.
void removeIfUnneeded(const std::string& folder, const std::string& path) {
  const auto content = contentOf(path);
  if (!content) return;
  const auto journals = listedJournals(*content);

  constexpr std::string_view kSuffix = "-journal";
  // The main database of its commit, whatever its name, stands in this folder, and its
  // committer holds its write lock throughout: always one of the locks.
  const std::string main = path.substr(0, path.size() - std::string_view("-mj123456789").size());
  if (!exists(main)) return;
  std::vector<std::string> files{main};
  if (journals.empty()) {
    const std::vector<std::string> all = dataFilesIn(folder);
    files.insert(files.end(), all.begin(), all.end());
  }
  for (const auto& j : journals) {
    if (j.size() <= kSuffix.size() || j.compare(j.size() - kSuffix.size(), kSuffix.size(), kSuffix))
      return;  // not a journal we know how to judge
    const std::string file = j.substr(0, j.size() - kSuffix.size());
    // A listed file not found here (a station that reaches the folder by another path wrote the
    // list, or a journal without its file) cannot be judged: left as it is.
    if (!exists(file)) return;
    files.push_back(file);
  }

  WriteLocks locks;
  if (!locks.take(files)) return;
  // Judged again under the locks: what was read before them may have been a live commit's.
  if (contentOf(path) != content) return;
  for (const auto& j : journals)
    if (playable(j)) return;
  // Deleted while the locks are held, so no commit can start on these files meanwhile.
  ::unlink(path.c_str());
}

}  // namespace

void removeStaleSuperJournals(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> found;
  while (const dirent* e = ::readdir(dir))
    if (isSuperJournalName(e->d_name)) found.push_back(folder + "/" + e->d_name);
  ::closedir(dir);
  for (const auto& path : found) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    removeIfUnneeded(folder, path);
  }
}

}  // namespace trv::store::detail
