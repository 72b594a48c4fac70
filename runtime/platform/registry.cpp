/*
 * Keeps a registry of keys with named, typed values in one text file, and runs every operation as
 * a whole transaction. Each call takes a lock on a sibling ".lock" file and parses the entire file
 * into a Tree. It then works on that Tree, and a change is written to a temporary file that is
 * renamed over the store. Readers share the lock and writers hold it alone, so a reader sees
 * either the old file or the new one. Key paths and value names compare without regard to ASCII
 * letter case.
 */
#include "runtime/platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <type_traits>

#include "runtime/platform/folders.h"

namespace trv::platform {
namespace {

// --- The store in memory -------------------------------------------------------------------

struct Key {
  std::string path;
  // Values are kept in insertion order, and writeValue replaces a value in place, so the order
  // survives rewrites.
  std::vector<std::pair<std::string, RegistryValue>> values;
};

struct Tree {
  std::vector<Key> keys;  // every key by its full path, parents before children
};

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Only ASCII a to z fold, so bytes from 128 up must match exactly. "Run" and "RUN" are
           // one name.
           auto fold = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
           return fold(x) == fold(y);
         });
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && sameName(s.substr(0, prefix.size()), prefix);
}

bool validKeyPath(std::string_view key) {
  // Rejects empty paths and empty segments, which come from leading, trailing or doubled
  // backslashes. It also rejects control characters, so a key's "[path]" line can never be split
  // by a newline.
  if (key.empty() || key.front() == '\\' || key.back() == '\\') return false;
  if (key.find("\\\\") != std::string_view::npos) return false;
  return std::none_of(key.begin(), key.end(), [](char c) { return (unsigned char)c < 0x20; });
}

// A linear scan. Both parseTree and createKey refuse a second key of the same name, so the first
// match is the only one.
Key* findKey(Tree& t, std::string_view path) {
  for (auto& k : t.keys)
    if (sameName(k.path, path)) return &k;
  return nullptr;
}

bool hasSubkeys(const Tree& t, std::string_view path) {
  // The trailing backslash keeps "A\B2" from counting as a subkey of "A\B".
  const std::string prefix = std::string(path) + "\\";
  return std::any_of(t.keys.begin(), t.keys.end(),
                     [&](const Key& k) { return startsWithNoCase(k.path, prefix); });
}

// --- The file's text form ------------------------------------------------------------------
// A key is a line "[path]"; each of its values follows as "name"=data, where data is
// dword:XXXXXXXX, sz:"text" or hex(type):aa,bb,... Quoted texts escape \, ", control
// characters and bytes from 127 up as \xHH, so every line is plain ASCII.

constexpr std::string_view kHeader = "# trv registry 1";

void appendQuoted(std::string& out, std::string_view s) {
  // The name a"b followed by a tab becomes "a\"b\x09". Each byte of UTF-8 text is escaped on its
  // own, so a two-byte letter becomes two \xHH escapes.
  static const char* hex = "0123456789abcdef";
  out += '"';
  for (unsigned char c : s) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c >= 0x7f) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  out += '"';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at `pos`, leaving `pos` after its closing quote.
std::optional<std::string> parseQuoted(std::string_view line, std::size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string out;
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++pos >= line.size()) return std::nullopt;
    if (line[pos] == 'x') {
      // Needs two hex digits and at least one character after them, where the closing quote must
      // still follow.
      if (pos + 2 >= line.size()) return std::nullopt;
      int hi = hexDigit(line[pos + 1]), lo = hexDigit(line[pos + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += char(hi * 16 + lo);
      pos += 2;
    } else {
      out += line[pos];
    }
  }
  return std::nullopt;
}

std::string formatTree(const Tree& t) {
  std::string out(kHeader);
  out += '\n';
  for (const auto& k : t.keys) {
    out += '[' + k.path + "]\n";
    for (const auto& [name, v] : k.values) {
      appendQuoted(out, name);
      out += '=';
      // A dword is stored little-endian: for the bytes 78 56 34 12 the loop builds 0x12345678 and
      // writes dword:12345678. A kDword whose data is not four bytes falls through to the hex form
      // and keeps its bytes.
      if (v.type == RegistryType::kDword && v.data.size() == 4) {
        std::uint32_t n = 0;
        for (int i = 3; i >= 0; --i) n = n << 8 | (unsigned char)v.data[i];
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        out += buf;
      } else if (v.type == RegistryType::kString) {
        out += "sz:";
        appendQuoted(out, v.data);
      } else {
        // Any other type is written as its number and its byte pairs, as in hex(3):01,ff. Empty
        // data gives hex(3): with nothing after it.
        out += "hex(" + std::to_string(std::uint32_t(v.type)) + "):";
        for (std::size_t i = 0; i < v.data.size(); ++i) {
          char buf[4];
          std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", (unsigned char)v.data[i]);
          out += buf;
        }
      }
      out += '\n';
    }
  }
  return out;
}

std::optional<RegistryValue> parseData(std::string_view d) {
  // Each form must fill the rest of the line exactly. Anything else makes the whole load fail.
  if (d.starts_with("dword:")) {
    d.remove_prefix(6);
    if (d.size() != 8) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : d) {
      int h = hexDigit(c);
      if (h < 0) return std::nullopt;
      n = n << 4 | std::uint32_t(h);
    }
    return RegistryValue::dword(n);
  }
  if (d.starts_with("sz:")) {
    std::size_t pos = 3;
    auto s = parseQuoted(d, pos);
    if (!s || pos != d.size()) return std::nullopt;
    return RegistryValue::string(*s);
  }
  if (d.starts_with("hex(")) {
    auto close = d.find("):");
    if (close == std::string_view::npos) return std::nullopt;
    std::uint32_t type = 0;
    // The type is decimal digits only, so an empty number, as in hex():, gives type 0.
    for (char c : d.substr(4, close - 4)) {
      if (c < '0' || c > '9') return std::nullopt;
      type = type * 10 + std::uint32_t(c - '0');
    }
    RegistryValue v{RegistryType(type), {}};
    std::string_view bytes = d.substr(close + 2);
    // Each byte takes three characters, two hex digits and a comma, except that the last byte may
    // end the line.
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
      if (i + 2 > bytes.size()) return std::nullopt;
      int hi = hexDigit(bytes[i]), lo = hexDigit(bytes[i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      if (i + 2 < bytes.size() && bytes[i + 2] != ',') return std::nullopt;
      v.data += char(hi * 16 + lo);
    }
    return v;
  }
  return std::nullopt;
}

// Gives nothing on any malformed line, on a value before the first key, or on a key named twice,
// so load reports kMalformed instead of dropping part of the store. Empty lines and lines starting
// with # are skipped, and the header is one of these.
std::optional<Tree> parseTree(std::string_view text) {
  Tree t;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.size() < 3 || line.back() != ']') return std::nullopt;
      std::string_view path = line.substr(1, line.size() - 2);
      if (!validKeyPath(path) || findKey(t, path)) return std::nullopt;
      t.keys.push_back({std::string(path), {}});
      continue;
    }
    if (t.keys.empty()) return std::nullopt;
    std::size_t pos = 0;
    auto name = parseQuoted(line, pos);
    if (!name || pos >= line.size() || line[pos] != '=') return std::nullopt;
    auto value = parseData(line.substr(pos + 1));
    if (!value) return std::nullopt;
    t.keys.back().values.emplace_back(std::move(*name), std::move(*value));
  }
  return t;
}

// --- Transactions on the file -------------------------------------------------------------

class FileLock {
 public:
  // The lock is taken on a separate ".lock" file rather than the store, because save replaces the
  // store by rename and a lock on the replaced file would no longer guard the new one.
  FileLock(const std::filesystem::path& file, bool exclusive) {
    std::error_code ec;
    // Only a writer creates the store's folder. If that fails, the open below fails and the lock
    // reports not ok.
    if (exclusive) std::filesystem::create_directories(file.parent_path(), ec);
    const std::string lockName = file.string() + ".lock";
    fd_ = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0 && !exclusive) {
      // A reader of a store that was never written need not create anything.
      ok_ = errno == ENOENT;
      // ok_ is true with no descriptor here, so readOnly goes on to load, which treats the missing
      // store as empty.
      return;
    }
    // flock is retried when a signal interrupts it. Any other error closes the file and leaves the
    // lock failed.
    while (fd_ >= 0 && ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
      }
    }
    ok_ = fd_ >= 0;
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool ok() const { return ok_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

// A missing store loads as an empty Tree with kOk, so reads before any write find no keys instead
// of failing.
RegistryStatus load(const std::filesystem::path& file, Tree& tree) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return errno == ENOENT ? RegistryStatus::kOk : RegistryStatus::kIoError;
  std::string text;
  char buf[8192];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  const bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) return RegistryStatus::kIoError;
  auto parsed = parseTree(text);
  if (!parsed) return RegistryStatus::kMalformed;
  tree = std::move(*parsed);
  return RegistryStatus::kOk;
}

// Writes the whole Tree to a temporary file named with the process id, flushes it and renames it
// over the store. A crash then leaves either the old file or the new one complete.
RegistryStatus save(const std::filesystem::path& file, const Tree& tree) {
  const std::string text = formatTree(tree);
  const std::string temp = file.string() + ".tmp" + std::to_string(::getpid());
  // Never through a link planted at the temporary name: an entry found there (a link, or the
  // leftover of a crashed run with our process id) is removed and the file made afresh.
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(temp.c_str(), kFlags, 0644);
  if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0)
    fd = ::open(temp.c_str(), kFlags, 0644);
  if (fd < 0) return RegistryStatus::kIoError;
  std::size_t done = 0;
  // A short write continues where it stopped and EINTR retries. Zero or any other error stops the
  // loop with done short of the size.
  while (done < text.size()) {
    ssize_t w = ::write(fd, text.data() + done, text.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += std::size_t(w);
  }
  // Flushing before the rename puts the contents on disk before the new name points at them.
  const bool written = done == text.size() && ::fsync(fd) == 0;
  // On any failure the temporary is removed and the store is left as it was.
  if (::close(fd) != 0 || !written || ::rename(temp.c_str(), file.c_str()) != 0) {
    ::unlink(temp.c_str());
    return RegistryStatus::kIoError;
  }
  return RegistryStatus::kOk;
}

// Turns a status into a readOnly callback's return type R. That is either a bare RegistryStatus or
// an R, such as RegistryRead or RegistryNames, with only its status set.
template <class R>
R failed(RegistryStatus s) {
  if constexpr (std::is_same_v<R, RegistryStatus>) {
    return s;
  } else {
    R r;
    r.status = s;
    return r;
  }
}

// Runs `fn` on the store read under a shared lock.
template <class Fn>
auto readOnly(const std::filesystem::path& file, Fn fn) -> decltype(fn(std::declval<Tree&>())) {
  using R = decltype(fn(std::declval<Tree&>()));
  // With a shared lock several readers may load at once, but none while a writer holds the
  // exclusive lock.
  FileLock lock(file, false);
  if (!lock.ok()) return failed<R>(RegistryStatus::kIoError);
  Tree tree;
  if (auto s = load(file, tree); s != RegistryStatus::kOk) return failed<R>(s);
  return fn(tree);
}

// Runs `fn` on the store under an exclusive lock and writes it back when `fn` says it changed.
template <class Fn>
RegistryStatus change(const std::filesystem::path& file, Fn fn) {
  FileLock lock(file, true);
  if (!lock.ok()) return RegistryStatus::kIoError;
  Tree tree;
  // The load happens under the exclusive lock, so no other writer can change the store between
  // this read and the save.
  if (auto s = load(file, tree); s != RegistryStatus::kOk) return s;
  bool changed = false;
  if (auto s = fn(tree, changed); s != RegistryStatus::kOk) return s;
  // An operation that failed or changed nothing leaves the file untouched.
  return changed ? save(file, tree) : RegistryStatus::kOk;
}

std::filesystem::path fromEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::filesystem::path(v) : std::filesystem::path();
}

}  // namespace

// Stores the number as four little-endian bytes: 0x12345678 becomes 78 56 34 12, the order
// formatTree reads back.
RegistryValue RegistryValue::dword(std::uint32_t v) {
  std::string d(4, '\0');
  for (int i = 0; i < 4; ++i) d[i] = char(v >> (8 * i) & 0xff);
  return {RegistryType::kDword, d};
}

RegistryValue RegistryValue::string(std::string_view s) {
  return {RegistryType::kString, std::string(s)};
}

// TRV_REGISTRY_FILE is taken as given, even when relative. The fallbacks need an absolute
// XDG_DATA_HOME or HOME, so with neither the result is nothing.
std::optional<std::filesystem::path> defaultRegistryFile() {
  if (auto p = fromEnv("TRV_REGISTRY_FILE"); !p.empty()) return p;
  if (auto p = xdgFolder("XDG_DATA_HOME")) return *p / "trv" / "registry";
  if (auto h = homeFolder()) return *h / ".local" / "share" / "trv" / "registry";
  return std::nullopt;
}

FileRegistry::FileRegistry(std::filesystem::path file) : file_(std::move(file)) {}

// Every method checks the key path before touching the file, so an invalid path returns
// kInvalidName without taking a lock.
RegistryStatus FileRegistry::findKey(std::string_view key) {
  if (!validKeyPath(key)) return RegistryStatus::kInvalidName;
  return readOnly(file_, [&](Tree& t) {
    return platform::findKey(t, key) ? RegistryStatus::kOk : RegistryStatus::kNotFound;
  });
}

RegistryStatus FileRegistry::createKey(std::string_view key) {
  if (!validKeyPath(key)) return RegistryStatus::kInvalidName;
  return change(file_, [&](Tree& t, bool& changed) {
    // Walks each prefix that ends before a backslash, then the whole path. For A\B\C it ensures A,
    // A\B and A\B\C in that order, which keeps parents before children. The search starts at 1
    // because a leading backslash was already rejected.
    for (std::size_t end = 0; end != std::string_view::npos;) {
      end = key.find('\\', end + 1);
      std::string_view part = key.substr(0, end);
      if (!platform::findKey(t, part)) {
        t.keys.push_back({std::string(part), {}});
        // Creating a key that already exists changes nothing and does not rewrite the file.
        changed = true;
      }
    }
    return RegistryStatus::kOk;
  });
}

RegistryStatus FileRegistry::deleteKey(std::string_view key) {
  if (!validKeyPath(key)) return RegistryStatus::kInvalidName;
  return change(file_, [&](Tree& t, bool& changed) {
    Key* k = platform::findKey(t, key);
    if (!k) return RegistryStatus::kNotFound;
    // A key with subkeys is refused, not deleted along with them.
    if (hasSubkeys(t, key)) return RegistryStatus::kHasSubkeys;
    t.keys.erase(t.keys.begin() + (k - t.keys.data()));
    changed = true;
    return RegistryStatus::kOk;
  });
}

RegistryRead FileRegistry::readValue(std::string_view key, std::string_view name) {
  if (!validKeyPath(key)) return {RegistryStatus::kInvalidName, {}};
  return readOnly(file_, [&](Tree& t) {
    Key* k = platform::findKey(t, key);
    if (!k) return RegistryRead{RegistryStatus::kNotFound, {}};
    for (const auto& [n, v] : k->values)
      if (sameName(n, name)) return RegistryRead{RegistryStatus::kOk, v};
    return RegistryRead{RegistryStatus::kNotFound, {}};
  });
}

RegistryStatus FileRegistry::writeValue(std::string_view key, std::string_view name,
                                        const RegistryValue& value) {
  if (!validKeyPath(key)) return RegistryStatus::kInvalidName;
  return change(file_, [&](Tree& t, bool& changed) {
    Key* k = platform::findKey(t, key);
    if (!k) return RegistryStatus::kNotFound;
    // Set before the search because both branches alter the key, so writing the same value again
    // still rewrites the file.
    changed = true;
    for (auto& [n, v] : k->values) {
      if (sameName(n, name)) {
        // Replacing keeps the name's first spelling and its place among the values.
        v = value;
        return RegistryStatus::kOk;
      }
    }
    k->values.emplace_back(std::string(name), value);
    return RegistryStatus::kOk;
  });
}

RegistryStatus FileRegistry::deleteValue(std::string_view key, std::string_view name) {
  if (!validKeyPath(key)) return RegistryStatus::kInvalidName;
  return change(file_, [&](Tree& t, bool& changed) {
    Key* k = platform::findKey(t, key);
    if (!k) return RegistryStatus::kNotFound;
    auto it = std::find_if(k->values.begin(), k->values.end(),
                           [&](const auto& nv) { return sameName(nv.first, name); });
    if (it == k->values.end()) return RegistryStatus::kNotFound;
    k->values.erase(it);
    changed = true;
    return RegistryStatus::kOk;
  });
}

RegistryNames FileRegistry::valueNames(std::string_view key) {
  if (!validKeyPath(key)) return {RegistryStatus::kInvalidName, {}};
  return readOnly(file_, [&](Tree& t) {
    Key* k = platform::findKey(t, key);
    if (!k) return RegistryNames{RegistryStatus::kNotFound, {}};
    RegistryNames r{RegistryStatus::kOk, {}};
    for (const auto& nv : k->values) r.names.push_back(nv.first);
    return r;
  });
}

RegistryNames FileRegistry::subkeyNames(std::string_view key) {
  if (!validKeyPath(key)) return {RegistryStatus::kInvalidName, {}};
  return readOnly(file_, [&](Tree& t) {
    // The parent must exist. Only direct children are listed: for key A, A\B is listed as B and
    // A\B\C is skipped.
    if (!platform::findKey(t, key)) return RegistryNames{RegistryStatus::kNotFound, {}};
    RegistryNames r{RegistryStatus::kOk, {}};
    const std::string prefix = std::string(key) + "\\";
    for (const auto& k : t.keys) {
      if (!startsWithNoCase(k.path, prefix)) continue;
      std::string_view rest = std::string_view(k.path).substr(prefix.size());
      if (rest.find('\\') == std::string_view::npos) r.names.emplace_back(rest);
    }
    return r;
  });
}

}  // namespace trv::platform
