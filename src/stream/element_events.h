// A score's elements as its pieces stream by, for the readers that look
// through a whole score before it is written (its keys, its parts' ranges):
// each start and end tag they ask for, with a simple element's text at its
// end. Outside the elements a reader asks to have read whole, a vector
// search goes from one wanted tag to the next.
#ifndef NOTAVO_STREAM_ELEMENT_EVENTS_H_
#define NOTAVO_STREAM_ELEMENT_EVENTS_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "stream/tag_set_search.h"

namespace notavo {

struct ElementEvent {
  std::string_view name;
  bool end = false;             // an end tag (an empty element gives a start, then an end)
  std::string_view attributes;  // of a start tag
  std::string_view content;     // at the end of a simple element read whole: its text
};

class ElementEvents {
 public:
  // Outside the elements read whole, the tags whose names start with a byte
  // of `wanted` (with "!?" for the markup that may hide them) go to
  // `handle`; inside, every tag does.
  ElementEvents(const TagSet& wanted, std::function<void(const ElementEvent&)> handle)
      : wanted_(&wanted), handle_(std::move(handle)) {}

  // Called by the handler: from here on the tags wanted outside the
  // elements read whole are those of `wanted` (which outlives the reader),
  // and of those only the ones named `only` or `orOnly` where given.
  void want(const TagSet& wanted, std::string_view only = {}, std::string_view orOnly = {}) {
    wanted_ = &wanted;
    only_ = only;
    orOnly_ = orOnly;
  }

  // Called by the handler: every tag from here on is read (true), or only
  // the wanted ones (false).
  void readWhole(bool whole) { whole_ = whole; }
  // Called by the handler at a start tag: the element is held whole, to
  // past its end tag, and given as one end event whose content is all its
  // bytes (markup inside it is not looked into).
  void holdWhole() { holdWanted_ = true; }
  // Called by the handler: nothing more is read.
  void stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }

  // Takes the next piece of the score. False once stopped, or when one tag
  // or simple element held grows past 16 MiB (no score to read): nothing
  // more is read then either.
  bool feed(std::string_view piece);

 private:
  const TagSet* wanted_;
  std::string_view only_, orOnly_;
  std::function<void(const ElementEvent&)> handle_;
  // Where the end tag of the held element `heldName_`, which starts at
  // `heldStart_`, ends; nothing while the text ends first (`holdFrom_`
  // is then where looking goes on).
  std::optional<std::size_t> heldEnd();

  bool whole_ = false;
  bool stopped_ = false;
  bool holdWanted_ = false, holding_ = false;
  std::size_t heldStart_ = 0, holdFrom_ = 0;
  std::string heldName_;
  std::string carry_;      // from a tag not yet read whole
  std::string_view open_;  // the simple element open now, while its tag lives
  std::size_t openEnd_ = 0;
};

}  // namespace notavo

#endif  // NOTAVO_STREAM_ELEMENT_EVENTS_H_
