// An independent judge of a transposition: parses the input and the output
// with a real XML parser and compares them.
#ifndef NOTAVO_TESTS_SCORE_ORACLE_H_
#define NOTAVO_TESTS_SCORE_ORACLE_H_

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace notavo::testing {

// The scores of the corpus, or none (the test is then skipped) where there
// is no corpus beside the checkout or at the workplace's own path.
std::vector<std::filesystem::path> corpusScores();

struct Verdict {
  bool ok = true;
  std::string why;  // the first difference found
  int notes = 0;    // pitch elements in the input
  // Lowest and highest input pitch as notavo's range report counts them: the
  // alter's whole semitones only, the low end never above 96.
  int lowest = 96;
  int highest = 0;
};

// True when `output` is `input` with every pitch raised by `key` semitones
// (alter counted as a number) and everything else unchanged: as XML (every
// element, attribute, text and comment) and as bytes outside pitch elements.
// Either may be UTF-8 or UTF-16 with a byte order mark.
Verdict judgeTransposition(const std::string& input, const std::string& output, int key);

// Parses `input` and `output` (comments, processing instructions and
// declarations kept) into `in` and `out`; false with the reason in `verdict`
// when either is not well-formed.
bool parseBoth(const std::string& input, const std::string& output, pugi::xml_document& in,
               pugi::xml_document& out, Verdict& verdict);

// UTF-16 with a byte order mark to UTF-8; anything else as it is.
std::string toUtf8(const std::string& bytes);

}  // namespace notavo::testing

#endif  // NOTAVO_TESTS_SCORE_ORACLE_H_
