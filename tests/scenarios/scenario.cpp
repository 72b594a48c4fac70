/*
 * Turns scenario text into steps of tokens, and token values into what steps use. parseScenario
 * splits the text into lines, skips blank lines and '#' lines, and cuts each line into quoted
 * tokens or bare words. In a quoted token, escaped resolves the escapes into text while raw keeps
 * them; a bare word is kept as written. splitAssignment and menuPath then reread a token's text or
 * raw, and resolveValue turns d: and t: values into numbers through the date_time functions.
 */
#include "tests/scenarios/scenario.h"

#include <charconv>

#include "runtime/text/date_time.h"

namespace trv::scenario {
namespace {

// The whole of s must be consumed; from_chars accepts a leading minus sign but no plus sign or
// blanks.
bool number(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// Appends what the escape "\\e" stands for; false for an unknown escape.
bool escaped(char e, std::string& to) {
  switch (e) {
    case 'n':
      to += '\n';
      return true;
    case 'r':
      to += '\r';
      return true;
    case 't':
      to += '\t';
      return true;
    case '"':
    case '\\':
    case '/':  // a slash inside a menu item's text
      to += e;
      return true;
    default:
      return false;
  }
}

}  // namespace

Parsed parseScenario(std::string_view text) {
  Parsed out;
  int lineNo = 0;
  std::size_t at = 0;
  // Using <= lets a last line without a newline be read; the breaks at end == text.size() stop
  // after the final line, so "a\n" yields one step.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = line.find_first_not_of(" \t");
    // Only a '#' as the first non-blank character makes a comment; a later '#' is part of a word.
    if (first == std::string_view::npos || line[first] == '#') {
      if (end == text.size()) break;
      continue;
    }
    Step step;
    step.line = lineNo;
    step.source = std::string(line.substr(first));
    std::size_t i = first;
    while (i < line.size()) {
      if (line[i] == ' ' || line[i] == '\t') {
        ++i;
        continue;
      }
      Token tok;
      if (line[i] == '"') {
        tok.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          char c = line[i++];
          if (c == '"') {
            closed = true;
            break;
          }
          // raw keeps both the backslash and the escaped character, while text gets what escaped
          // appends: "a\"b" has raw a\"b and text a"b. A backslash that ends the line is kept
          // literally, and the token then fails as an unclosed quote.
          tok.raw += c;
          if (c == '\\' && i < line.size()) {
            char e = line[i++];
            tok.raw += e;
            if (!escaped(e, tok.text)) {
              out.error = "line " + std::to_string(lineNo) + ": unknown escape \\" + e;
              return out;
            }
            continue;
          }
          tok.text += c;
        }
        if (!closed) {
          out.error = "line " + std::to_string(lineNo) + ": unclosed quote";
          return out;
        }
      } else {
        // A bare word; KEY="value" keeps its quoted part inside the word.
        bool inQuote = false;
        // A quote toggles inQuote so blanks inside it stay in the word, and a backslash inside the
        // quote copies the next character along with it. CLI:SName="ACME Ltd" is therefore one
        // unquoted token whose text and raw are equal and keep both quotes.
        while (i < line.size() && (inQuote || (line[i] != ' ' && line[i] != '\t'))) {
          if (inQuote && line[i] == '\\' && i + 1 < line.size()) {
            tok.text += line[i++];  // an escape: \" does not end the quote
          } else if (line[i] == '"') {
            inQuote = !inQuote;
          }
          tok.text += line[i++];
        }
        tok.raw = tok.text;
      }
      step.tokens.push_back(std::move(tok));
    }
    out.steps.push_back(std::move(step));
    if (end == text.size()) break;
  }
  return out;
}

std::optional<Assignment> splitAssignment(const Token& word) {
  const std::string& t = word.text;
  const auto eq = t.find('=');
  // A word that begins with "=" has no field name, so it gives nothing.
  if (eq == std::string::npos || eq == 0) return std::nullopt;
  Assignment out{t.substr(0, eq), Token{t.substr(eq + 1), word.quoted}};
  const std::string_view v = std::string_view(t).substr(eq + 1);
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') {
    out.value.raw = out.value.text;
    return out;
  }
  // FIELD="VALUE": the quotes belong to the value's spelling, not to the value.
  out.value.text.clear();
  out.value.raw = std::string(v.substr(1, v.size() - 2));
  // Escapes are resolved between the outer quotes; a backslash just before the closing quote (k +
  // 2 >= v.size()) or an unknown escape gives nothing. The value "" gives an empty text and an
  // empty raw.
  for (std::size_t k = 1; k + 1 < v.size(); ++k) {
    if (v[k] != '\\') {
      out.value.text += v[k];
    } else if (k + 2 >= v.size() || !escaped(v[++k], out.value.text)) {
      return std::nullopt;
    }
  }
  return out;
}

std::vector<std::string> menuPath(const Token& token) {
  std::vector<std::string> out(1);
  // A quoted token is split on raw, because its text has already turned "\/" into "/". There is
  // always at least one item, an empty one for an empty token, and escapes other than n, r and t
  // stand for the character itself.
  const std::string& r = token.quoted ? token.raw : token.text;
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (r[i] == '/') {
      out.emplace_back();
    } else if (r[i] == '\\' && i + 1 < r.size()) {
      const char e = r[++i];
      out.back() += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
    } else {
      out.back() += r[i];
    }
  }
  return out;
}

std::optional<std::string> resolveValue(const Token& token) {
  std::string_view s = token.text;
  if (token.quoted) return token.text;
  if (s.starts_with("d:")) {
    s.remove_prefix(2);
    int y = 0, m = 0, d = 0;
    // Only exactly YYYY-MM-DD is accepted: "d:2002-5-6" is rejected by its length, and dateNumber
    // rejects impossible dates such as 2002-02-30.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !number(s.substr(0, 4), y) ||
        !number(s.substr(5, 2), m) || !number(s.substr(8, 2), d))
      return std::nullopt;
    auto n = text::dateNumber(y, m, d);
    if (!n) return std::nullopt;
    return std::to_string(*n);
  }
  if (s.starts_with("t:")) {
    s.remove_prefix(2);
    // The hour has one digit or two; minutes and seconds two.
    const std::size_t colon = s.find(':');
    // The colon must follow one or two hour digits, and the rest must be MM or MM:SS. "t:9:07"
    // gives colon 1, hour 9 and rest "07"; "t:9:7" fails on the rest's length and "t::00" on the
    // colon's position.
    if (colon != 1 && colon != 2) return std::nullopt;
    const std::string_view rest = s.substr(colon + 1);
    int h = 0, mi = 0, se = 0;
    if (!number(s.substr(0, colon), h) || (rest.size() != 2 && rest.size() != 5) ||
        !number(rest.substr(0, 2), mi))
      return std::nullopt;
    if (rest.size() == 5 && (rest[2] != ':' || !number(rest.substr(3, 2), se))) return std::nullopt;
    auto n = text::timeNumber(h, mi, se);
    if (!n) return std::nullopt;
    return std::to_string(*n);
  }
  return token.text;
}

}  // namespace trv::scenario
