// Which parts a transposition moves when the user names some: the others
// stay byte for byte.
#ifndef NOTAVO_MUSICXML_PART_CHOICE_H_
#define NOTAVO_MUSICXML_PART_CHOICE_H_

#include <string>
#include <string_view>
#include <vector>

namespace notavo {

// True when the part whose start tag's attributes are `attributes` (` id="P2"`)
// is one of `moved` (by id). A part without an id stays.
bool partMoves(const std::vector<std::string>& moved, std::string_view attributes);

}  // namespace notavo

#endif  // NOTAVO_MUSICXML_PART_CHOICE_H_
