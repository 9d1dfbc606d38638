// What a score may be called, and what its transposed copy is called.
#ifndef NOTAVO_CLI_SCORE_NAME_H_
#define NOTAVO_CLI_SCORE_NAME_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace notavo {

// A score name cut before its extension.
struct ScoreName {
  std::string base;       // "scores/song"
  std::string extension;  // ".musicxml", ".xml" or ".mxl", in the case it was written
};

// The name cut before its extension, when it ends in .musicxml, .xml or .mxl
// in any mix of capitals; nothing for any other name.
std::optional<ScoreName> splitScoreName(std::string_view name);

// "<base>(<key>)<extension>": beside the input, with the amount in the name.
std::string outputNameOf(const ScoreName& name, std::int64_t key);
// "<base>(<mark>)<extension>": the same with a mark for what was done ("M3").
std::string outputNameOf(const ScoreName& name, std::string_view mark);

// The name of the score an output of notavo's was written from: for
// "song(3).musicxml" (or "song(M3)", "song(diatonic2)", "song(concert,2)",
// "song(3,Cl.)") "song.musicxml"; nothing for a name no output of notavo's
// has.
std::optional<std::string> sourceOfOutputName(const ScoreName& name);

// The name as a failure message shows it: an empty one as ''.
std::string shownName(std::string_view name);

}  // namespace notavo

#endif  // NOTAVO_CLI_SCORE_NAME_H_
