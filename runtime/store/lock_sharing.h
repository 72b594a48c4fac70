#pragma once
// Whether a folder's file system shares POSIX locks between the machines that reach it. The
// stations keep each other's changes apart by SQLite's file locks alone; two connections of one
// machine cannot see whether their locks reach other machines, so the mount itself is read
// (/proc/self/mountinfo: type, subtype, options; statfs when it is not found there).
//
// Refused: FUSE file systems (sshfs, rclone, ...: each machine keeps its own locks), WebDAV
// (davfs), NFS mounted `nolock` or `local_lock=posix` or `all`, CIFS/SMB mounted `nobrl`.
// Everything else passes: local file systems (fuseblk, a local disk through FUSE, included), NFS
// with its lock manager, SMB with byte-range locks.
// An administrator who knows better sets TRV_TRUST_FILE_LOCKS=1 in the environment.

#include <string>
#include <string_view>
#include <vector>

namespace trv::store {

// One line of /proc/self/mountinfo.
struct MountLine {
  unsigned major = 0, minor = 0;  // the device, as stat gives it
  std::string mountPoint;         // escapes (\040 ...) undone
  std::string type;               // "fuse" of "fuse.sshfs"
  std::string subtype;            // "sshfs" of "fuse.sshfs"; empty when none
  std::string options;            // per-mount options
  std::string source;
  std::string superOptions;  // the file system's own options (nolock, local_lock=..., nobrl)
};

// The lines of a mountinfo text; lines it cannot read are left out.
std::vector<MountLine> parseMountInfo(std::string_view text);

// What keeps the mount from sharing locks between machines ("fuse.sshfs, a FUSE file system");
// empty when nothing does.
std::string unsharedLocks(const MountLine& mount);

// The message refusing `folder` (an existing folder), its mount found in `mountInfo` (the text
// of /proc/self/mountinfo) by the folder's device and place, or by statfs when it is not listed
// there; empty when it passes, or when TRV_TRUST_FILE_LOCKS is 1.
std::string lockSharingRefusal(const std::string& folder, std::string_view mountInfo);

// As above with this process's mountinfo. A pass is remembered for the life of the process.
std::string lockSharingRefusal(const std::string& folder);

}  // namespace trv::store
