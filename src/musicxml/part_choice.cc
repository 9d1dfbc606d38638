/*
 * Finds whether a part is to move by comparing its id, entities resolved, whole and
 * case-sensitively with the listed ids.
 */
#include "musicxml/part_choice.h"

#include <algorithm>

#include "stream/xml_text.h"

namespace notavo {

bool partMoves(const std::vector<std::string>& moved, std::string_view attributes) {
  const std::optional<AttributeValue> id = attributeOf(attributes, "id");
  return id &&
         std::find(moved.begin(), moved.end(), withEntitiesResolved(id->value)) != moved.end();
}

}  // namespace notavo
