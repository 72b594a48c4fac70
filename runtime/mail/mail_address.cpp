/*
 * Checks and reads mail addresses. parseAddress trims the text, drops an "SMTP:" prefix and lets
 * GMime parse it in strict mode, then requires exactly one mailbox whose bare address passes
 * isValidAddress. isValidAddress splits the address at its last "@" and converts the domain to
 * ASCII with GLib. It then checks the local part as a dot-atom or a quoted string, and the
 * converted domain label by label. envelopeAddress applies only the domain conversion and
 * validates nothing. The functions keep no state between calls.
 */
#include "runtime/mail/mail_address.h"

#include <gmime/gmime.h>

#include <algorithm>

#include "runtime/mail/gmime_support.h"

namespace trv::mail {
namespace {

// Only A to Z are lowered, so the result does not depend on the locale; every other byte, UTF-8
// bytes included, passes unchanged.
char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Space, control characters, DEL and every byte with the high bit set are refused first; the
// switch then refuses the listed specials, leaving the other printable ASCII.
bool isAtomChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7F) return false;
  switch (c) {
    case '<':
    case '>':
    case '(':
    case ')':
    case '[':
    case ']':
    case ',':
    case ';':
    case ':':
    case '\\':
    case '"':
    case '@':
      return false;
    default:
      return true;
  }
}

// Atom runs joined by single dots: "a.b" passes, while ".a", "a.", "a..b" and the empty string
// fail.
bool isDotAtom(std::string_view s) {
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  if (s.find("..") != std::string_view::npos) return false;
  return std::all_of(s.begin(), s.end(), isAtomChar);
}

// "ann smith" in double quotes: printable ASCII, a quote or backslash only after a backslash.
bool isQuotedString(std::string_view s) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
  // Only the characters between the two quotes are scanned, and a backslash takes the character
  // after it, so "a\"b" in quotes passes while "a"b" in quotes fails.
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    const auto u = static_cast<unsigned char>(s[i]);
    if (u < 0x20 || u >= 0x7F) return false;
    if (s[i] == '\\') {
      // The escaped character must come before the closing quote: for the four characters "a\" the
      // backslash would take the closing quote itself, so the text is refused.
      if (++i + 1 >= s.size()) return false;
      const auto e = static_cast<unsigned char>(s[i]);
      if (e < 0x20 || e >= 0x7F) return false;
    } else if (s[i] == '"') {
      return false;
    }
  }
  return true;
}

bool isValidLocalPart(std::string_view s) {
  // For a quoted local part, the 64-character limit counts the quotes and backslashes too.
  return s.size() <= 64 && (isDotAtom(s) || isQuotedString(s));
}

// The domain in the ASCII form that name servers and mail servers use ("münchen.example" ->
// "xn--mnchen-3ya.example"); nothing when it has no such form.
std::optional<std::string> asciiDomain(std::string_view domain) {
  // The copy gives GLib a NUL-terminated string; an embedded NUL would cut that string short, so
  // it is refused before the UTF-8 check.
  const std::string text(domain);
  if (text.find('\0') != std::string::npos || !g_utf8_validate(text.c_str(), -1, nullptr))
    return std::nullopt;
  // GLib allocates the result, or returns null when the name has no ASCII form; the result is
  // copied and then freed with g_free.
  char* ascii = g_hostname_to_ascii(text.c_str());
  if (ascii == nullptr) return std::nullopt;
  std::string out = ascii;
  g_free(ascii);
  return out;
}

bool isValidDomain(std::string_view s) {
  // The limits are 253 characters in all and 63 per label, and a label holds letters, digits and
  // hyphens with no hyphen at either end; a leading, trailing or doubled dot makes an empty label,
  // so "example.com." fails.
  if (s.empty() || s.size() > 253) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = s.find('.', start);
    const std::string_view label =
        s.substr(start, dot == std::string_view::npos ? s.npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (char c : label) {
      const bool ok =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
      if (!ok) return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

std::string_view trimmed(std::string_view text) {
  // Only space, tab, CR and LF count as blanks; form feed and vertical tab stay.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool equalAsciiNoCase(std::string_view a, std::string_view b) {
  // The lengths are compared first because std::equal with three iterators reads b only as far as
  // a's length.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowerAscii(x) == lowerAscii(y);
         });
}

bool isValidAddress(std::string_view text) {
  // A leading "-" is refused, as it could be taken for an option on a command line; the 254 limit
  // applies to the text as given, before its domain is converted.
  if (text.size() > 254 || text.empty() || text.front() == '-') return false;
  // The last "@" splits the address, so a quoted local part may hold "@": in "\"a@b\"@example.com"
  // the local part is "\"a@b\"".
  const std::size_t at = text.rfind('@');
  if (at == std::string_view::npos) return false;
  const auto domain = asciiDomain(text.substr(at + 1));
  // The domain is checked in its converted ASCII form, so an internationalised name passes through
  // its "xn--" labels.
  return isValidLocalPart(text.substr(0, at)) && domain && isValidDomain(*domain);
}

std::string envelopeAddress(std::string_view address) {
  const std::size_t at = address.rfind('@');
  // Text without "@" comes back unchanged, and a domain with no ASCII form is kept as written.
  if (at == std::string_view::npos) return std::string(address);
  const auto domain = asciiDomain(address.substr(at + 1));
  return std::string(address.substr(0, at + 1)) +
         (domain ? *domain : std::string(address.substr(at + 1)));
}

std::optional<MailAddress> parseAddress(std::string_view text) {
  text = trimmed(text);
  // A CR, LF or NUL anywhere in the trimmed text refuses it; the three-character view is needed
  // because the literal alone would end at its NUL.
  if (text.empty() || text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    return std::nullopt;
  // The prefix matches in any letter case, "smtp:" included, and the blanks after it are trimmed
  // as well.
  if (text.size() >= 5 && equalAsciiNoCase(text.substr(0, 5), "SMTP:"))
    text = trimmed(text.substr(5));
  // The mail library reads the forms RFC 5322 allows (quoted names and local parts, comments);
  // what it finds must then pass this system's own, narrower rule for a bare address.
  const auto mime = detail::useMimeLibrary();
  GMimeParserOptions* options = g_mime_parser_options_new();
  g_mime_parser_options_set_address_compliance_mode(options, GMIME_RFC_COMPLIANCE_STRICT);
  // The copy supplies the terminating NUL that the C parser needs.
  const std::string copy(text);
  detail::ObjectPtr<InternetAddressList> list(internet_address_list_parse(options, copy.c_str()));
  // The parser options are needed only during parsing, so they are freed at once.
  g_mime_parser_options_free(options);
  // A group, or more than one mailbox, gives no result: exactly one entry is accepted, and it must
  // be a mailbox.
  if (!list || internet_address_list_length(list.get()) != 1) return std::nullopt;
  InternetAddress* found = internet_address_list_get_address(list.get(), 0);
  if (!INTERNET_ADDRESS_IS_MAILBOX(found)) return std::nullopt;
  const char* address = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(found));
  // What GMime accepted is checked again under the narrower rule for a bare address.
  if (address == nullptr || !isValidAddress(address)) return std::nullopt;
  const char* name = internet_address_get_name(found);
  // A name that is not valid UTF-8 is dropped, so only the address remains.
  std::string shownName = name && g_utf8_validate(name, -1, nullptr) ? name : "";
  // An encoded name may carry line breaks and other controls: shown as blanks.
  for (char& c : shownName)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  // The name is trimmed after the controls become blanks, so a name ending in CR LF loses them
  // entirely.
  return MailAddress{std::string(trimmed(shownName)), address};
}

}  // namespace trv::mail
