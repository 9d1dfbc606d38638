#include "cli/score_name.h"

namespace notavo {

namespace {

bool endsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const std::string_view end = name.substr(name.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const char c = end[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != suffix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<ScoreName> splitScoreName(std::string_view name) {
  for (const std::string_view extension : {".musicxml", ".xml", ".mxl"}) {
    if (endsWithIgnoringCase(name, extension)) {
      const std::size_t cut = name.size() - extension.size();
      return ScoreName{std::string(name.substr(0, cut)), std::string(name.substr(cut))};
    }
  }
  return std::nullopt;
}

std::string outputNameOf(const ScoreName& name, std::int64_t key) {
  return outputNameOf(name, std::string_view(std::to_string(key)));
}

std::string outputNameOf(const ScoreName& name, std::string_view mark) {
  std::string output = name.base;
  output += '(';
  output += mark;
  output += ')';
  output += name.extension;
  return output;
}

std::string shownName(std::string_view name) {
  return name.empty() ? std::string("''") : std::string(name);
}

}  // namespace notavo
