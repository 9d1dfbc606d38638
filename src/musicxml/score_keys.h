// The look ahead of a musician's transposition: the parts the part list
// names, each part's first key signature, wherever it stands in its part,
// and the <transpose> in force there, found as the score's bytes stream by.
#ifndef NOTAVO_MUSICXML_SCORE_KEYS_H_
#define NOTAVO_MUSICXML_SCORE_KEYS_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "music/transposition.h"
#include "stream/element_events.h"

namespace notavo {

class ScoreKeysFinder {
 public:
  // `enough` is asked, each time a part's first key is found and once the
  // part list has ended, whether what was found so far is all that is needed.
  explicit ScoreKeysFinder(std::function<bool(const ScoreKeys&)> enough);
  ScoreKeysFinder(const ScoreKeysFinder&) = delete;
  ScoreKeysFinder& operator=(const ScoreKeysFinder&) = delete;

  // Takes the next piece of the score; true once enough has been found.
  bool feed(std::string_view piece);
  // The parts' first keys found, in the order they were found.
  const ScoreKeys& keys() const { return keys_; }

 private:
  // What is read of the <attributes> element open now.
  struct Attributes {
    std::optional<std::int64_t> fifths;
    std::string mode;
    std::optional<std::int64_t> chromatic, diatonic;
    bool inKey = false, inTranspose = false, transposed = false;
    bool forPart = false;  // the interval read is a <for-part>'s
  };
  void read(std::string_view name, bool end, std::string_view attributes, std::string_view content);
  void attributesEnd();

  std::vector<std::string> forParts_;  // the parts with a <for-part> so far
  std::function<bool(const ScoreKeys&)> enough_;
  ScoreKeys keys_;
  bool done_ = false;
  ElementEvents events_;
  std::string part_;  // the part whose elements follow
  std::optional<Attributes> attributes_;
  bool inScorePart_ = false;  // inside a <score-part> of the part list, whose names are read
  // The last <transpose> of each part, as a move on the line of fifths.
  std::vector<std::pair<std::string, std::int64_t>> transposes_;
};

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_SCORE_KEYS_H_
