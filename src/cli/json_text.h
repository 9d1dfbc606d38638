// Text written as JSON: the measure's lines and the page's answers.
#ifndef NOTAVO_CLI_JSON_TEXT_H_
#define NOTAVO_CLI_JSON_TEXT_H_

#include <string>
#include <string_view>

namespace notavo {

// `text` as a JSON string, quotes included: quote and backslash escaped,
// control bytes as \u00XX, every other byte as it is.
std::string jsonString(std::string_view text);

}  // namespace notavo

#endif  // NOTAVO_CLI_JSON_TEXT_H_
