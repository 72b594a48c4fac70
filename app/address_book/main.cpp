// trvnel-address-book: the address book, shown for a program that uses the mail library and has
// a display. Reads the request on standard input, shows the case tracker's own address-book
// window, writes the chosen recipients on standard output; exit 0 when some were chosen, 1 for
// a cancel, 2 for a request it cannot read.

#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "gui/desktop/run_desktop.h"
#include "runtime/mail/address_dialog_wire.h"
#include "runtime/mail/window_mail_dialogs.h"
#include "runtime/text/clock.h"

int main(int argc, char** argv) {
  using namespace trv;
  const std::string input{std::istreambuf_iterator<char>(std::cin),
                          std::istreambuf_iterator<char>()};
  const std::optional<mail::AddressRequest> request = mail::decodeAddressRequest(input);
  if (!request) {
    std::fprintf(stderr, "trvnel-address-book: no address-book request on standard input\n");
    return 2;
  }
  std::optional<std::vector<mail::MapiRecipDesc>> chosen;
  const text::SystemClock clock;
  gui::DesktopOptions options;
  options.applicationTitle = "Address Book";
  options.desktopFileName = "trvnel01";
  (void)gui::runDesktop(
      argc, argv, clock,
      [&](ui::UiRuntime& ui, report::ReportOutput&) {
        mail::WindowMailDialogs dialogs(ui);
        chosen = dialogs.chooseRecipients(*request);
      },
      options);
  std::cout << mail::encodeAddressAnswer(chosen) << std::flush;
  return chosen ? 0 : 1;
}
