#pragma once
// A folder that holds one set of copies (a backup's data files), replaced by a new set as one:
// at every instant the folder holds the whole old set or the whole new one, never some of each.
//
// The new set is written into a folder of its own beside the old one, which then takes the old
// folder's place in one step (the two folders exchanged with renameat2(RENAME_EXCHANGE)); the
// old set is removed afterwards, its large files emptied in steps. Where the file system cannot
// exchange two folders, the old folder is first renamed aside and the new one renamed into its
// place: a kill between the two renames leaves the folder missing for a moment, and the next set
// puts the old one back first. The folder is replaced only when it holds nothing but the set:
// in a folder that holds other files too, or that is a mount point, the copies are written in a
// folder inside it and renamed over the old ones one by one (each only once all are complete).
//
// What someone else may have planted in the folder is never followed: the folder and each old
// copy are looked at without following links, a folder or copy that is a symbolic link is
// refused, and an old copy's bytes are freed only when it has no other name. The new folder's
// name is made with O_EXCL. The leftovers of a set that was never completed (its process killed)
// are removed when the next set begins, except while another process still builds that set.
//
// One thread at a time per object. Failures set the store's last error (error.h).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/store/error.h"

namespace trv::store {

class NewFileSet {
 public:
  NewFileSet() = default;
  NewFileSet(const NewFileSet&) = delete;
  NewFileSet& operator=(const NewFileSet&) = delete;
  // Removes a set that was begun and never put in place.
  ~NewFileSet();

  // Begins a new set of the files `names` for `folder`, which must exist. PathNotFound when it
  // does not (nor its parent); FileSystemError when it is a symbolic link or not a folder, when
  // its path has a ".." in it, or when one of `names` in it is a symbolic link or not a regular
  // file (then nothing was changed). `between` is called between the steps of removing the
  // leftovers of earlier sets; its false has the rest done at once.
  [[nodiscard]] Code begin(const std::string& folder, const std::vector<std::string>& names,
                           const std::function<bool()>& between = {});
  // Where the copy `name` is to be written (in the new set's own folder).
  std::string pathOf(std::string_view name) const;
  // Puts the new set in the old one's place (every file of `names` must have been written),
  // then removes the old set. FileSystemError when it cannot be put in place: the old set is
  // then as it was.
  [[nodiscard]] Code replace(const std::function<bool()>& between = {});

 private:
  Code replaceByExchange(const std::function<bool()>& between);
  Code replaceAside(const std::function<bool()>& between);
  Code replaceOneByOne(const std::function<bool()>& between);

  std::string folder_;
  std::string parent_;  // the folder's parent and its name in it
  std::string base_;
  std::vector<std::string> names_;
  int parentFd_ = -1;
  int folderFd_ = -1;
  int newFd_ = -1;         // the new set's folder, held under a shared lock while it is built
  int newParentFd_ = -1;   // the folder that holds the new set's folder (not owned)
  std::string newName_;    // the new set's folder's name in it
  bool exchange_ = false;  // the new set's folder lies beside the old one
  bool placed_ = false;
};

// Test switches: `step` is called at each step that changes the folders ("made", "synced",
// "exchanged", "aside", "moved Name", "removed Name", "removed folder"), so that a test can kill
// the process just there; `noExchange` acts as a file system that cannot exchange two folders.
struct TEST_FileSetHooks {
  std::function<void(std::string_view step)> step = {};
  bool noExchange = false;
};
void TEST_setFileSetHooks(TEST_FileSetHooks hooks);

}  // namespace trv::store
