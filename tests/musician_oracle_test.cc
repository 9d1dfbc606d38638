// The musician's questions judged by an independent measure: the amount
// -fit chooses, and -for's part at the same sound, note for note.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "full_oracle.h"
#include "score_oracle.h"
#include "test_support.h"

namespace notavo::testing {
namespace {

// What -fit measures, measured here with an XML parser: the first part
// with pitched notes (cue notes left out), each at sounding pitch by the
// <transpose> in force, its lowest and highest in semitones; and the
// score's concert key (the first key of the first part that has one, at
// sounding pitch).
struct Melody {
  bool found = false;
  double lowest = 0, highest = 0;
  int concertFifths = 0;
};
Melody melodyOf(const std::string& score) {
  pugi::xml_document document;
  Melody melody;
  if (!document.load_buffer(score.data(), score.size())) return melody;
  bool keyFound = false;
  for (const pugi::xml_node part : document.document_element().children("part")) {
    int chromatic = 0, octaves = 0, diatonic = 0;
    bool partKey = false;
    Melody measured;
    for (const pugi::xml_node measure : part.children("measure")) {
      for (const pugi::xml_node element : measure.children()) {
        const std::string name = element.name();
        if (name == "attributes") {
          if (const pugi::xml_node transpose = element.child("transpose")) {
            chromatic = transpose.child("chromatic").text().as_int();
            diatonic = transpose.child("diatonic").text().as_int();
            octaves = transpose.child("octave-change").text().as_int();
          }
          if (const pugi::xml_node fifths = element.child("key").child("fifths");
              fifths && !partKey) {
            partKey = true;
            if (!keyFound) {
              keyFound = true;
              melody.concertFifths = fifths.text().as_int() + 7 * chromatic - 12 * diatonic;
            }
          }
        }
        if (name != "note" || element.child("cue") || !element.child("pitch")) continue;
        const pugi::xml_node pitch = element.child("pitch");
        const std::string step = pitch.child_value("step");
        constexpr std::string_view kSteps = "C D EF G A B";
        const double semitones = 12.0 * (pitch.child("octave").text().as_int() + 1) +
                                 static_cast<double>(kSteps.find(step.empty() ? 'C' : step[0])) +
                                 pitch.child("alter").text().as_double() + chromatic +
                                 12.0 * octaves;
        if (!measured.found) measured = Melody{true, semitones, semitones, 0};
        measured.lowest = std::min(measured.lowest, semitones);
        measured.highest = std::max(measured.highest, semitones);
      }
    }
    if (measured.found && !melody.found) {
      melody.found = true;
      melody.lowest = measured.lowest;
      melody.highest = measured.highest;
    }
  }
  return melody;
}

// The amount the rules choose for `melody` in the range `low` … `high`:
// the middle nearest the range's, then the new concert key with fewer signs,
// then the smaller move, then up.
std::optional<int> fitByTheRules(const Melody& melody, double low, double high) {
  std::optional<int> best;
  const auto rank = [&](int n) {
    const double distance = std::abs((melody.lowest + melody.highest) / 2 + n - (low + high) / 2);
    int fifths = ((melody.concertFifths + 7 * n) % 12 + 12) % 12;
    if (fifths > 6) fifths -= 12;
    return std::make_tuple(distance, std::abs(fifths), std::abs(n), -n);
  };
  for (int n = -12; n <= 12; ++n) {
    if (melody.lowest + n < low || melody.highest + n > high) continue;
    if (!best || rank(n) < rank(*best)) best = n;
  }
  return best;
}

TEST(Oracle, FitChoosesTheAmountAnIndependentMeasureChooses) {
  const std::vector<std::filesystem::path> scores = corpusScores();
  if (scores.empty()) GTEST_SKIP() << "no corpus";
  struct Range {
    std::string typed;
    double low, high;
  };
  const Range ranges[] = {{"alto", 53, 74},  {"tenor", 48, 69}, {"soprano", 60, 81},
                          {"A3-E5", 57, 76}, {"bass", 41, 62},  {"C2-C7", 36, 96}};
  std::size_t moved = 0;
  for (const std::filesystem::path& path : scores) {
    const std::string input = readFile(path);
    const Melody melody = melodyOf(input);
    for (const Range& range : ranges) {
      TempFolder folder;
      writeFile(folder / "score.musicxml", input);
      const Outcome o =
          runNotavo(invocationOf({"-q", "-fit", range.typed, "score.musicxml"}, "", folder.path()));
      const std::string label = path.filename().string() + " -fit " + range.typed;
      // (A number past any amount stands for none.)
      constexpr int kNone = 100;
      const int amount =
          melody.found ? fitByTheRules(melody, range.low, range.high).value_or(kNone) : kNone;
      EXPECT_EQ(o.status, amount != kNone ? 0 : 1) << label << ": " << o.errors;
      if (amount == kNone || amount == 0) {
        EXPECT_EQ(folder.names(), std::vector<std::string>{"score.musicxml"}) << label;
        continue;
      }
      const std::string output = "score(" + std::to_string(amount) + ").musicxml";
      ASSERT_EQ(folder.names(), (std::vector<std::string>{output, "score.musicxml"})) << label;
      const Verdict verdict = judgeFullTransposition(input, readFile(folder / output), amount);
      EXPECT_TRUE(verdict.ok) << label << ": " << verdict.why;
      ++moved;
    }
  }
  EXPECT_GT(moved, 0u);
}

// The sounding pitches of a part's notes in order, in semitones (cue notes
// too), by the <transpose> in force; and the number of <transpose>
// elements it holds.
struct Sounds {
  std::vector<double> pitches;
  int transposes = 0;
};
Sounds soundsOf(const std::string& score, const std::string& id) {
  pugi::xml_document document;
  Sounds sounds;
  if (!document.load_buffer(score.data(), score.size())) return sounds;
  const pugi::xml_node part =
      document.document_element().find_child_by_attribute("part", "id", id.c_str());
  int chromatic = 0, octaves = 0;
  for (const pugi::xml_node measure : part.children("measure")) {
    for (const pugi::xml_node element : measure.children()) {
      if (std::string_view(element.name()) == "attributes") {
        for (const pugi::xml_node transpose : element.children("transpose")) {
          ++sounds.transposes;
          chromatic = transpose.child("chromatic").text().as_int();
          octaves = transpose.child("octave-change").text().as_int();
        }
      }
      const pugi::xml_node pitch = element.child("pitch");
      if (std::string_view(element.name()) != "note" || !pitch) continue;
      constexpr std::string_view kSteps = "C D EF G A B";
      const std::string step = pitch.child_value("step");
      sounds.pitches.push_back(12.0 * (pitch.child("octave").text().as_int() + 1) +
                               static_cast<double>(kSteps.find(step.empty() ? 'C' : step[0])) +
                               pitch.child("alter").text().as_double() + chromatic +
                               12.0 * octaves);
    }
  }
  return sounds;
}

TEST(Oracle, ForKeepsEveryNotesSoundAndWritesOneTranspose) {
  const std::vector<std::filesystem::path> scores = corpusScores();
  if (scores.empty()) GTEST_SKIP() << "no corpus";
  std::size_t judged = 0;
  for (const std::filesystem::path& path : scores) {
    const std::string input = readFile(path);
    const Sounds before = soundsOf(input, "P1");
    if (before.pitches.empty()) continue;
    for (const std::string instrument :
         {"clarinet", "alto-sax", "horn", "double-bass", "piccolo", "tenor", "flute", "violin"}) {
      TempFolder folder;
      writeFile(folder / "score.musicxml", input);
      const Outcome o = runNotavo(invocationOf(
          {"-q", "-for", instrument, "-part", "P1", "score.musicxml"}, "", folder.path()));
      const std::string label = path.filename().string() + " -for " + instrument;
      ASSERT_EQ(o.status, 0) << label << ": " << o.errors;
      const std::string output = readFile(folder / ("score(" + instrument + ",P1).musicxml"));
      const Sounds after = soundsOf(output, "P1");
      EXPECT_EQ(after.pitches, before.pitches) << label;
      // The instrument's own <transpose>, and no other; none for one in C.
      const bool inC = instrument == "flute" || instrument == "violin";
      EXPECT_EQ(after.transposes, inC ? 0 : 1) << label;
      // Every other part as it was.
      const std::size_t firstOther = input.find("<part id=\"P2\"");
      if (firstOther != std::string::npos) {
        EXPECT_EQ(output.substr(output.find("<part id=\"P2\"")), input.substr(firstOther)) << label;
      }
      ++judged;
    }
  }
  EXPECT_GT(judged, 0u);
}

}  // namespace
}  // namespace notavo::testing
