#pragma once
// A window's position kept in the configuration file under a procedure's section ("Maximize",
// "XPos", "YPos", and "Width" and "Height" for a resizable window), for windows that are not a
// WindowController's own: the progress windows of the export and of the reports.

#include <string_view>

namespace trv::ini {
class IniSettings;
}
namespace trv::ui {
class Window;
}

namespace trv::forms {

// Puts the window where it was last saved under `section`; nothing when none was saved.
// Requires the baton.
void restoreWindowPosition(const ini::IniSettings& settings, std::string_view section,
                           ui::Window& window);
// Saves where the window is now under `section` (nothing while it is iconized). Requires the
// baton.
void saveWindowPosition(ini::IniSettings& settings, std::string_view section,
                        const ui::Window& window);

}  // namespace trv::forms
