/*
 * Moves a window to the placement IniSettings keeps under a section, and stores its present
 * placement there. Each function reads the window's current placement, so whatever the settings do
 * not hold is kept as it is.
 */
#include "runtime/forms/window_position.h"

#include "runtime/ini/ini_settings.h"
#include "runtime/ui/window.h"

namespace trv::forms {

void restoreWindowPosition(const ini::IniSettings& settings, std::string_view section,
                           ui::Window& window) {
  const auto saved = settings.RestoreWindowPosition(section, window.resizable());
  if (!saved) return;
  ui::Placement place = window.placement();
  place.maximized = saved->maximized;
  place.x = saved->x;
  place.y = saved->y;
  // Width and height are taken only when the saved entry says it holds a size; otherwise the
  // window keeps the size it has.
  if (saved->sized) {
    place.width = saved->width;
    place.height = saved->height;
  }
  window.setPlacement(place);
}

void saveWindowPosition(ini::IniSettings& settings, std::string_view section,
                        const ui::Window& window) {
  const ui::Placement& p = window.placement();
  settings.SaveWindowPosition(
      section, ini::WindowPlacement{p.iconized, p.maximized, p.x, p.y, p.width, p.height},
      window.resizable());
}

}  // namespace trv::forms
