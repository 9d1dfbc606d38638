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

// Looking back from `to` as far as `from`, tag by tag: the start tag of the
// measure (or, in a timewise score, of the part in a measure) that `to`
// stands in, npos when none is that near, and whether a <backup> stands
// between.
struct Scope {
  std::size_t start = std::string_view::npos;
  bool backup = false;
};
Scope scopeBefore(std::string_view text, std::size_t from, std::size_t to) {
  Scope scope;
  for (std::size_t at = to; at > from;) {
    --at;
    if (text[at] != '<') continue;
    const std::string_view rest = text.substr(at + 1, to - at - 1);
    const auto named = [&](std::string_view name) {
      return rest.size() > name.size() && rest.starts_with(name) && isNameEnd(rest[name.size()]);
    };
    if (named("measure") || named("part")) {
      scope.start = at;
      return scope;
    }
    scope.backup = scope.backup || named("backup");
  }
  return scope;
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

std::size_t findStartTag(std::string_view text, std::size_t from, std::string_view name) {
  for (std::size_t at = findTagNamed(text, from, name); at != std::string_view::npos;
       at = findTagNamed(text, at + 1, name)) {
    if (text.size() - at < name.size() + 2) return std::string_view::npos;
    if (isNameEnd(text[at + 1 + name.size()])) return at;
  }
  return std::string_view::npos;
}

PlaceInTime placeInTime(std::string_view text, std::size_t at) {
  const Scope scope = scopeBefore(text, at > kLookBack ? at - kLookBack : 0, at);
  // Without a <backup> before it in its measure, the file's order is time's.
  if (!scope.backup) return PlaceInTime{};
  if (scope.start == std::string_view::npos) return PlaceInTime{PlaceInTime::Place::kTooFar, 0};
  const std::size_t start = scope.start;
  const std::optional<TimeAt> time = timeAt(text, start, at);
  if (time && time->backedUp && time->notesBefore && time->time == 0) {
    return PlaceInTime{PlaceInTime::Place::kFromMeasureStart, start};
  }
  return PlaceInTime{};
}

}  // namespace notavo
