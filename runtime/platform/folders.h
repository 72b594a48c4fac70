#pragma once
// The workstation's folders on Linux.
//
// The configuration folder stands in for the Windows folder that holds "trvnel12.ini": one per
// user, so workstations that share a program folder keep their own settings. The program folder
// is the installation folder, with the default "DataBase" and "DatabaseBU" folders under it.
// Environment variables override both, so tests and several workstations on one machine keep
// separate settings.

#include <filesystem>
#include <optional>

namespace trv::platform {

// What the programs say, and then end, when the user's folders cannot be had.
inline constexpr const char* kNoHomeMessage =
    "The environment names no home folder (HOME is not set, or not an absolute path): the "
    "settings would have to be kept in a folder that other users can write. Set HOME and start "
    "again.";

// $HOME when it is an absolute path. Nothing otherwise: there is no shared stand-in (such as
// /tmp), where another user could plant the settings.
std::optional<std::filesystem::path> homeFolder();

// TRV_CONFIG_DIR, else $XDG_CONFIG_HOME/trvnel, else ~/.config/trvnel. An XDG variable that is
// not an absolute path counts as unset. Nothing when it comes to the home and there is none.
std::optional<std::filesystem::path> configFolder();

// TRV_PROGRAM_DIR, else $XDG_DATA_HOME/trvnel, else ~/.local/share/trvnel; nothing as above.
std::optional<std::filesystem::path> programFolder();

// An XDG base folder from the environment variable `name`: nothing when unset, empty or relative.
std::optional<std::filesystem::path> xdgFolder(const char* name);

// The file or folder in `folder` whose name equals `name` without regard to letter case
// ("Sys.kvx" finds "SYS.KVX"); the exact spelling is preferred. Nothing when none exists.
std::optional<std::filesystem::path> findIgnoringCase(const std::filesystem::path& folder,
                                                      const std::filesystem::path& name);

}  // namespace trv::platform
