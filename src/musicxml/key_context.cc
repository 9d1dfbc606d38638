/*
 * Works out the interval by which each letter's notes move on each staff, part by part, as keys,
 * instrument shifts and tablature tunings come in. enterPart picks the state that the later calls
 * read and change. The first key, shift or request for an interval settles that part through
 * decide; later keys and shifts replace the intervals, worked out from the keys as written, which
 * are kept for this. Tunings stand apart from the intervals and only serve to turn strings into
 * pitches and back.
 */
#include "musicxml/key_context.h"

namespace notavo {

KeyContext::KeyContext(const FullTransposition& transposition) : transposition_(transposition) {}

void KeyContext::enterPart(std::string_view id) {
  auto found = parts_.find(id);
  if (found == parts_.end()) {
    Part part;
    // Its first key, wherever it stands: its notes before it are spelled in
    // it too.
    for (const PartKey& key : transposition_.firstKeys) {
      if (key.part == id) {
        part.firstFifths = key.fifths;
        break;
      }
    }
    found = parts_.emplace(std::string(id), std::move(part)).first;
  }
  // A std::map never moves its entries, so this pointer holds while other parts are added.
  part_ = &found->second;
}

KeyContext::Part& KeyContext::current() {
  // Elements before any part (there should be none) belong to a part of
  // their own.
  if (part_ == nullptr) enterPart("");
  return *part_;
}

// A key found by the look ahead wins over `firstFifths`, which counts only when there is none.
// Shifts and keys as written are left alone; the interval goes back to the run's, so callers check
// `decided` first.
void KeyContext::decide(Part& part, std::int64_t firstFifths) {
  part.decided = true;
  part.interval = transposition_.interval;
  part.ownKeys.clear();
  if (keysStay()) {
    // Before its first key a part has none: every letter natural.
    part.everyStaff = withinKey(*transposition_.diatonic, KeyAlters{});
    return;
  }
  part.everyStaff =
      LetterIntervals::all(moveKey(part.firstFifths.value_or(firstFifths), part.interval,
                                   transposition_.keptFifths, transposition_.keepSeven)
                               .interval);
}

// Staff 0 drops what single staves had, so a caller that sets both must set staff 0 first.
void KeyContext::setIntervals(Part& part, int staff, const LetterIntervals& intervals) {
  if (staff == 0) {
    part.everyStaff = intervals;
    part.ownKeys.clear();
    return;
  }
  for (auto& [number, own] : part.ownKeys) {
    if (number == staff) {
      own = intervals;
      return;
    }
  }
  part.ownKeys.emplace_back(staff, intervals);
}

// Needs keysStay(): the diatonic step is read without a check.
void KeyContext::onKeyInPlace(const KeyAlters& alters, int staff) {
  Part& part = current();
  if (!part.decided) decide(part, 0);
  setIntervals(part, staff, withinKey(*transposition_.diatonic, alters));
}

const SpelledInterval& KeyContext::partInterval() {
  Part& part = current();
  if (!part.decided) decide(part, 0);
  return part.interval;
}

// A staff without a shift of its own takes the part's interval. The 0 fifths given back for a key
// spelled step by step is only a filler, not a key of C.
MovedKey KeyContext::applyKey(Part& part, std::optional<std::int64_t> fifths, int staff) {
  SpelledInterval interval = part.interval;
  for (const auto& [number, own] : part.ownShifts) {
    if (number == staff) interval = own;
  }
  // A key spelled step by step has no place on the line of fifths: its notes
  // move by the part's interval.
  const MovedKey moved =
      fifths ? moveKey(*fifths, interval, transposition_.keptFifths, transposition_.keepSeven)
             : MovedKey{0, interval};
  setIntervals(part, staff, LetterIntervals::all(moved.interval));
  return moved;
}

MovedKey KeyContext::onKey(std::optional<std::int64_t> fifths, int staff) {
  Part& part = current();
  if (!part.decided) decide(part, fifths.value_or(0));
  if (staff == 0) {
    // Even without fifths this fills the outer optional, so onShift can tell a key spelled step by
    // step from no key yet.
    part.key = fifths;
    part.ownFifths.clear();
  } else {
    std::erase_if(part.ownFifths, [&](const auto& own) { return own.first == staff; });
    part.ownFifths.emplace_back(staff, fifths);
  }
  const MovedKey moved = applyKey(part, fifths, staff);
  // A staff with an interval of its own moves the key for all staves by it.
  if (staff == 0) {
    for (const auto& [number, own] : part.ownShifts) applyKey(part, fifths, number);
  }
  return moved;
}

void KeyContext::onShift(const SpelledInterval& shift, int staff) {
  Part& part = current();
  // Settled before the shift is stored; otherwise the next key would call decide and put the run's
  // interval back over it.
  if (!part.decided) decide(part, 0);
  // Counted from the run's interval, not from the last shift, so shifts replace each other: with a
  // run of 2 steps and 4 semitones, a shift of -1 and -2 gives 1 and 2, and a later shift of 0 and
  // 0 gives 2 and 4 again.
  const SpelledInterval interval{transposition_.interval.steps + shift.steps,
                                 transposition_.interval.semitones + shift.semitones};
  if (staff == 0) {
    part.interval = interval;
    part.ownShifts.clear();
  } else {
    std::erase_if(part.ownShifts, [&](const auto& own) { return own.first == staff; });
    part.ownShifts.emplace_back(staff, interval);
  }
  // The keys in force move anew; before the part's first key, as its first
  // key will.
  const std::optional<std::int64_t> every = part.key ? *part.key : part.firstFifths.value_or(0);
  // The order matters: staff 0 clears the staves' own intervals, then staves with a shift move the
  // common key by it, and last a staff's own key replaces the common one there.
  applyKey(part, every, 0);
  for (const auto& [number, own] : part.ownShifts) applyKey(part, every, number);
  for (const auto& [number, fifths] : part.ownFifths) applyKey(part, fifths, number);
}

std::int64_t KeyContext::movedFifths(std::int64_t fifths) {
  return moveKey(fifths, partInterval(), transposition_.keptFifths, transposition_.keepSeven)
      .fifths;
}

const LetterIntervals& KeyContext::ownIntervalFor(int staff) {
  Part& part = current();
  if (!part.decided) decide(part, 0);
  for (const auto& [number, interval] : part.ownKeys) {
    if (number == staff) return interval;
  }
  return part.everyStaff;
}

// A staff whose own key gives the same intervals as the rest does not count as different.
bool KeyContext::stavesDiffer() const {
  if (part_ == nullptr) return false;
  for (const auto& own : part_->ownKeys) {
    if (own.second != part_->everyStaff) return true;
  }
  return false;
}

void KeyContext::setStaves(int count) { current().staves = count; }

bool KeyContext::staffMatters() const {
  return part_ != nullptr && part_->staves > 1 && !part_->tunings.empty();
}

void KeyContext::setTuning(int staff, int line, std::int64_t semitone) {
  current().tunings[{staff, line}] = semitone;
}

void KeyContext::setStaffLines(int staff, int lines) { current().staffLines[staff] = lines; }

int KeyContext::linesOf(const Part& part, int staff) const {
  if (const auto given = part.staffLines.find(staff); given != part.staffLines.end()) {
    return given->second;
  }
  int highest = 0;
  for (const auto& [where, tuning] : part.tunings) {
    if (where.first == staff && where.second > highest) highest = where.second;
  }
  return highest;
}

bool KeyContext::hasTuning(int staff) const {
  if (part_ == nullptr) return false;
  for (const auto& [where, tuning] : part_->tunings) {
    if (where.first == staff) return true;
  }
  return false;
}

std::optional<std::int64_t> KeyContext::tuningOfString(int staff, int string) const {
  if (part_ == nullptr) return std::nullopt;
  const auto found = part_->tunings.find({staff, linesOf(*part_, staff) + 1 - string});
  if (found == part_->tunings.end()) return std::nullopt;
  return found->second;
}

std::optional<int> KeyContext::stringFor(int staff, std::int64_t semitone) const {
  if (part_ == nullptr) return std::nullopt;
  std::optional<int> bestLine;
  std::int64_t bestTuning = 0;
  for (const auto& [where, tuning] : part_->tunings) {
    if (where.first != staff || tuning > semitone) continue;
    if (!bestLine || tuning > bestTuning) {
      bestLine = where.second;
      bestTuning = tuning;
    }
  }
  if (!bestLine) return std::nullopt;
  return linesOf(*part_, staff) + 1 - *bestLine;
}

}  // namespace notavo
