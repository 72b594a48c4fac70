#pragma once
// Whether this process can show windows at a desktop.

namespace trv::platform {

// True when the environment names a Wayland display, a Qt platform, a remote X display, or a
// local X display whose socket exists (a stale DISPLAY left in a terminal is no display).
bool hasDisplay();

}  // namespace trv::platform
