#pragma once
// The address book shown by a program of its own: for a caller of the mail system that has a
// display but no desktop front end of ours (the mail library's callers). The program reads the
// request (address_dialog_wire.h) on its standard input to its end, shows the address book as
// the case tracker shows it, writes its answer on its standard output and exits: 0 when
// recipients were chosen, anything else for a cancel. The compose dialog is not offered this way
// and acts as cancelled.
//
// chooseRecipients waits as long as the user takes; `waitOutside` runs that wait (for a program
// thread: without its baton). Thread-safe as far as each call's own process goes.

#include <filesystem>
#include <functional>

#include "runtime/mail/mail_dialogs.h"

namespace trv::mail {

class ProcessAddressDialogs final : public MailDialogs {
 public:
  using WaitOutside = std::function<void(const std::function<void()>&)>;

  ProcessAddressDialogs(std::filesystem::path program, WaitOutside waitOutside = {})
      : program_(std::move(program)), waitOutside_(std::move(waitOutside)) {}

  // Nothing for a cancel, and when the program cannot be started or answers nothing usable.
  std::optional<std::vector<MapiRecipDesc>> chooseRecipients(
      const AddressRequest& request) override;
  std::optional<MapiMessage> composeMessage(const MapiMessage&,
                                            const std::vector<AddressEntry>&) override {
    return std::nullopt;
  }

 private:
  std::filesystem::path program_;
  WaitOutside waitOutside_;
};

}  // namespace trv::mail
