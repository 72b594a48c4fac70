/*
 * Checks how the store judges whether file locks are shared across machines. parseMountInfo turns
 * /proc/self/mountinfo text into mount records. unsharedLocks gives the refusal phrase for one
 * mount, or an empty string when its locks are shared. lockSharingRefusal picks the mount that
 * holds a given folder and returns a message naming the folder, the reason and "local disk", or an
 * empty string when the folder passes. Setting TRV_TRUST_FILE_LOCKS to exactly "1" lifts the
 * refusal.
 */
#include "runtime/store/lock_sharing.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>

#include "tests/runtime/store/test_files.h"

namespace trv::store {
namespace {

using testing::TempFolder;

// One mountinfo line and the phrase its judgement must return.
struct MountCase {
  const char* line;     // of /proc/self/mountinfo
  const char* refused;  // what the refusal names; empty when the mount passes
};

// Lines as Linux writes them, the options the file systems show.
const MountCase kMounts[] = {
    {"29 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro", ""},
    {"31 29 0:27 / /tmp rw,nosuid,nodev shared:14 - tmpfs tmpfs rw,size=8119240k", ""},
    {"40 29 253:1 / /srv rw,noatime shared:20 master:3 - xfs /dev/mapper/vg-srv rw,attr2", ""},
    {"41 29 8:17 / /media/usb rw,nosuid,nodev - fuseblk /dev/sdb1 "
     "rw,user_id=0,group_id=0,allow_other",
     ""},
    {"95 29 0:50 / /mnt/cases rw,nosuid,nodev,relatime shared:60 - fuse.sshfs "
     "agent@desk:/srv/cases rw,user_id=1000,group_id=1000",
     "fuse.sshfs, a FUSE file system"},
    {"96 29 0:51 / /mnt/cloud rw,nosuid,nodev - fuse.rclone remote: rw,user_id=1000",
     "fuse.rclone, a FUSE file system"},
    {"97 29 0:52 / /mnt/old rw - fuse sshfs#agent@desk:/srv rw,user_id=1000",
     "fuse, a FUSE file system"},
    {"98 29 0:53 / /mnt/dav rw,nosuid,nodev - davfs https://dav.example/cases rw",
     "davfs, a WebDAV file system"},
    {"99 29 0:54 / /mnt/nfs rw,relatime - nfs4 srv:/cases "
     "rw,vers=4.2,rsize=1048576,hard,proto=tcp,timeo=600,sec=sys,local_lock=none,addr=10.0.0.2",
     ""},
    {"100 29 0:55 / /mnt/nfs3 rw,relatime - nfs srv:/cases "
     "rw,vers=3,hard,proto=tcp,sec=sys,mountaddr=10.0.0.2,mountvers=3,mountproto=udp,"
     "local_lock=none,addr=10.0.0.2",
     ""},
    {"101 29 0:56 / /mnt/nolock rw,relatime - nfs srv:/cases "
     "rw,vers=3,hard,nolock,proto=tcp,local_lock=all,addr=10.0.0.2",
     "nfs mounted nolock"},
    {"102 29 0:57 / /mnt/local rw,relatime - nfs4 srv:/cases "
     "rw,vers=4.1,hard,proto=tcp,local_lock=posix,addr=10.0.0.2",
     "nfs4 mounted local_lock=posix"},
    {"103 29 0:58 / /mnt/all rw,relatime - nfs srv:/cases rw,vers=3,local_lock=all,addr=10.0.0.2",
     "nfs mounted local_lock=all"},
    // SQLite takes POSIX locks: flock locks kept on the machine leave them shared.
    {"104 29 0:59 / /mnt/flock rw - nfs4 srv:/cases rw,vers=4.2,local_lock=flock", ""},
    {"105 29 0:60 / /mnt/smb rw,relatime - cifs //srv/cases "
     "rw,vers=3.1.1,cache=strict,username=agent,uid=1000,forceuid,noperm,nobrl,actimeo=1",
     "cifs mounted nobrl"},
    {"106 29 0:61 / /mnt/smb2 rw,relatime - cifs //srv/cases "
     "rw,vers=3.1.1,cache=strict,username=agent,uid=1000,actimeo=1",
     ""},
    {"107 29 0:62 / /mnt/smb3 rw - smb3 //srv/cases rw,vers=3.0,nobrl", "smb3 mounted nobrl"},
};

// Each line must parse to exactly one mount. FUSE, WebDAV, NFS with nolock or with
// local_lock=posix or all, and CIFS or SMB3 with nobrl are refused. Local file systems, NFS with
// network locks, and NFS with local_lock=flock pass.
TEST(LockSharing, EachMountLineIsJudgedByItsTypeSubtypeAndOptions) {
  for (const MountCase& c : kMounts) {
    SCOPED_TRACE(c.line);
    const auto mounts = parseMountInfo(c.line);
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(unsharedLocks(mounts[0]), c.refused);
  }
}

// The \040 escapes become spaces in the mount point and source. Optional fields up to the "-"
// separator are skipped. A blank line and a line that is not a mount are dropped. A type such as
// "fuse.sshfs" is split into type and subtype.
TEST(LockSharing, FieldsAreReadWithTheirEscapesAndOptionalFields) {
  const auto mounts = parseMountInfo(
      "36 35 98:0 /cases /mnt/help\\040desk rw,noatime shared:1 master:2 propagate_from:3 - "
      "fuse.sshfs agent@desk:/srv/help\\040desk rw,user_id=1000\n"
      "\n"
      "a line that is no mount\n"
      "37 35 8:1 / / rw - ext4 /dev/sda1 rw\n");
  ASSERT_EQ(mounts.size(), 2u);
  EXPECT_EQ(mounts[0].major, 98u);
  EXPECT_EQ(mounts[0].minor, 0u);
  EXPECT_EQ(mounts[0].mountPoint, "/mnt/help desk");
  EXPECT_EQ(mounts[0].type, "fuse");
  EXPECT_EQ(mounts[0].subtype, "sshfs");
  EXPECT_EQ(mounts[0].source, "agent@desk:/srv/help desk");
  EXPECT_EQ(mounts[0].options, "rw,noatime");
  EXPECT_EQ(mounts[0].superOptions, "rw,user_id=1000");
  EXPECT_EQ(mounts[1].type, "ext4");
  EXPECT_EQ(mounts[1].subtype, "");
}

// A real folder, described by mount lines of its own device: the mount that holds it decides.
class FolderMounts : public ::testing::Test {
 protected:
  void SetUp() override {
    canonical_ = std::filesystem::canonical(dir_.path()).string();
    struct stat st {};
    ASSERT_EQ(::stat(canonical_.c_str(), &st), 0);
    // The folder's real device, written as major:minor, so that made-up lines can claim to hold
    // it.
    dev_ = std::to_string(::major(st.st_dev)) + ":" + std::to_string(::minor(st.st_dev));
    ::unsetenv("TRV_TRUST_FILE_LOCKS");
  }
  void TearDown() override { ::unsetenv("TRV_TRUST_FILE_LOCKS"); }
  std::string line(const std::string& dev, const std::string& at, const std::string& type,
                   const std::string& superOptions = "rw") const {
    // Builds one mountinfo line with ids 50 and 1, root "/", mount options "rw" and source "src".
    return "50 1 " + dev + " / " + at + " rw - " + type + " src " + superOptions + "\n";
  }

  TempFolder dir_;
  std::string canonical_;
  std::string dev_;
};

// A mount at the folder's own path refuses the folder, and a later line for the same place
// overrides an earlier one.
TEST_F(FolderMounts, TheDeepestAndLastMountHoldingTheFolderDecides) {
  const std::string root = line("8:1", "/", "ext4");
  const std::string sshfs = line(dev_, canonical_, "fuse.sshfs");
  const std::string refused = lockSharingRefusal(dir_.path(), root + sshfs);
  EXPECT_NE(refused.find(dir_.path()), std::string::npos) << refused;
  EXPECT_NE(refused.find("fuse.sshfs, a FUSE file system"), std::string::npos) << refused;
  EXPECT_NE(refused.find("local disk"), std::string::npos) << refused;
  // Mounted over by a local one, or by NFS with its locks.
  EXPECT_EQ(lockSharingRefusal(dir_.path(), root + sshfs + line(dev_, canonical_, "tmpfs")), "");
  // NFS mounted nolock and then mounted again with local_lock=none passes, because the later line
  // decides.
  EXPECT_EQ(lockSharingRefusal(dir_.path(), root + line(dev_, canonical_, "nfs", "nolock") +
                                                line(dev_, canonical_, "nfs", "local_lock=none")),
            "");
  // A mount of the folder's parent holds it too; another device's mount of the same place
  // (another namespace's) does not.
  const std::string parent = std::filesystem::path(canonical_).parent_path().string();
  EXPECT_NE(lockSharingRefusal(dir_.path(), root + line(dev_, parent, "cifs", "rw,nobrl")), "");
  // The parent's ext4 mount decides here, since the sshfs line at the folder's path has another
  // device.
  EXPECT_EQ(lockSharingRefusal(dir_.path(), line(dev_, parent, "ext4") +
                                                line("250:250", canonical_, "fuse.sshfs")),
            "");
  // A folder whose mount cannot be told passes: the two-connection lock probe still runs.
  EXPECT_EQ(lockSharingRefusal(dir_.path(), ""), "");
}

// "0", "yes", "true" and an empty value all leave the refusal in place; only "1" lifts it.
TEST_F(FolderMounts, OnlyTheExplicitSettingOverridesTheRefusal) {
  const std::string sshfs = line(dev_, canonical_, "fuse.sshfs");
  for (const char* value : {"0", "yes", "true", ""}) {
    ::setenv("TRV_TRUST_FILE_LOCKS", value, 1);
    EXPECT_NE(lockSharingRefusal(dir_.path(), sshfs), "") << value;
  }
  ::setenv("TRV_TRUST_FILE_LOCKS", "1", 1);
  EXPECT_EQ(lockSharingRefusal(dir_.path(), sshfs), "");
}

}  // namespace
}  // namespace trv::store
