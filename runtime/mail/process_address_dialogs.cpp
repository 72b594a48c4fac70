#include "runtime/mail/process_address_dialogs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "runtime/mail/address_dialog_wire.h"

extern char** environ;

namespace trv::mail {
namespace {

struct Pipe {
  int read = -1, write = -1;
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
  // A socket pair for what we write: a program that ends early must not end us by SIGPIPE.
  bool open(bool socket) {
    int fds[2];
    if (socket ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0
               : ::pipe2(fds, O_CLOEXEC) != 0)
      return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  void closeRead() {
    ::close(read);
    read = -1;
  }
  void closeWrite() {
    ::close(write);
    write = -1;
  }
};

bool writeAll(int fd, const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = ::send(fd, text.data() + at, text.size() - at, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// The answer is a few recipients: anything much longer is no answer.
constexpr std::size_t kMaxAnswer = 1 << 20;

}  // namespace

std::optional<std::vector<MapiRecipDesc>> ProcessAddressDialogs::chooseRecipients(
    const AddressRequest& request) {
  Pipe in, out;
  if (!in.open(true) || !out.open(false)) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);  // not the calling thread's mask
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::string program = program_.string();
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  in.closeRead();
  out.closeWrite();
  if (spawned != 0) return std::nullopt;

  // The program reads the whole request before it shows anything, so writing it first and then
  // reading the answer cannot stall either side.
  std::string answer;
  bool tooLong = false;
  int status = 0;
  const auto talk = [&] {
    const bool sent = writeAll(in.write, encodeAddressRequest(request));
    in.closeWrite();
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(out.read, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (answer.size() + static_cast<std::size_t>(n) > kMaxAnswer)
        tooLong = true;  // read on to the end, so the program is not left writing
      else
        answer.append(buf, static_cast<std::size_t>(n));
    }
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!sent) answer.clear();
  };
  if (waitOutside_)
    waitOutside_(talk);
  else
    talk();
  if (tooLong || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return decodeAddressAnswer(answer);
}

}  // namespace trv::mail
