#include "cli/score_name.h"

#include <algorithm>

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

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number as notavo writes one: digits without a leading zero, or "0"
// where `zero` allows it.
bool isWrittenNumber(std::string_view digits, bool zero) {
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) return false;
  return digits[0] != '0' || (zero && digits.size() == 1);
}

// True for the first item of an output's mark as notavo writes one: an
// amount ("-2", "0" for a new tonic a score already has), an interval ("M3",
// "-P5", "AA4"), "diatonic" and letter steps, "concert", "written"; a plus
// sign or a leading zero never.
bool isMoveMark(std::string_view mark) {
  if (mark == "concert" || mark == "written") return true;
  const bool diatonic = mark.starts_with("diatonic");
  if (diatonic) mark.remove_prefix(8);
  const bool negative = !mark.empty() && mark[0] == '-';
  if (negative) mark.remove_prefix(1);
  bool interval = false;
  if (!mark.empty() && (mark[0] == 'P' || mark[0] == 'M' || mark[0] == 'm')) {
    mark.remove_prefix(1);
    interval = true;
  } else {
    while (!mark.empty() && (mark[0] == 'A' || mark[0] == 'd')) {
      mark.remove_prefix(1);
      interval = true;
    }
  }
  if (diatonic && interval) return false;
  return isWrittenNumber(mark, !negative && !diatonic && !interval);
}

}  // namespace

std::optional<std::string> sourceOfOutputName(const ScoreName& name) {
  if (!name.base.ends_with(')')) return std::nullopt;
  const std::size_t open = name.base.rfind('(');
  if (open == std::string::npos) return std::nullopt;
  const std::string_view mark =
      std::string_view(name.base).substr(open + 1, name.base.size() - open - 2);
  if (!isMoveMark(mark.substr(0, mark.find(',')))) return std::nullopt;
  return name.base.substr(0, open) + name.extension;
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
