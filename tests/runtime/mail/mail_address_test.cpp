/*
 * Checks parseAddress, which reads one address written in any of several forms into a display name
 * and an address, and refuses input that could carry a second header, a list or a command-line
 * option. It also checks envelopeAddress, which gives the address with its domain in ASCII.
 */
#include "runtime/mail/mail_address.h"

#include <gtest/gtest.h>

namespace trv::mail {
namespace {

TEST(MailAddress, ReadsTheAcceptedForms) {
  struct Case {
    const char* text;
    MailAddress expected;
  };
  // An optional SMTP: prefix in either case and surrounding blanks are dropped, a punycode domain
  // is shown in Unicode, a quoted local part keeps its quotes, and parenthesised comments go. In
  // an encoded-word name the decoded CR and LF each become a space, giving "Ann  Bcc: x" with two
  // spaces.
  const Case cases[] = {
      {"jan@example.com", {"", "jan@example.com"}},
      {"  SMTP:jan@example.com ", {"", "jan@example.com"}},
      {"smtp:jan@example.com", {"", "jan@example.com"}},
      {"<jan@example.com>", {"", "jan@example.com"}},
      {"Jan de Vries <jan.de.vries@mail.example.nl>",
       {"Jan de Vries", "jan.de.vries@mail.example.nl"}},
      {"\"Vries, Jan\" <jan+desk@example.com>", {"Vries, Jan", "jan+desk@example.com"}},
      // What RFC 5322 and international domain names allow, as other programs write it.
      {"ann@m\xC3\xBCnchen.example", {"", "ann@m\xC3\xBCnchen.example"}},
      {"ann@xn--mnchen-3ya.example", {"", "ann@m\xC3\xBCnchen.example"}},
      {"\"ann smith\"@example.com", {"", "\"ann smith\"@example.com"}},
      {"\"Ann \\\"Boss\\\" Smith\" <ann@example.com>", {"Ann \"Boss\" Smith", "ann@example.com"}},
      {"Ann (the boss) <ann@example.com>", {"Ann", "ann@example.com"}},
      {"=?utf-8?q?Ann=0D=0ABcc=3A_x?= <a@example.com>", {"Ann  Bcc: x", "a@example.com"}},
  };
  for (const Case& c : cases) {
    const auto parsed = parseAddress(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
}

TEST(MailAddress, RefusesWhatCouldBreakAHeaderOrACommandLine) {
  // Each entry breaks one rule: missing or empty parts, doubled dots, a label starting with "-",
  // an unquoted blank, a raw line break, a leading "-" a sendmail command line could take as an
  // option, unmatched brackets, unquoted non-ASCII in the local part, two addresses or a group, a
  // control character inside quotes, and a byte never valid in UTF-8.
  const char* const bad[] = {
      "",
      "jan",
      "jan@",
      "@example.com",
      "jan@example..com",
      "jan@-example.com",
      "jan doe@example.com",
      "jan@example.com\r\nBcc: victim@example.com",
      "-oQ/tmp@example.com",
      "Jan <jan@example.com",
      "Jan <not an address>",
      "j\xC3\xA4n@example.com",
      "jan..x@example.com",
      "a@example.com, b@example.com",
      "Team: a@example.com;",
      "\"a\nBcc: victim@example.com\"@example.com",
      "\"a\\\x01\"@example.com",
      "jan@exa\xFFmple.com",
  };
  for (const char* text : bad) EXPECT_FALSE(parseAddress(text)) << text;
}

TEST(MailAddress, EnvelopesCarryTheDomainInAscii) {
  // Only the domain is turned into its punycode form; a quoted local part goes unchanged.
  EXPECT_EQ(envelopeAddress("ann@m\xC3\xBCnchen.example"), "ann@xn--mnchen-3ya.example");
  EXPECT_EQ(envelopeAddress("\"ann smith\"@example.com"), "\"ann smith\"@example.com");
}

}  // namespace
}  // namespace trv::mail
