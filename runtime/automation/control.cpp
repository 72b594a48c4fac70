/*
 * Resolves text paths against an automation object to read, perform or set members, and hands out
 * numbered references for objects met on the way. It also holds the registry of classes by name
 * and the table of controls by window and number. read, perform and set all go through walk, which
 * starts at the control's own object or at a referenced one. referenceTo numbers objects and
 * lookup finds them again; both stamp a use counter that decides which references a trim forgets.
 */
#include "runtime/automation/control.h"

#include <algorithm>
#include <vector>

#include "runtime/automation/path.h"

namespace trv::automation {
namespace {

// Lowers ASCII letters only, so case is ignored just for A to Z; every other byte stays as it is.
std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// Each successful lookup stamps a fresh use number, which moves a reference that is used again to
// the back of the trimming order.
ObjectPtr Control::lookup(std::uint64_t reference) {
  auto it = references_.find(reference);
  if (it == references_.end()) return nullptr;
  it->second.lastUse = ++uses_;
  return it->second.object;
}

std::string Control::referenceTo(const ObjectPtr& object) {
  // An object that already has a number gets its old reference back, found by address, so reading
  // the same object twice gives the same text.
  if (auto it = numbers_.find(object.get()); it != numbers_.end()) {
    references_[it->second].lastUse = ++uses_;
    return referenceText(it->second);
  }
  // Forget the references used longest ago, half a table at a time, so that a long walk over
  // a folder does not keep every message it passed.
  if (references_.size() - keptCount_ >= 2 * kReferencesKept) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> byUse;  // last use, reference
    byUse.reserve(references_.size());
    for (const auto& [number, held] : references_)
      if (!held.kept) byUse.emplace_back(held.lastUse, number);
    const std::size_t drop = byUse.size() - kReferencesKept;
    // After this partial sort the first drop entries hold the smallest last-use numbers, the
    // oldest ones, in no particular order.
    std::nth_element(byUse.begin(), byUse.begin() + static_cast<std::ptrdiff_t>(drop), byUse.end());
    for (std::size_t i = 0; i < drop; ++i) {
      // Both maps are erased together, so numbers_ never names a forgotten reference.
      numbers_.erase(references_[byUse[i].second].object.get());
      references_.erase(byUse[i].second);
    }
  }
  const std::uint64_t number = nextReference_++;
  references_[number] = Held{object, ++uses_};
  numbers_[object.get()] = number;
  return referenceText(number);
}

bool Control::keep(std::string_view reference) {
  PathReader reader(reference);
  const auto number = reader.reference();
  // Only a text that is exactly one reference is accepted; keeping an already kept reference does
  // not count it twice.
  if (!number || !reader.atEnd()) return false;
  auto it = references_.find(*number);
  if (it == references_.end()) return false;
  if (!it->second.kept) ++keptCount_;
  it->second.kept = true;
  return true;
}

std::optional<Value> Control::walk(std::string_view path, const std::string_view* setValue) {
  PathReader reader(path);
  ObjectPtr current = object_;
  if (auto ref = reader.reference()) {
    current = lookup(*ref);
    if (!current) return std::nullopt;
    // A reference alone can be read but not set.
    if (reader.atEnd()) {
      if (setValue) return std::nullopt;
      return Value(current);
    }
  }
  for (;;) {
    // The callback lets the reader ask the current object about a member name while it parses the
    // segment.
    auto segment = reader.next([&](std::string_view m) { return current->shape(m); });
    if (!segment) return std::nullopt;
    if (reader.atEnd() && setValue) {
      // A last segment written as a call cannot be set; otherwise the object's own set decides,
      // and success gives an empty value.
      if (segment->called || !current->set(segment->member, *setValue)) return std::nullopt;
      return Value();
    }
    std::optional<Value> value = current->get(segment->member, segment->args);
    if (!value) return std::nullopt;
    if (reader.atEnd()) return value;
    auto* next = std::get_if<ObjectPtr>(&*value);
    // Every value before the last segment must be a non-null object, or the walk fails.
    if (!next || !*next) return std::nullopt;
    current = *next;
  }
}

std::string Control::read(std::string_view path) {
  std::optional<Value> value = walk(path, nullptr);
  if (!value) return std::string(kReadFailed);
  if (auto* text = std::get_if<std::string>(&*value)) return *text;
  if (auto* number = std::get_if<std::int64_t>(&*value)) return std::to_string(*number);
  if (auto* object = std::get_if<ObjectPtr>(&*value))
    return *object ? referenceTo(*object) : std::string(kReadFailed);
  // Any alternative other than text, number or object reads as empty text.
  return {};
}

bool Control::perform(std::string_view path) {
  return walk(path, nullptr).has_value();
}

bool Control::set(std::string_view path, std::string_view value) {
  return walk(path, &value).has_value();
}

void ClassRegistry::add(std::string className, Factory factory) {
  factories_[lowered(className)] = std::move(factory);
}

ObjectPtr ClassRegistry::create(std::string_view className) const {
  auto it = factories_.find(lowered(className));
  return it == factories_.end() || !it->second ? nullptr : it->second();
}

Control* Controls::create(std::uint64_t window, int number, std::string_view className) {
  // The old control is erased first, so when the class is unknown no control is left at this
  // position.
  controls_.erase({window, number});
  ObjectPtr object = classes_.create(className);
  if (!object) return nullptr;
  auto control = std::make_unique<Control>(std::move(object));
  Control* out = control.get();
  controls_[{window, number}] = std::move(control);
  return out;
}

Control* Controls::find(std::uint64_t window, int number) const {
  auto it = controls_.find({window, number});
  return it == controls_.end() ? nullptr : it->second.get();
}

void Controls::destroy(std::uint64_t window, int number) {
  controls_.erase({window, number});
}

}  // namespace trv::automation
