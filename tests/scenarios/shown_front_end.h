#pragma once
// The headless front end, whose requests the scenario steps answer, with the windows also shown
// by another front end (a desktop, to measure the program as a user runs it): what the program
// shows goes to both, what it asks goes to the headless one alone.

#include "runtime/ui/front_end.h"
#include "runtime/ui/headless.h"

namespace trv::scenario {

class ShownFrontEnd final : public ui::FrontEnd {
 public:
  // `shown` may be null: the headless front end alone.
  ShownFrontEnd(ui::HeadlessFrontEnd& headless, ui::FrontEnd* shown)
      : headless_(headless), shown_(shown) {}

  void windowOpened(const ui::WindowSnapshot& s) override {
    headless_.windowOpened(s);
    if (shown_) shown_->windowOpened(s);
  }
  void windowChanged(const ui::WindowState& s) override {
    headless_.windowChanged(s);
    if (shown_) shown_->windowChanged(s);
  }
  void controlChanged(ui::WindowId w, const ui::ControlState& c) override {
    headless_.controlChanged(w, c);
    if (shown_) shown_->controlChanged(w, c);
  }
  void windowClosed(ui::WindowId w) override {
    headless_.windowClosed(w);
    if (shown_) shown_->windowClosed(w);
  }
  void request(ui::RequestId id, ui::WindowId owner, const ui::Request& r) override {
    headless_.request(id, owner, r);
  }
  void beep() override { headless_.beep(); }
  void bringToFront(ui::WindowId w) override {
    headless_.bringToFront(w);
    if (shown_) shown_->bringToFront(w);
  }
  void help(const std::string& file, const std::string& topic) override {
    headless_.help(file, topic);
  }
  std::optional<ui::ServiceResult> shellOpen(ui::RequestId id, const std::string& t) override {
    return headless_.shellOpen(id, t);
  }
  std::optional<ui::ServiceResult> copyWindowImage(ui::RequestId id, ui::WindowId w) override {
    return headless_.copyWindowImage(id, w);
  }
  void programEnded() override {
    headless_.programEnded();
    if (shown_) shown_->programEnded();
  }
  void sessionEnding() override { headless_.sessionEnding(); }

 private:
  ui::HeadlessFrontEnd& headless_;
  ui::FrontEnd* shown_;
};

}  // namespace trv::scenario
