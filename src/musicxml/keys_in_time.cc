#include "musicxml/keys_in_time.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "music/numbers.h"
#include "stream/tag_walker.h"
#include "stream/xml_text.h"

namespace notavo {

namespace {

// Looking back from `to` as far as `from`, tag by tag: the start tag of the
// measure (or, in a timewise score, of the part in a measure) that `to`
// stands in, npos when none is that near, and the last <backup> between.
struct Scope {
  std::size_t start = std::string_view::npos;
  std::size_t lastBackup = std::string_view::npos;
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
    if (scope.lastBackup == std::string_view::npos && named("backup")) scope.lastBackup = at;
  }
  return scope;
}

// The time, in divisions from the measure's start, at `to` of the measure,
// walking from `from` (its start tag, or an element between where the time
// was `at`), with whether a <backup> and a note that lasts come before it;
// nothing when the stretch cannot be read so (markup, a duration not a
// whole number).
struct TimeAt {
  std::int64_t time = 0;
  bool backedUp = false;
  bool notesBefore = false;
};
std::optional<TimeAt> timeAt(std::string_view text, std::size_t from, std::size_t to,
                             TimeAt at = {}) {
  const std::string_view stretch = text.substr(0, to);
  enum class In { kNone, kNote, kBackup, kForward } in = In::kNone;
  bool chord = false;
  std::int64_t duration = 0;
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

void MeasureSoFar::shiftBack(std::size_t by) {
  if (at == std::string_view::npos || at < by) {
    *this = MeasureSoFar{};
    return;
  }
  const auto back = [by](std::size_t& position) {
    if (position == std::string_view::npos) return;
    position = position < by ? std::string_view::npos : position - by;
  };
  at -= by;
  back(start);
  back(lastBackup);
  // A measure whose start has gone is looked for afresh.
  if (start == std::string_view::npos) timed = false;
}

PlaceInTime placeInTime(std::string_view text, std::size_t at, MeasureSoFar& soFar) {
  constexpr std::size_t npos = std::string_view::npos;
  const std::size_t earliest = at > kLookBack ? at - kLookBack : 0;
  // What was found for the element before holds up to it, where it lies
  // within the look back of this one.
  const bool known = soFar.at != npos && soFar.at < at && soFar.at >= earliest;
  Scope scope = scopeBefore(text, known ? soFar.at : earliest, at);
  const bool sameMeasure = known && scope.start == npos;
  if (sameMeasure) {
    scope.start = soFar.start != npos && soFar.start >= earliest ? soFar.start : npos;
    if (scope.lastBackup == npos) scope.lastBackup = soFar.lastBackup;
  }
  const std::size_t from = scope.start != npos ? scope.start : earliest;
  const bool backup = scope.lastBackup != npos && scope.lastBackup >= from;
  MeasureSoFar found{at, scope.start, scope.lastBackup};
  PlaceInTime place;
  if (backup && scope.start == npos) {
    place.place = PlaceInTime::Place::kTooFar;
  } else if (backup) {
    // Walked on from the element before in the same measure, or from the
    // measure's start.
    const bool goOn = sameMeasure && soFar.timed && soFar.start == scope.start;
    const std::optional<TimeAt> time =
        goOn ? timeAt(text, soFar.at, at, TimeAt{soFar.time, soFar.backedUp, soFar.notesBefore})
             : timeAt(text, scope.start, at);
    if (time) {
      found.timed = true;
      found.time = time->time;
      found.backedUp = time->backedUp;
      found.notesBefore = time->notesBefore;
      if (time->backedUp && time->notesBefore && time->time == 0) {
        place = PlaceInTime{PlaceInTime::Place::kFromMeasureStart, scope.start};
      }
    }
  }
  soFar = found;
  return place;
}

PlaceInTime placeInTime(std::string_view text, std::size_t at) {
  MeasureSoFar fresh;
  return placeInTime(text, at, fresh);
}

}  // namespace notavo
