// What each part's notes span, measured as a score's bytes stream by: the
// lowest and highest pitch as written and as it sounds (by the part's
// <transpose> in force), cue notes left out, grace notes in; the part's
// first key and the names the part list gives it. What -fit and -range ask
// of a score before anything is written.
#ifndef NOTAVO_MUSICXML_PART_NOTES_H_
#define NOTAVO_MUSICXML_PART_NOTES_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "music/spelled_interval.h"
#include "music/transposition.h"
#include "stream/element_events.h"

namespace notavo {

// The lowest and highest of some pitches, each the first of its height.
struct PitchSpan {
  SpelledPitch lowest, highest;
  double lowestHeight = 0, highestHeight = 0;  // in semitones, kept while measuring
};

struct PartNotes {
  std::string id;
  std::size_t notes = 0;  // pitched notes measured
  std::optional<PitchSpan> written, sounding;
  // How many notes sound at each pitch, in semitones (middle C 60).
  std::map<double, std::size_t> soundingCounts;
  // The part's first key signature as written, and its <transpose> there.
  std::optional<std::int64_t> fifths;
  std::string mode;
  SpelledInterval transposeAtKey;
};

struct ScoreNotes {
  std::vector<PartNotes> parts;    // in the order the parts stand
  std::vector<ListedPart> listed;  // as the part list names them
};

class PartNotesFinder {
 public:
  PartNotesFinder();
  PartNotesFinder(const PartNotesFinder&) = delete;
  PartNotesFinder& operator=(const PartNotesFinder&) = delete;

  // Takes the next piece of the score; false when a tag too long to hold
  // stops the measure (what was measured stays).
  bool feed(std::string_view piece);
  const ScoreNotes& notes() const { return notes_; }

 private:
  void read(const ElementEvent& event);
  // Measures the note whose bytes, from its '<' past its end tag, are
  // `note`.
  void measureNote(std::string_view note);
  // The interval from written to sounding pitch on `staff` of the part.
  SpelledInterval transposeOn(std::int64_t staff) const;

  ScoreNotes notes_;
  PartNotes* part_ = nullptr;
  bool inScorePart_ = false, inAttributes_ = false, inKey_ = false, inTranspose_ = false;
  // The <transpose> elements in force in the part: for a staff, or for all
  // (staff 0).
  std::vector<std::pair<std::int64_t, SpelledInterval>> transposes_;
  struct ReadTranspose {
    std::int64_t staff = 0;
    std::int64_t diatonic = 0, chromatic = 0, octaves = 0;
  } transpose_;
  ElementEvents events_;
};

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_PART_NOTES_H_
