#pragma once
// The import's files in the folder of the chosen address book, a folder others may write:
// giving the chosen file the import file's name without ever replacing what has that name,
// reading the import file as itself, and appending to the error log, never through a link.

#include <filesystem>
#include <istream>
#include <memory>
#include <system_error>

namespace trv::core {

// Renames `from` to `to` unless something has the name `to`: then nothing changes and the
// result is std::errc::file_exists, or std::errc::too_many_symbolic_link_levels when it is a link
// (a link is never taken for the file it points at). Where the file system cannot rename without
// replacing, a hard link and the removal of the old name do it; when neither can be done, `from`
// keeps its name and the result says why. A `to` that is the same file as `from` is success.
[[nodiscard]] std::error_code renameWithoutReplacing(const std::filesystem::path& from,
                                                     const std::filesystem::path& to);

// A file opened for reading as itself.
class ImportInput {
 public:
  // Opens `path` without following a link (std::errc::too_many_symbolic_link_levels) and only
  // when it is a regular file (std::errc::invalid_argument otherwise: a device or a pipe would
  // never end).
  [[nodiscard]] static std::error_code open(const std::filesystem::path& path,
                                            std::unique_ptr<ImportInput>* out);
  virtual ~ImportInput() = default;
  virtual std::istream& stream() = 0;
};

// Opens `path` for appending lines, creating it when missing, as a file of its own: a link is
// not followed (std::errc::too_many_symbolic_link_levels), and a file that is not a regular one
// (std::errc::invalid_argument) or has other names (std::errc::too_many_links: a hard link
// planted there could be another of the user's files) is refused. *fd is the open descriptor.
[[nodiscard]] std::error_code openForAppending(const std::filesystem::path& path, int* fd);

}  // namespace trv::core
