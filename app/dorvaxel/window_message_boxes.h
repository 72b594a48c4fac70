#pragma once
// The uninstaller's message boxes as windows, for a run started from the desktop (a display and,
// usually, no terminal to answer on). Requires a QApplication; call from its thread.

#include "uninstall/message_box.h"

namespace trv::app {

class WindowMessageBoxes final : public uninstall::MessageBoxes {
 public:
  // A modal box without an owner window; the text is shown as the characters it holds.
  uninstall::MessageAnswer show(const uninstall::MessageBoxRequest& request) override;
};

}  // namespace trv::app
