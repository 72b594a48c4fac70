#pragma once
// Folders of one user alone: the configuration folder, its profiles and the mail folders, which
// hold passwords, mail settings and the names of messages. Made for the owner only whatever the
// umask.

#include <filesystem>
#include <string>

namespace trv::platform {

// Makes `folder` and every missing folder above it, each with mode 0700; folders that exist keep
// their mode. False when `folder` is not a folder afterwards, with *problem naming the folder
// that could not be made and the system's reason.
[[nodiscard]] bool makePrivateFolders(const std::filesystem::path& folder,
                                      std::string* problem = nullptr);

// As makePrivateFolders, and an existing `folder` of this user loses the group's and others'
// access too (a folder made by an earlier version under a looser umask).
[[nodiscard]] bool makeOrTightenPrivateFolder(const std::filesystem::path& folder,
                                              std::string* problem = nullptr);

}  // namespace trv::platform
