#pragma once
// A file written beside the one it replaces and put in its place only when complete.
//
// For every file the program writes in a folder that someone else may write (an export folder,
// the folder of a file the user picked): the new content goes to a temporary file of our own in
// the target's folder (created with O_EXCL and O_NOFOLLOW under a random name, so nothing
// planted there is ever opened), and commit() flushes it to the disk and renames it over the
// target. Until then the earlier file stays as it was; a failed write, a cancelled run or an
// object destroyed before commit() removes the temporary and leaves the target untouched. A link
// at the target is never followed: it is refused (unless the options allow replacing it, as in
// the user's own configuration folder, where the link itself is then replaced).
//
// Failures are results, never exceptions; the first failed write is kept and later writes do
// nothing. One object per thread.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace trv::platform {

enum class FileStatus {
  kOk,
  kTargetIsLink,    // a symbolic link stands at the target's name (followed never)
  kTargetNotAFile,  // a folder, device or other non-regular entry stands there
  kCannotCreate,    // no temporary file could be made in the folder
  kCannotWrite,     // writing or flushing failed (a full disk, an I/O error)
  kCannotReplace,   // the complete file could not be renamed over the target
};

struct FileResult {
  FileStatus status = FileStatus::kOk;
  int error = 0;     // errno, when the system gave one
  std::string text;  // what failed, with the file's name and the system's reason
  bool ok() const { return status == FileStatus::kOk; }
};

// What stands at `path`, seen without following a link.
enum class EntryKind { kMissing, kFile, kLink, kOther };
[[nodiscard]] EntryKind entryKind(const std::filesystem::path& path);

struct ReplacementOptions {
  // The mode given to the new file, exactly, whatever the umask; without it the file takes the
  // permissions of the regular file it replaces, or for a new one the usual 0666 less the umask.
  std::optional<mode_t> mode = std::nullopt;
  // Replace a link at the target (the link goes, what it pointed at is untouched) instead of
  // refusing. Only for folders of the user alone.
  bool replaceLink = false;
  // fsync before the rename, so that after a crash the target is the earlier file or the whole
  // new one.
  bool sync = true;
  std::size_t bufferBytes = std::size_t{64} << 10;
};

class ReplacementFile {
 public:
  // Makes the temporary file beside `target`. Fails with kTargetIsLink or kTargetNotAFile for
  // what stands there (nothing is created then), kCannotCreate when the folder refuses.
  [[nodiscard]] static FileResult create(const std::filesystem::path& target,
                                         std::optional<ReplacementFile>* out,
                                         const ReplacementOptions& options = {});

  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();  // an uncommitted temporary is removed

  // Appends bytes through the buffer.
  [[nodiscard]] FileResult append(std::string_view bytes);
  // Writes bytes at an offset of what was appended so far (the buffer is written first).
  [[nodiscard]] FileResult writeAt(std::uint64_t offset, std::string_view bytes);
  // Writes the rest, flushes it to the disk and renames the file over the target (refusing a
  // link that appeared there meanwhile, unless allowed). After a failure the temporary is gone
  // and the target is as it was.
  [[nodiscard]] FileResult commit();
  // Removes the temporary; the target stays as it was.
  void abandon();

  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temporary() const { return temp_; }
  // Bytes appended so far.
  std::uint64_t size() const { return size_; }

 private:
  ReplacementFile() = default;
  FileResult flushBuffer();
  FileResult writeRaw(const char* data, std::size_t n, std::int64_t offset);
  FileResult failed(FileStatus status, int error, const std::string& what);

  std::filesystem::path target_;
  std::filesystem::path temp_;
  ReplacementOptions options_;
  int fd_ = -1;
  std::string buffer_;
  std::uint64_t size_ = 0;
  std::uint64_t onDisk_ = 0;  // bytes of the file written so far
  FileResult failure_;
};

// Test switch, for a full disk that tests cannot make: every write of a temporary file in the
// folder `diskFullIn` fails with ENOSPC once `afterBytes` bytes of it are written.
struct TEST_FileFaults {
  std::string diskFullIn = {};
  std::uint64_t afterBytes = 0;
};
void TEST_setFileFaults(TEST_FileFaults faults);

}  // namespace trv::platform
