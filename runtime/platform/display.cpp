/*
 * Decides from environment variables whether windows can be shown. For a local X display, it also
 * checks that the display's socket file exists. Nothing is cached, so each call reads the
 * environment afresh.
 */
#include "runtime/platform/display.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace trv::platform {
namespace {

bool set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

}  // namespace

bool hasDisplay() {
  if (set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM")) return true;
  if (!set("DISPLAY")) return false;
  const std::string display = std::getenv("DISPLAY");
  const auto colon = display.rfind(':');
  if (colon == std::string::npos) return true;
  const std::string host = display.substr(0, colon);
  if (!(host.empty() || host == "unix")) return true;
  // Takes the text between the colon and the first dot after it, so ":1.0" gives "1". With no dot,
  // the length runs past the end and substr stops there.
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  std::error_code ec;
  return std::filesystem::exists("/tmp/.X11-unix/X" + number, ec);
}

}  // namespace trv::platform
