#include "musicxml/keys_in_time.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "music/numbers.h"
#include "stream/tag_set_search.h"
#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// The last start tag named `name` in text[from, to); npos when none.
std::size_t lastStartTag(std::string_view text, std::size_t from, std::size_t to,
                         std::string_view name) {
  const std::string_view stretch = text.substr(from, to - from);
  std::size_t at = stretch.size();
  while (at > 0) {
    at = stretch.rfind(name, at - 1);
    if (at == std::string_view::npos) return at;
    const std::size_t after = at + name.size();
    if (at > 0 && stretch[at - 1] == '<' && after < stretch.size() && isNameEnd(stretch[after])) {
      return from + at - 1;
    }
  }
  return std::string_view::npos;
}

// The time, in divisions from the measure's start, at `to` of the measure
// whose start tag is at `from`, with whether a <backup> and a note that
// lasts come before it; nothing when the stretch cannot be read so
// (markup, a duration not a whole number).
struct TimeAt {
  std::int64_t time = 0;
  bool backedUp = false;
  bool notesBefore = false;
};
std::optional<TimeAt> timeAt(std::string_view text, std::size_t from, std::size_t to) {
  const std::string_view stretch = text.substr(0, to);
  enum class In { kNone, kNote, kBackup, kForward } in = In::kNone;
  bool chord = false;
  std::int64_t duration = 0;
  TimeAt at;
  TagWalker walker(stretch, from);
  while (const std::optional<Tag> tag = walker.next()) {
    const std::string_view name = tag->name;
    if (tag->kind != Tag::Kind::kEnd) {
      if (name == "note" && tag->kind == Tag::Kind::kStart) {
        in = In::kNote;
        chord = false;
        duration = 0;
      } else if (name == "backup" || name == "forward") {
        in = name == "backup" ? In::kBackup : In::kForward;
        duration = 0;
      } else if (name == "chord" && in == In::kNote) {
        chord = true;
      } else if (name == "duration" && in != In::kNone && tag->kind == Tag::Kind::kStart) {
        const std::size_t close = std::min(stretch.find('<', tag->end), stretch.size());
        const std::optional<std::int64_t> value =
            parseWholeNumber(trimmed(stretch.substr(tag->end, close - tag->end)));
        if (!value || *value < 0) return std::nullopt;
        duration = *value;
      }
      continue;
    }
    // Durations are at most a million and the stretch is short: no sum
    // comes near the bounds.
    if (name == "note" && in == In::kNote) {
      if (!chord) at.time += duration;
      at.notesBefore = at.notesBefore || duration > 0;
    } else if (name == "backup" && in == In::kBackup) {
      at.time -= duration;
      at.backedUp = true;
    } else if (name == "forward" && in == In::kForward) {
      at.time += duration;
    } else {
      continue;
    }
    in = In::kNone;
  }
  // Walking stops early at markup it cannot pass in the stretch.
  if (stretch.find('<', walker.position()) != std::string_view::npos) return std::nullopt;
  return at;
}

}  // namespace

std::size_t findKeyTag(std::string_view text, std::size_t from) {
  static const TagSet kK("k");
  for (std::size_t at = findTagStartingWith(text, from, kK); at != std::string_view::npos;
       at = findTagStartingWith(text, at + 1, kK)) {
    if (text.size() - at < 5) return std::string_view::npos;
    if (text.substr(at + 1, 3) == "key" && isNameEnd(text[at + 4])) return at;
  }
  return std::string_view::npos;
}

KeyInTime keyInTime(std::string_view text, std::size_t keyAt) {
  const std::size_t earliest = keyAt > kKeyLookBack ? keyAt - kKeyLookBack : 0;
  // A measure's start, or in a timewise score its part's, whichever is later.
  const std::size_t measure = lastStartTag(text, earliest, keyAt, "measure");
  const std::size_t part = lastStartTag(text, earliest, keyAt, "part");
  std::size_t start = measure;
  if (part != std::string_view::npos && (measure == std::string_view::npos || part > measure)) {
    start = part;
  }
  if (start == std::string_view::npos) {
    const bool backup = lastStartTag(text, earliest, keyAt, "backup") != std::string_view::npos;
    return KeyInTime{backup ? KeyInTime::Place::kTooFar : KeyInTime::Place::kInFileOrder, 0};
  }
  const std::optional<TimeAt> at = timeAt(text, start, keyAt);
  if (at && at->backedUp && at->notesBefore && at->time == 0) {
    return KeyInTime{KeyInTime::Place::kFromMeasureStart, start};
  }
  return KeyInTime{};
}

}  // namespace notavo
