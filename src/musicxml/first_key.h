// The first key signature of a score, found as its bytes stream by: what a
// new tonic is measured from.
#ifndef NOTAVO_MUSICXML_FIRST_KEY_H_
#define NOTAVO_MUSICXML_FIRST_KEY_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "music/transposition.h"

namespace notavo {

class FirstKeyFinder {
 public:
  // Takes the next piece of the score; true once the first key has been read.
  bool feed(std::string_view piece);
  // The first key: C major when the score has none (or it has no fifths).
  const KeySignature& key() const { return key_; }

 private:
  std::string carry_;  // from a "<key" not yet closed, or the last bytes
  bool inComment_ = false;
  bool inKey_ = false;
  bool found_ = false;
  KeySignature key_;
};

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_FIRST_KEY_H_
