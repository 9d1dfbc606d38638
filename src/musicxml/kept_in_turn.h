// The slots of a small cache of the last few things met (layouts, chord
// symbols), filled in turn: once all are full, the one kept longest is
// given up for the next.
#ifndef NOTAVO_MUSICXML_KEPT_IN_TURN_H_
#define NOTAVO_MUSICXML_KEPT_IN_TURN_H_

#include <cstddef>

namespace notavo {

template <std::size_t kSlots>
class KeptInTurn {
 public:
  // The slot to fill next: the first not filled yet, else the one filled
  // longest ago.
  std::size_t take() {
    const std::size_t slot = next_;
    next_ = next_ + 1 == kSlots ? 0 : next_ + 1;
    if (filled_ < kSlots) ++filled_;
    return slot;
  }
  // How many slots hold something: the first so many.
  std::size_t filled() const { return filled_; }

 private:
  std::size_t filled_ = 0;
  std::size_t next_ = 0;
};

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_KEPT_IN_TURN_H_
