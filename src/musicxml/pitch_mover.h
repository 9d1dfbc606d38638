// The fast ways a pitch element moves: one laid out as the last ones were
// (tidy, its layout kept) or written on one line (compact), its new pitch
// found in the tables of moved pitches; spelled and kept anew where the
// tables do not know it yet. Any other pitch element is read a tag at a
// time (pitch_reader.h); all ways give the same bytes.
#ifndef NOTAVO_MUSICXML_PITCH_MOVER_H_
#define NOTAVO_MUSICXML_PITCH_MOVER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "musicxml/full_mode.h"
#include "musicxml/pitch_handler.h"
#include "musicxml/pitch_memo.h"
#include "musicxml/tidy_layout.h"
#include "musicxml/tidy_pitch.h"

namespace notavo {

class PitchMover {
 public:
  // Moving by `key` semitones in plain mode, or as `full` says.
  PitchMover(std::int64_t key, FullMode* full) : key_(key), full_(full), memo_(key) {}

  // The pitch element whose start tag stands at `start` of `writable`, when
  // it is tidy or compact: moved and written to `sinks` in one go, `end` set
  // past it. kNotMoved
  // when it is neither or cannot be moved so (it is then read as any other).
  template <bool kFull>
  TidyOutcome move(std::span<char> writable, std::size_t start, const PitchSinks& sinks,
                   std::size_t& end);

 private:
  // The pitch element at `start`, when it stands on one line: moved by the
  // tables; kNotMoved otherwise.
  // (Its end comes back beside the outcome, in registers.)
  struct Compact {
    TidyOutcome outcome;
    std::size_t end;
  };
  Compact moveCompact(std::span<char> writable, std::size_t start, const PitchSinks& sinks);
  // The pitch so written moved for the current note (full mode).
  [[gnu::noinline]] const SpelledMove* findSpelled(FullMode& full, char step, std::size_t alterRow,
                                                   char octave);
  // The same, for a pitch not in memory or a part whose staves move apart.
  [[gnu::noinline]] const SpelledMove* spellAnew(FullMode& full, char step, std::size_t alterRow,
                                                 char octave);
  // The layout of the pitch element whose start tag stands at `start`, read
  // line by line into `read` and kept; null when it is not tidy (`read`
  // empty) or too long to keep.
  [[gnu::noinline]] const KeptLayout* keepLayoutOf(std::string_view text, std::size_t start,
                                                   std::optional<TidyPitch>& read);
  // A tidy `pitch` spelled (the full mode's, or one the tables do not know).
  template <bool kFull>
  [[gnu::noinline]] TidyOutcome spellTidy(std::span<char> writable, const TidyPitch& pitch,
                                          const PitchSinks& sinks, std::size_t& end);

  std::int64_t key_;
  FullMode* full_;              // the musician's transposition, when there is one
  PitchMemo memo_;              // pitches moved by key_, in plain mode
  SpelledMemo spelled_;         // pitches moved by spelled intervals, in full mode
  TidyLayouts layouts_;         // the layouts of the last tidy pitch elements
  bool lastOnOneLine_ = false;  // the last pitch element stood on one line, blanks between its tags
};

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_PITCH_MOVER_H_
