// Part names as a musician types them: case and the blanks between words do
// not matter, in any script.
#ifndef NOTAVO_MUSIC_PART_NAMES_H_
#define NOTAVO_MUSIC_PART_NAMES_H_

#include <string>
#include <string_view>

namespace notavo {

// `name` (UTF-8) as characters, its letters folded to one case (Klavier
// Bässe, KLAVIER BÄSSE: klavier bässe) and each run of blanks or line breaks
// made one space, none at either end. A byte that is not UTF-8 stays apart
// from every character.
std::u32string foldedName(std::string_view name);

// True when `typed` names the part called `name`: the same once folded.
bool namesPart(std::string_view typed, std::string_view name);

// `name` as one line for a message: blanks and line breaks made one space,
// other control characters and bytes that are not UTF-8 shown as '?'.
std::string nameOnOneLine(std::string_view name);

}  // namespace notavo

#endif  // NOTAVO_MUSIC_PART_NAMES_H_
