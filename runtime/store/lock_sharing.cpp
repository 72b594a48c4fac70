#include "runtime/store/lock_sharing.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

namespace trv::store {
namespace {

constexpr long kFuseMagic = 0x65735546;

std::vector<std::string_view> split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find(by, at);
    parts.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

// A mountinfo field: "\040" and its like are the characters they stand for.
std::string unescape(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      int value = 0;
      const auto [end, ec] = std::from_chars(field.data() + i + 1, field.data() + i + 4, value, 8);
      if (ec == std::errc() && end == field.data() + i + 4) {
        out += static_cast<char>(value);
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool hasOption(std::string_view options, std::string_view name) {
  for (std::string_view o : split(options, ','))
    if (o == name) return true;
  return false;
}

// The value of option `name=`; empty when it is not there.
std::string_view optionValue(std::string_view options, std::string_view name) {
  for (std::string_view o : split(options, ','))
    if (o.size() > name.size() && o.substr(0, name.size()) == name && o[name.size()] == '=')
      return o.substr(name.size() + 1);
  return {};
}

// Whether `path` lies in the folder `mountPoint` (itself included).
bool within(std::string_view path, std::string_view mountPoint) {
  if (mountPoint == "/") return !path.empty() && path[0] == '/';
  return path.substr(0, mountPoint.size()) == mountPoint &&
         (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

std::string refusal(const std::string& folder, const std::string& why) {
  return "the database folder " + folder + " is on " + why +
         ", which does not share file locks between machines, so stations would overwrite "
         "each other's changes; use a local disk, NFS with its lock manager (without nolock or "
         "local_lock) or SMB with byte-range locks (without nobrl)";
}

}  // namespace

std::vector<MountLine> parseMountInfo(std::string_view text) {
  std::vector<MountLine> mounts;
  for (std::string_view line : split(text, '\n')) {
    std::vector<std::string_view> f;
    for (std::string_view w : split(line, ' '))
      if (!w.empty()) f.push_back(w);
    // id parent major:minor root mount-point options [optional ...] - type source super-options
    std::size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash + 1 >= f.size()) continue;
    MountLine m;
    const auto dev = split(f[2], ':');
    if (dev.size() != 2) continue;
    std::from_chars(dev[0].data(), dev[0].data() + dev[0].size(), m.major);
    std::from_chars(dev[1].data(), dev[1].data() + dev[1].size(), m.minor);
    m.mountPoint = unescape(f[4]);
    m.options = std::string(f[5]);
    const std::string type = unescape(f[dash + 1]);
    if (type.empty()) continue;
    const std::size_t dot = type.find('.');
    m.type = type.substr(0, dot);
    if (dot != std::string::npos) m.subtype = type.substr(dot + 1);
    if (dash + 2 < f.size()) m.source = unescape(f[dash + 2]);
    if (dash + 3 < f.size()) m.superOptions = std::string(f[dash + 3]);
    mounts.push_back(std::move(m));
  }
  return mounts;
}

std::string unsharedLocks(const MountLine& m) {
  const std::string name = m.subtype.empty() ? m.type : m.type + "." + m.subtype;
  auto has = [&](std::string_view o) {
    return hasOption(m.options, o) || hasOption(m.superOptions, o);
  };
  auto value = [&](std::string_view o) {
    const std::string_view v = optionValue(m.superOptions, o);
    return v.empty() ? optionValue(m.options, o) : v;
  };
  // A FUSE file system's locks stay on the machine that takes them, unless it is one disk of
  // this machine (fuseblk).
  if (m.type == "fuse") return name + ", a FUSE file system";
  if (m.type == "davfs") return name + ", a WebDAV file system";
  if (m.type == "nfs" || m.type == "nfs4") {
    if (has("nolock")) return name + " mounted nolock";
    // SQLite takes POSIX locks: only flock() locks kept on the machine leave them shared.
    const std::string_view local = value("local_lock");
    if (local == "posix" || local == "all")
      return name + " mounted local_lock=" + std::string(local);
  }
  if ((m.type == "cifs" || m.type == "smb3") && has("nobrl")) return name + " mounted nobrl";
  return {};
}

std::string lockSharingRefusal(const std::string& folder, std::string_view mountInfo) {
  const char* trust = std::getenv("TRV_TRUST_FILE_LOCKS");
  if (trust != nullptr && std::string_view(trust) == "1") return {};
  struct stat st {};
  std::error_code ec;
  const std::string canonical = std::filesystem::canonical(folder, ec).string();
  if (ec || ::stat(canonical.c_str(), &st) != 0) return {};  // the open says what is wrong
  const auto mounts = parseMountInfo(mountInfo);
  // The last of the deepest mounts holding the folder (a later mount covers an earlier one on
  // the same place); one of the folder's own device first.
  const MountLine* found = nullptr;
  for (bool sameDevice : {true, false}) {
    for (const MountLine& m : mounts) {
      if (sameDevice && (m.major != ::major(st.st_dev) || m.minor != ::minor(st.st_dev))) continue;
      if (!within(canonical, m.mountPoint)) continue;
      if (found == nullptr || m.mountPoint.size() >= found->mountPoint.size()) found = &m;
    }
    if (found != nullptr) break;
  }
  if (found != nullptr) {
    const std::string why = unsharedLocks(*found);
    return why.empty() ? std::string() : refusal(folder, why);
  }
  // No mount listed (no /proc): the file system's kind says enough for FUSE.
  struct statfs fs {};
  if (::statfs(canonical.c_str(), &fs) == 0 && static_cast<long>(fs.f_type) == kFuseMagic)
    return refusal(folder, "a FUSE file system");
  return {};
}

std::string lockSharingRefusal(const std::string& folder) {
  static std::mutex m;
  static std::set<std::string> passed;
  std::lock_guard lock(m);
  if (passed.count(folder) != 0) return {};
  std::ifstream in("/proc/self/mountinfo");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why = lockSharingRefusal(folder, text);
  if (why.empty()) passed.insert(folder);
  return why;
}

}  // namespace trv::store
