#include "musicxml/part_context.h"

#include <algorithm>

#include "music/pitch_range.h"

namespace notavo {

PartContext::PartContext(const FullTransposition& transposition) : transposition_(transposition) {}

void PartContext::enterPart(std::string_view id) {
  auto found = parts_.find(id);
  if (found == parts_.end()) {
    Part part;
    // Its first key, wherever it stands: its notes before it are spelled in
    // it too.
    for (const PartKey& key : transposition_.firstKeys) {
      if (key.part == id) {
        part.firstFifths = key.fifths;
        part.firstMinor = key.mode == "minor";
        // Its <transpose> at its first key, until one is read.
        part.transposing =
            key.sounding != key.fifths || (change() == PitchChange::kToWritten && key.forPart);
        part.awayFifths = key.sounding - key.fifths;
        break;
      }
    }
    if (const std::optional<ForInstrument>& instrument = transposition_.instrument) {
      part.rewritten = std::find(instrument->parts.begin(), instrument->parts.end(), id) !=
                       instrument->parts.end();
      if (part.rewritten) part.transposing = instrument->instrument->transposes();
    }
    part.order = parts_.size();
    part.outside.part = std::string(id);
    found = parts_.emplace(std::string(id), std::move(part)).first;
  }
  part_ = &found->second;
}

SpelledInterval PartContext::forInstrument(const Part& part, SpelledInterval interval) const {
  if (!part.rewritten) return interval;
  // From its sound to where the instrument reads it: the reverse of its
  // <transpose>.
  const SpelledInterval toSounding = transposition_.instrument->instrument->toSounding();
  return SpelledInterval{interval.steps - toSounding.steps,
                         interval.semitones - toSounding.semitones};
}

const Instrument* PartContext::instrumentOf(std::string_view id) const {
  const std::optional<ForInstrument>& instrument = transposition_.instrument;
  if (!instrument) return nullptr;
  const bool rewritten =
      std::find(instrument->parts.begin(), instrument->parts.end(), id) != instrument->parts.end();
  return rewritten ? instrument->instrument : nullptr;
}

void PartContext::countOutside(const SpelledPitch& pitch) {
  const Instrument* playing = instrument();
  const PitchRange range = playing->writtenRange();
  OutOfRange& outside = part_->outside;
  const double at = semitonesOf(pitch);
  if (at < semitonesOf(range.lowest)) {
    if (outside.below++ == 0 || at < semitonesOf(outside.lowest)) outside.lowest = pitch;
  } else if (at > semitonesOf(range.highest)) {
    if (outside.above++ == 0 || at > semitonesOf(outside.highest)) outside.highest = pitch;
  }
}

std::vector<PartContext::OutOfRange> PartContext::outOfRange() const {
  std::vector<const Part*> rewritten;
  for (const auto& [id, part] : parts_) {
    if (part.rewritten && (part.outside.below > 0 || part.outside.above > 0)) {
      rewritten.push_back(&part);
    }
  }
  std::sort(rewritten.begin(), rewritten.end(),
            [](const Part* a, const Part* b) { return a->order < b->order; });
  std::vector<OutOfRange> found;
  for (const Part* part : rewritten) found.push_back(part->outside);
  return found;
}

PartContext::Part& PartContext::current() {
  // Elements before any part (there should be none) belong to a part of
  // their own.
  if (part_ == nullptr) enterPart("");
  return *part_;
}

bool PartContext::keylessAt(Part& part, std::int64_t fifths) const {
  if (!part.keyless) {
    // The old concert key at the part's written pitch.
    const std::int64_t concert = transposition_.concertFifths - transposition_.interval.fifths();
    // (Its distance as the input has it: none in a concert score.)
    part.keyless = fifths == 0 && !part.rewritten &&
                   (transposition_.openKey ||
                    ((part.transposing || part.awayFifths != 0) && concert - part.awayFifths != 0));
  }
  return *part.keyless && fifths == 0;
}

PartContext::Part& PartContext::settled(std::optional<std::int64_t> firstFifths) {
  Part& part = current();
  if (!part.decided) decide(part, firstFifths);
  return part;
}

Sevens PartContext::sevensFor(const Part& part, int staff) const {
  if (transposition_.keepSeven) return Sevens::kBothStay;
  bool transposing = part.transposing;
  if (const Staff* own = staff == 0 ? nullptr : findStaff(part, staff); own && own->transposing) {
    transposing = *own->transposing;
  }
  if (transposing) return Sevens::kTwin;
  // At concert pitch: seven on the concert key's side stays.
  const std::int64_t concert = transposition_.concertFifths;
  return concert > 0 ? Sevens::kSharpsStay : concert < 0 ? Sevens::kFlatsStay : Sevens::kTwin;
}

void PartContext::onTranspose(bool away, std::int64_t fifths, int staff) {
  Part& part = current();
  // A part rewritten for an instrument is written as the instrument reads.
  if (part.rewritten) return;
  if (staff == 0) {
    part.transposing = away;
    part.awayFifths = fifths;
    for (Staff& own : part.staves) own.transposing.reset();
  } else {
    staffOf(part, staff).transposing = away;
  }
}

void PartContext::decide(Part& part, std::optional<std::int64_t> firstFifths) {
  part.decided = true;
  part.interval = forInstrument(part, transposition_.interval);
  for (Staff& staff : part.staves) staff.intervals.reset();
  part.ownIntervals = false;
  if (keysStay()) {
    // Notes before the part's first key are in it, where the look ahead
    // found it (a lead sheet whose key follows its first note); else every
    // letter is natural.
    KeyAlters alters{};
    std::optional<int> minorTonic;
    if (part.firstFifths) {
      alters = keyAltersOf(*part.firstFifths);
      if (part.firstMinor) minorTonic = minorTonicOf(*part.firstFifths);
    }
    part.everyStaff = withinKey(*transposition_.diatonic, alters, minorTonic);
    return;
  }
  const std::optional<std::int64_t> first = part.firstFifths ? part.firstFifths : firstFifths;
  // Without a key signature, nothing lands beyond seven: the interval as
  // it is spelled.
  if (!first || keylessAt(part, *first)) {
    part.everyStaff = LetterIntervals::all(part.interval);
    return;
  }
  part.everyStaff = LetterIntervals::all(
      moveKey(*first, part.interval, transposition_.keptFifths, sevensFor(part, 0)).interval);
}

PartContext::Staff& PartContext::staffOf(Part& part, int number) {
  for (Staff& staff : part.staves) {
    if (staff.number == number) return staff;
  }
  part.staves.push_back(Staff{number, {}, {}, {}, {}, {}, {}});
  return part.staves.back();
}

const PartContext::Staff* PartContext::findStaff(const Part& part, int number) {
  for (const Staff& staff : part.staves) {
    if (staff.number == number) return &staff;
  }
  return nullptr;
}

void PartContext::setIntervals(Part& part, int staff, const LetterIntervals& intervals) {
  if (staff == 0) {
    part.everyStaff = intervals;
    for (Staff& own : part.staves) own.intervals.reset();
    part.ownIntervals = false;
    return;
  }
  staffOf(part, staff).intervals = intervals;
  part.ownIntervals = true;
}

void PartContext::onKeyInPlace(const KeyAlters& alters, int staff, std::optional<int> minorTonic,
                               const KeyFractions& fractions) {
  setIntervals(settled(), staff,
               withinKey(*transposition_.diatonic, alters, minorTonic, fractions));
}

const SpelledInterval& PartContext::partInterval() { return settled().interval; }

MovedKey PartContext::keyMovedOn(Part& part, std::optional<std::int64_t> fifths, int staff) {
  SpelledInterval interval = part.interval;
  if (const Staff* own = staff == 0 ? nullptr : findStaff(part, staff); own && own->shift) {
    interval = *own->shift;
  }
  // A key spelled step by step has no place on the line of fifths: its notes
  // move by the part's interval.
  return fifths && !keylessAt(part, *fifths)
             ? moveKey(*fifths, interval, transposition_.keptFifths, sevensFor(part, staff))
             : MovedKey{fifths.value_or(0), interval};
}

MovedKey PartContext::applyKey(Part& part, std::optional<std::int64_t> fifths, int staff) {
  const MovedKey moved = keyMovedOn(part, fifths, staff);
  setIntervals(part, staff, LetterIntervals::all(moved.interval));
  return moved;
}

MovedKey PartContext::onKey(std::optional<std::int64_t> fifths, int staff) {
  // A part's first key settles its interval.
  Part& part = settled(fifths.value_or(0));
  if (fifths) keylessAt(part, *fifths);
  if (staff == 0) {
    part.key = WrittenKey{fifths};
    for (Staff& own : part.staves) own.key.reset();
  } else {
    staffOf(part, staff).key = WrittenKey{fifths};
  }
  const MovedKey moved = applyKey(part, fifths, staff);
  // A staff with an interval of its own moves the key for all staves by it.
  if (staff == 0) {
    for (std::size_t i = 0; i < part.staves.size(); ++i) {
      if (part.staves[i].shift) applyKey(part, fifths, part.staves[i].number);
    }
  }
  return moved;
}

void PartContext::onShift(const SpelledInterval& shift, int staff) {
  // At concert pitch from here on, or written away from it again; the
  // distance is the input's (none in a concert score).
  const bool written = change() == PitchChange::kToWritten;
  onTranspose(written && shift != SpelledInterval{}, written ? 0 : shift.fifths(), staff);
  Part& part = settled();
  const SpelledInterval interval =
      forInstrument(part, SpelledInterval{transposition_.interval.steps + shift.steps,
                                          transposition_.interval.semitones + shift.semitones});
  if (staff == 0) {
    part.interval = interval;
    for (Staff& own : part.staves) own.shift.reset();
  } else {
    staffOf(part, staff).shift = interval;
  }
  // The keys in force move anew; before the part's first key, as its first
  // key will.
  // (A part with no key at all moves by the interval as it is spelled.)
  const std::optional<std::int64_t> every = part.key ? part.key->fifths : part.firstFifths;
  applyKey(part, every, 0);
  for (std::size_t i = 0; i < part.staves.size(); ++i) {
    if (part.staves[i].shift) applyKey(part, every, part.staves[i].number);
  }
  for (std::size_t i = 0; i < part.staves.size(); ++i) {
    if (part.staves[i].key) applyKey(part, part.staves[i].key->fifths, part.staves[i].number);
  }
}

std::int64_t PartContext::movedFifths(std::int64_t fifths) {
  Part& part = settled();
  return moveKey(fifths, part.interval, transposition_.keptFifths, sevensFor(part, 0)).fifths;
}

const LetterIntervals& PartContext::ownIntervalFor(int staff) {
  Part& part = settled();
  if (const Staff* own = staff == 0 ? nullptr : findStaff(part, staff); own && own->intervals) {
    return *own->intervals;
  }
  return part.everyStaff;
}

bool PartContext::stavesDiffer() const {
  if (part_ == nullptr) return false;
  for (const Staff& own : part_->staves) {
    if (own.intervals && *own.intervals != part_->everyStaff) return true;
  }
  return false;
}

void PartContext::setStaves(int count) { current().staffCount = count; }

std::vector<std::int64_t> PartContext::keyOnEachStaff(std::int64_t fifths) {
  Part& part = settled();
  std::vector<std::int64_t> landed;
  bool differ = false;
  int staves = part.staffCount;
  for (const Staff& own : part.staves) staves = std::max(staves, own.number);
  for (int staff = 1; staff <= staves; ++staff) {
    landed.push_back(keyMovedOn(part, fifths, staff).fifths);
    differ = differ || landed.back() != landed.front();
  }
  if (!differ) landed.clear();
  return landed;
}

bool PartContext::staffMatters() const {
  return part_ != nullptr && part_->staffCount > 1 && part_->tablature;
}

void PartContext::setTuning(int staff, int line, std::int64_t semitone) {
  Part& part = current();
  staffOf(part, staff).tunings[line] = semitone;
  part.tablature = true;
}

void PartContext::setStaffLines(int staff, int lines) { staffOf(current(), staff).lines = lines; }

int PartContext::linesOf(const Staff& staff) {
  if (staff.lines) return *staff.lines;
  int highest = 0;
  for (const auto& [line, tuning] : staff.tunings) highest = std::max(highest, line);
  return highest;
}

bool PartContext::hasTuning(int staff) const {
  if (part_ == nullptr) return false;
  const Staff* own = findStaff(*part_, staff);
  return own != nullptr && !own->tunings.empty();
}

std::optional<std::int64_t> PartContext::tuningOfString(int staff, int string) const {
  if (part_ == nullptr) return std::nullopt;
  const Staff* own = findStaff(*part_, staff);
  if (own == nullptr) return std::nullopt;
  const auto found = own->tunings.find(linesOf(*own) + 1 - string);
  if (found == own->tunings.end()) return std::nullopt;
  return found->second;
}

std::optional<int> PartContext::stringFor(int staff, std::int64_t semitone) const {
  if (part_ == nullptr) return std::nullopt;
  const Staff* own = findStaff(*part_, staff);
  if (own == nullptr) return std::nullopt;
  std::optional<int> bestLine;
  std::int64_t bestTuning = 0;
  for (const auto& [line, tuning] : own->tunings) {
    if (tuning > semitone) continue;
    if (!bestLine || tuning > bestTuning) {
      bestLine = line;
      bestTuning = tuning;
    }
  }
  if (!bestLine) return std::nullopt;
  return linesOf(*own) + 1 - *bestLine;
}

}  // namespace notavo
