/*
 * Turns an address-book request and its answer into lines of tab-separated fields and reads them
 * back. Encoding escapes each field so tabs and line feeds stay separators; decoding splits the
 * text into lines, then fields, unescapes each, and refuses the whole text on any malformed field
 * or line it does not expect. A request's first line must be its header, followed by initial
 * recipients and book entries in any order; an answer is a lone "chosen" line followed by
 * recipient lines.
 */
#include "runtime/mail/address_dialog_wire.h"

#include <charconv>

namespace trv::mail {
namespace {

// The backslash is escaped as well, so unescaped can read each backslash as the start of an
// escape; every other byte passes as it is.
std::string escaped(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::optional<std::string> unescaped(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    // A backslash at the field's end, or one before any letter other than t, n, r or a backslash,
    // makes the field malformed.
    if (++i == s.size()) return std::nullopt;
    switch (s[i]) {
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

// The line's tab-separated fields, unescaped; nothing when one is malformed.
std::optional<std::vector<std::string>> fieldsOf(std::string_view line) {
  std::vector<std::string> fields;
  for (std::size_t at = 0;;) {
    const std::size_t tab = line.find('\t', at);
    // A field runs to the next tab or the line's end, so "a<tab>" yields "a" and an empty field,
    // and an empty line yields one empty field.
    auto field = unescaped(line.substr(at, tab == std::string_view::npos ? line.npos : tab - at));
    if (!field) return std::nullopt;
    fields.push_back(std::move(*field));
    if (tab == std::string_view::npos) return fields;
    at = tab + 1;
  }
}

// The whole text must be decimal digits within range: an empty text, a sign, a trailing character
// or an overflow gives nothing.
std::optional<std::uint64_t> numberOf(std::string_view s) {
  std::uint64_t n = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return n;
}

std::string recipientLine(const char* tag, const MapiRecipDesc& r) {
  // Four fields (tag, class number, name, address), the count recipientOf requires.
  return std::string(tag) + "\t" + std::to_string(r.recipClass) + "\t" + escaped(r.name) + "\t" +
         escaped(r.address) + "\n";
}

// Reads every line of text with `take`; false when a line is refused.
template <class Take>
bool eachLine(std::string_view text, Take take) {
  // A last line without a line feed is still read; a final line feed adds no empty line.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    auto fields = fieldsOf(text.substr(at, end - at));
    if (!fields || !take(*fields)) return false;
    at = end + 1;
  }
  return true;
}

std::optional<MapiRecipDesc> recipientOf(const std::vector<std::string>& f) {
  if (f.size() != 4) return std::nullopt;
  const auto cls = numberOf(f[1]);
  // A class number above kMapiBcc is refused.
  if (!cls || *cls > kMapiBcc) return std::nullopt;
  MapiRecipDesc r;
  r.recipClass = static_cast<std::uint32_t>(*cls);
  r.name = f[2];
  r.address = f[3];
  return r;
}

}  // namespace

std::string encodeAddressRequest(const AddressRequest& request) {
  std::string out = "request\t" + escaped(request.caption) + "\t" +
                    std::to_string(request.editFields) + "\t" + escaped(request.labels) + "\t" +
                    std::to_string(request.maxRecipients) + "\n";
  for (const MapiRecipDesc& r : request.initial) out += recipientLine("initial", r);
  for (const AddressEntry& e : request.book)
    out += "entry\t" + escaped(e.name) + "\t" + escaped(e.address) + "\n";
  return out;
}

std::optional<AddressRequest> decodeAddressRequest(std::string_view text) {
  AddressRequest request;
  bool headed = false;
  const bool read = eachLine(text, [&](const std::vector<std::string>& f) {
    if (!headed) {
      // The header has exactly five fields, with edit fields at most 4.
      if (f.size() != 5 || f[0] != "request") return false;
      const auto fields = numberOf(f[2]);
      const auto most = numberOf(f[4]);
      if (!fields || !most || *fields > 4) return false;
      request.caption = f[1];
      request.editFields = static_cast<std::uint32_t>(*fields);
      request.labels = f[3];
      request.maxRecipients = static_cast<std::size_t>(*most);
      headed = true;
      return true;
    }
    // f[0] always exists, since fieldsOf yields at least one field per line.
    if (f[0] == "initial") {
      auto r = recipientOf(f);
      if (r) request.initial.push_back(std::move(*r));
      return r.has_value();
    }
    if (f[0] == "entry" && f.size() == 3) {
      request.book.push_back({f[1], f[2]});
      return true;
    }
    return false;
  });
  // A text without lines, and so without a header, gives nothing.
  if (!read || !headed) return std::nullopt;
  return request;
}

std::string encodeAddressAnswer(const std::optional<std::vector<MapiRecipDesc>>& chosen) {
  // A cancel is the empty text, which decodeAddressAnswer reads as nothing.
  if (!chosen) return {};
  std::string out = "chosen\n";
  for (const MapiRecipDesc& r : *chosen) out += recipientLine("recipient", r);
  return out;
}

std::optional<std::vector<MapiRecipDesc>> decodeAddressAnswer(std::string_view text) {
  std::vector<MapiRecipDesc> chosen;
  bool headed = false;
  const bool read = eachLine(text, [&](const std::vector<std::string>& f) {
    // The first line must be exactly "chosen"; that line alone decodes to an empty list, not to a
    // cancel.
    if (!headed) return headed = f.size() == 1 && f[0] == "chosen";
    if (f[0] != "recipient") return false;
    auto r = recipientOf(f);
    if (r) chosen.push_back(std::move(*r));
    return r.has_value();
  });
  if (!read || !headed) return std::nullopt;
  return chosen;
}

}  // namespace trv::mail
