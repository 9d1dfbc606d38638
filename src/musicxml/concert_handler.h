// Transposing instruments turned to concert pitch and back, as MusicXML 4
// marks a concert score: a <transpose> gives up its interval to a
// <for-part>'s <part-transpose> and the notes move by it (-concert), or the
// reverse (-written); <concert-score/> in <defaults> says which the score is.
#ifndef NOTAVO_MUSICXML_CONCERT_HANDLER_H_
#define NOTAVO_MUSICXML_CONCERT_HANDLER_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "musicxml/part_context.h"
#include "musicxml/pitch_reader.h"
#include "stream/score_output.h"

namespace notavo {

// What a score has shown of its concert marks so far.
struct ConcertMarks {
  bool defaultsSeen = false;  // its <defaults>, or one put in before the part list
  bool headerDone = false;    // past the part list: no <defaults> can follow
  bool moved = false;         // a part was turned
};

// The <transpose> (-concert) or <for-part> (-written) elements of the
// <attributes> element text[start, end): each part's interval given to
// `keys` for what follows, each element rewritten into `edits`.
std::optional<ReadFailure> rewriteConcertElements(std::string_view text, std::size_t start,
                                                  std::size_t end, PartContext& keys,
                                                  EditList& edits, ConcertMarks& marks);

// The <defaults> element text[start, end): <concert-score/> put in
// (-concert) or taken out (-written).
void rewriteDefaults(std::string_view text, std::size_t start, std::size_t end, PitchChange change,
                     EditList& edits, ConcertMarks& marks);

// A <credit> or the <part-list>, whose tag starts at `start`: where a score
// that has no <defaults> gets one with <concert-score/> (-concert).
void beforeCreditsOrParts(std::string_view text, std::size_t start, PitchChange change,
                          EditList& edits, ConcertMarks& marks);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_CONCERT_HANDLER_H_
