/*
 * Turns a token into a control reference and resolves it against a window's current controls and
 * menu items, by number, equate, use name or shown text. A text lookup first pairs prompts with
 * input controls from their kinds in declaration order, so an input control can be found by its
 * prompt's text. Matches come back as numbers in the order found, each number once.
 * describeControls writes every control on one line for failure reports.
 */
#include "runtime/ui/control_lookup.h"

#include <algorithm>
#include <charconv>

#include "runtime/text/fixed_string.h"
#include "runtime/ui/window.h"

namespace trv::ui {

ControlRef parseControlRef(std::string_view token, bool quoted) {
  ControlRef ref;
  ref.name = std::string(token);
  // A quoted token stays a text reference whatever its first character, so a quoted "#19" is
  // looked up as the text #19.
  if (quoted) return ref;
  if (token.size() > 1 && token[0] == '#') {
    int n = 0;
    auto [p, ec] = std::from_chars(token.data() + 1, token.data() + token.size(), n);
    // Only a token that is all digits after '#' becomes a number: "#19" gives 19, while "#19x"
    // keeps By::Text and its whole name.
    if (ec == std::errc() && p == token.data() + token.size()) {
      ref.by = ControlRef::By::Number;
      ref.number = n;
    }
  } else if (token.size() > 1 && token[0] == '?') {
    ref.by = ControlRef::By::Equate;
  } else if (token.size() > 2 && token.front() == '{' && token.back() == '}') {
    ref.by = ControlRef::By::Use;
    ref.name = std::string(token.substr(1, token.size() - 2));
  }
  return ref;
}

namespace {

bool captioned(ControlKind k) {
  return k == ControlKind::Button || k == ControlKind::Check || k == ControlKind::Radio ||
         k == ControlKind::Tab;
}

// Controls that take no input sit between a row of prompts and its controls without breaking it.
bool keepsPairing(ControlKind k) {
  switch (k) {
    case ControlKind::Image:
    case ControlKind::String:
    case ControlKind::Group:
    case ControlKind::Box:
    case ControlKind::Line:
    case ControlKind::Progress:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool takesPrompt(ControlKind k) {
  return k == ControlKind::Entry || k == ControlKind::Spin || k == ControlKind::Combo ||
         k == ControlKind::DropList || k == ControlKind::Text;
}

std::vector<PromptPair> pairPrompts(std::span<const ControlKind> kinds) {
  std::vector<PromptPair> out;
  std::vector<std::size_t> row;  // the prompts of the current row
  std::size_t next = 0;          // the first of them still waiting for its control
  bool afterPrompt = false;      // the control before was a prompt: the row goes on
  auto dropRow = [&] {
    row.clear();
    next = 0;
  };
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const ControlKind k = kinds[i];
    if (k == ControlKind::Prompt) {
      // A prompt after any other control starts a new row; prompts of the old row still waiting
      // are dropped unpaired.
      if (!afterPrompt) dropRow();
      row.push_back(i);
      afterPrompt = true;
      continue;
    }
    afterPrompt = false;
    if (takesPrompt(k)) {
      // Example: Prompt, Prompt, Image, Combo, Entry gives (0,3) and (1,4); the Image keeps the
      // row, and next steps 0 to 1 to 2.
      if (next < row.size()) {
        out.push_back({row[next++], i});
      } else {
        // An input control with no prompt left ends the row, so no later control can take an older
        // prompt.
        dropRow();
      }
    } else if (!keepsPairing(k)) {
      dropRow();
    }
  }
  return out;
}

std::vector<int> findControls(const Window& window, const ControlRef& ref) {
  std::vector<int> out;
  const auto& cs = window.controls();
  switch (ref.by) {
    case ControlRef::By::Number:
      // A number counts if a control or a menu item has it; it is returned as given.
      if (window.control(ref.number) || window.menuItem(ref.number)) out.push_back(ref.number);
      break;
    case ControlRef::By::Equate:
      for (const auto& c : cs)
        if (text::equalNoCase(c.equate, ref.name)) out.push_back(c.number);
      for (const auto& m : window.state().menu)
        if (!m.separator && text::equalNoCase(m.equate, ref.name)) out.push_back(m.number);
      break;
    case ControlRef::By::Use:
      for (const auto& c : cs)
        if (text::equalNoCase(c.useName, ref.name)) out.push_back(c.number);
      break;
    case ControlRef::By::Text: {
      std::string want = withoutAmpersand(ref.name);
      std::vector<ControlKind> kinds;
      kinds.reserve(cs.size());
      for (const auto& c : cs) kinds.push_back(c.kind);
      std::vector<const ControlState*> labelledBy(cs.size(), nullptr);
      // labelledBy is indexed by position in controls(), which is the order the kinds were
      // collected in.
      for (const PromptPair& p : pairPrompts(kinds)) labelledBy[p.control] = &cs[p.prompt];
      for (std::size_t i = 0; i < cs.size(); ++i) {
        const auto& c = cs[i];
        // One control can match both by its caption and by its prompt; the pass below keeps it
        // once.
        if (captioned(c.kind) && withoutAmpersand(c.text) == want) out.push_back(c.number);
        if (labelledBy[i] && withoutAmpersand(labelledBy[i]->text) == want) out.push_back(c.number);
      }
      for (const auto& m : window.state().menu)
        if (!m.separator && withoutAmpersand(m.text) == want)
          out.push_back(m.button ? m.button : m.number);
      break;
    }
  }
  // A menu item that stands for a button of the same text names that one button.
  std::vector<int> distinct;
  // A linear search over the numbers kept so far keeps the first-found order.
  for (int n : out)
    if (std::find(distinct.begin(), distinct.end(), n) == distinct.end()) distinct.push_back(n);
  return distinct;
}

std::string describeControls(const Window& window) {
  std::string out;
  for (const auto& c : window.controls()) {
    out += "    #" + std::to_string(c.number);
    if (!c.equate.empty()) out += " " + c.equate;
    out += std::string(" ") + kindName(c.kind);
    if (!c.useName.empty()) out += " {" + c.useName + "}";
    out += " \"" + c.text + "\"";
    if (c.hidden) out += " hidden";
    if (c.disabled) out += " disabled";
    out += "\n";
  }
  return out;
}

}  // namespace trv::ui
