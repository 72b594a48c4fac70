#pragma once
// Mail addresses as the mail system accepts them: "local@domain", where the local part is ASCII
// (a dot-atom, or a quoted string such as "\"ann smith\"@example.com") and the domain may be an
// internationalised one ("ann@münchen.example"), optionally written as "Name <local@domain>"
// (the name quoted as RFC 5322 allows) or with an "SMTP:" prefix.
//
// Pure functions, thread-safe. Anything that could break out of a header or a command line
// (line breaks, NUL bytes, a leading "-", more than one address) is refused, never repaired.

#include <optional>
#include <string>
#include <string_view>

namespace trv::mail {

struct MailAddress {
  std::string name;     // may be empty
  std::string address;  // "local@domain"
  friend bool operator==(const MailAddress&, const MailAddress&) = default;
};

// True when text is one acceptable bare address.
bool isValidAddress(std::string_view text);

// The address as mail servers take it on an envelope: its domain in ASCII (IDNA) form.
std::string envelopeAddress(std::string_view address);

// Reads "local@domain", "SMTP:local@domain", "<local@domain>" or "Name <local@domain>"
// (blanks around the parts ignored, the name may be quoted, with escaped quotes inside).
// Nothing when the text holds no acceptable address, or more than one.
std::optional<MailAddress> parseAddress(std::string_view text);

// The text without blanks, tabs and line breaks at either end.
std::string_view trimmed(std::string_view text);

// Equal without regard to ASCII letter case.
bool equalAsciiNoCase(std::string_view a, std::string_view b);

}  // namespace trv::mail
