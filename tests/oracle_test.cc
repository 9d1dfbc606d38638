// Every score, in every layout and encoding, judged by an XML parser: every
// pitch moved by the amount, everything else unchanged, one trace line per
// note and the range of the input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <regex>
#include <tuple>

#include "full_oracle.h"
#include "score_generator.h"
#include "score_oracle.h"
#include "test_support.h"
#include "zip_archive.h"

namespace notavo::testing {
namespace {

// The trace lines of notes on a console: one per note.
std::size_t traceLinesOf(const std::string& console) {
  // Each match of a line break followed by an opening bracket counts as one line. The search
  // resumes one character past the last match, so no line is counted twice.
  std::size_t lines = 0;
  for (std::size_t at = console.find("\n("); at != std::string::npos;
       at = console.find("\n(", at + 1)) {
    ++lines;
  }
  return lines;
}

// Checks the plain mode from end to end: the exit status, the name of the output, its music, and
// then the console report against what the judge counted. It leaves out -q because the trace lines
// and the range are read from the console. A failed ASSERT ends only this helper, so a caller's
// loop goes on to its next key.
void expectTransposedRight(const std::string& score, int key, const std::string& label) {
  TempFolder folder;
  writeFile(folder / "score.musicxml", score);
  const Outcome o =
      runNotavo(invocationOf({"-key", std::to_string(key), "score.musicxml"}, "", folder.path()));
  ASSERT_EQ(o.status, 0) << label << ": " << o.errors;
  const std::string output = readFile(folder / ("score(" + std::to_string(key) + ").musicxml"));
  const Verdict verdict = judgeTransposition(score, output, key);
  ASSERT_TRUE(verdict.ok) << label << " by " << key << ": " << verdict.why;

  // The judge counts the notes itself, so a note moved but not traced, or traced twice, shows up
  // as a difference here.
  EXPECT_EQ(traceLinesOf(o.console), static_cast<std::size_t>(verdict.notes)) << label;
  const std::size_t range = o.console.find("--- RANGE ---\n");
  ASSERT_NE(range, std::string::npos) << label;
  // The match results hold iterators into the searched string, so the report is a named variable
  // that outlives them.
  std::smatch ends;
  const std::string report = o.console.substr(range);
  ASSERT_TRUE(
      std::regex_search(report, ends, std::regex(R"(\n-?\d+ .. (-?\d+) - -?\d+ .. (-?\d+)\n)")))
      << report;
  // Only the second number of each pair is captured: the first pair gives the lowest pitch and the
  // second pair the highest.
  EXPECT_EQ(std::stoi(ends[1]), verdict.lowest) << label;
  EXPECT_EQ(std::stoi(ends[2]), verdict.highest) << label;
}

// Runs notavo with `arguments` on `score` and judges the output, named with
// `mark`, as a musician's transposition by `semitones` with `choices`.
void expectChoiceRight(const std::string& score, std::vector<std::string> arguments,
                       const std::string& mark, int semitones, const FullChoices& choices,
                       const std::string& label) {
  // The callers leave out -q here too, since the trace lines are counted at the end. The arguments
  // come by value so that the score's name can be added last without touching the caller's list.
  TempFolder folder;
  writeFile(folder / "score.musicxml", score);
  arguments.push_back("score.musicxml");
  const Outcome o = runNotavo(invocationOf(arguments, "", folder.path()));
  ASSERT_EQ(o.status, 0) << label << ": " << o.errors;
  const std::string output = readFile(folder / ("score(" + mark + ").musicxml"));
  // Both texts are brought to UTF-8 first, so a UTF-16 score is judged by the same path as the
  // others.
  const Verdict verdict = judgeFullTransposition(toUtf8(score), toUtf8(output), semitones, choices);
  ASSERT_TRUE(verdict.ok) << label << " by " << mark << ": " << verdict.why;
  EXPECT_EQ(traceLinesOf(o.console), static_cast<std::size_t>(verdict.notes)) << label;
}

// The same for the output written under the amount `semitones` in full.
void expectFullRight(const std::string& score, std::vector<std::string> arguments, int semitones,
                     std::optional<FixedInterval> fixed, const std::string& label) {
  // The mark in the output's name is the signed number of semitones, even for a run that asked for
  // a tonic: from C major, "-to Eb" is looked for as score(3).musicxml. A move of the wrong size
  // or direction therefore fails already when the file is sought.
  expectChoiceRight(score, std::move(arguments), std::to_string(semitones), semitones,
                    FullChoices{fixed, std::nullopt, {}}, label);
}

// The ids of a score's parts, in order.
std::vector<std::string> partIdsOf(const std::string& score) {
  // A text that does not parse gives an empty list, which the caller takes as a score to pass
  // over.
  pugi::xml_document document;
  document.load_string(toUtf8(score).c_str());
  std::vector<std::string> ids;
  for (const pugi::xpath_node& part : document.select_nodes("//score-part")) {
    ids.emplace_back(part.node().attribute("id").value());
  }
  return ids;
}

// The interval from the tonic of a score's concert key (its first part's
// first key, at sounding pitch) to `tonic` ("Eb"), as the rules for a new
// tonic give it.
FixedInterval intervalToTonic(const std::string& score, std::string_view tonic) {
  // Works on the line of fifths, where C is 0, each fifth up adds 1 and each fifth down takes 1
  // away. The distance between the old tonic and the new one on that line fixes both the letter
  // steps and the semitones, so the spelling is settled as well as the sound. The text must be
  // UTF-8 already.
  pugi::xml_document document;
  document.load_string(score.c_str());
  // The first key that holds a <fifths> in document order; a key written in another way is passed
  // over.
  const pugi::xml_node key = document.select_node("//key[fifths]").node();
  pugi::xml_node part = key.parent();
  while (part && std::string_view(part.name()) != "part") part = part.parent();
  // The transpose in force: the last of the part up to the key's attributes.
  int sounding = 0;
  // The key's own attributes are read before the loop stops, so a <transpose> beside the key
  // counts and a later one does not. With chromatic -2 and diatonic -1 the shift is 7 * -2 - 12 *
  // -1 = -2 fifths: a written D major (2) sounds as C major (0).
  for (const pugi::xpath_node& found : part.select_nodes(".//attributes")) {
    if (const pugi::xml_node transpose = found.node().child("transpose")) {
      sounding = 7 * transpose.child("chromatic").text().as_int() -
                 12 * transpose.child("diatonic").text().as_int();
    }
    if (found.node() == key.parent()) break;
  }
  // How many fifths a mode's tonic lies above the major tonic of the same signature. With no
  // signs, minor stands on A, which is 3, and lydian on F, which is -1. Major, an unlisted mode or
  // no mode at all adds nothing.
  const std::map<std::string, int> modes = {{"minor", 3},   {"dorian", 2},     {"phrygian", 4},
                                            {"lydian", -1}, {"mixolydian", 1}, {"aeolian", 3},
                                            {"locrian", 5}};
  const auto mode = modes.find(key.child("mode").text().as_string());
  // The old tonic's place on the line of fifths, at sounding pitch. A minor gives 0 + 0 + 3 = 3,
  // the place of A.
  const int from =
      key.child("fifths").text().as_int(0) + sounding + (mode == modes.end() ? 0 : mode->second);
  const std::map<char, int> letters = {{'F', -1}, {'C', 0}, {'G', 1}, {'D', 2},
                                       {'A', 3},  {'E', 4}, {'B', 5}};
  // A sharp lies seven fifths above its letter and a flat seven below: "Eb" is 4 - 7 = -3 and "F#"
  // is -1 + 7 = 6. A letter outside A to G makes at() throw.
  int to = letters.at(tonic[0]);
  for (const char sign : tonic.substr(1)) to += sign == '#' ? 7 : -7;
  const int fifths = to - from;
  // Seven semitones to a fifth, folded into one octave. The second remainder is needed because %
  // keeps the sign of a negative number in C++. Anything above 6 then drops an octave, so the
  // result lies between -5 and 6 and the tritone goes up.
  int semitones = ((7 * fifths) % 12 + 12) % 12;
  if (semitones > 6) semitones -= 12;
  // The division leaves no remainder, because the semitones equal 7 * fifths up to whole octaves.
  // C major to Eb has fifths -3 and semitones 3, so (21 + 3) / 12 = 2 steps: a minor third up. A
  // minor to F# has fifths 3 and semitones -3, so (-21 - 3) / 12 = -2 steps: a minor third down.
  return FixedInterval{(7 * semitones - fifths) / 12, semitones};
}

TEST(Oracle, EveryCorpusScoreTransposesRightInFull) {
  std::filesystem::path corpus = NOTAVO_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) corpus = "/work/shared/corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".musicxml") continue;
    const std::string score = readFile(entry.path());
    const std::string label = entry.path().filename();
    // The amounts go up and down, with the tritone both ways and a whole octave. No interval is
    // fixed here, since a number of semitones alone does not name one.
    for (const int key : {2, -3, 6, -6, 1, 12}) {
      expectFullRight(score, {"-full", "-key", std::to_string(key)}, key, std::nullopt, label);
    }
    // A tonic does fix the interval, so its letter steps are handed to the judge along with the
    // semitones, and a right sound in the wrong spelling can be told apart.
    for (const std::string tonic : {"Eb", "F#", "C", "B"}) {
      const FixedInterval interval = intervalToTonic(toUtf8(score), tonic);
      expectFullRight(score, {"-to", tonic}, interval.semitones, interval, label + " to " + tonic);
    }
  }
}

TEST(Oracle, EveryCorpusScoreMovesWithinItsKey) {
  const std::vector<std::filesystem::path> scores = corpusScores();
  if (scores.empty()) GTEST_SKIP() << "no corpus";
  for (const std::filesystem::path& path : scores) {
    const std::string score = readFile(path);
    for (const int steps : {2, -3, 7, -1}) {
      // The semitones are 0 because the key stays where it is and the notes move by steps of the
      // scale. The mark keeps the sign, as in score(diatonic-3).musicxml.
      expectChoiceRight(score, {"-diatonic", std::to_string(steps)},
                        "diatonic" + std::to_string(steps), 0, FullChoices{std::nullopt, steps, {}},
                        path.filename().string());
    }
  }
}

TEST(Oracle, EveryCorpusScoreMovesOnlyThePartsNamed) {
  const std::vector<std::filesystem::path> scores = corpusScores();
  if (scores.empty()) GTEST_SKIP() << "no corpus";
  for (const std::filesystem::path& path : scores) {
    const std::string score = readFile(path);
    const std::vector<std::string> ids = partIdsOf(score);
    if (ids.empty()) continue;
    // The last part, in full; the interval comes from its key.
    const std::string label = path.filename().string() + " part " + ids.back();
    // With a part named, the mark holds the amount and the id with a comma between them, as in
    // score(-5,P2).musicxml.
    expectChoiceRight(score, {"-full", "-key", "-5", "-part", ids.back()}, "-5," + ids.back(), -5,
                      FullChoices{std::nullopt, std::nullopt, {ids.back()}}, label);
    expectChoiceRight(score, {"-diatonic", "3", "-part", ids.back()}, "diatonic3," + ids.back(), 0,
                      FullChoices{std::nullopt, 3, {ids.back()}}, label);
    // In plain mode: the part named as the whole score's run writes it,
    // every other byte as it was.
    TempFolder folder;
    writeFile(folder / "score.musicxml", score);
    // Both plain runs share one folder. Their marks differ, so the second leaves the first one's
    // output in place and the two can be compared.
    ASSERT_EQ(runNotavo(invocationOf({"-key", "4", "score.musicxml"}, "", folder.path())).status,
              0);
    ASSERT_EQ(runNotavo(invocationOf({"-key", "4", "-part", ids.back(), "score.musicxml"}, "",
                                     folder.path()))
                  .status,
              0);
    const std::string whole = readFile(folder / "score(4).musicxml");
    const std::string chosen = readFile(folder / ("score(4," + ids.back() + ").musicxml"));
    const std::string start = "<part id=\"" + ids.back() + "\"";
    // The part is sought in each text by itself, because moved notes can change the length of what
    // they are written in and one offset would not fit all three. The search is by single bytes,
    // so it finds nothing in a UTF-16 score.
    const std::size_t inScore = score.find(start), inWhole = whole.find(start),
                      inChosen = chosen.find(start);
    if (inScore == std::string::npos) continue;  // UTF-16: judged in full above
    ASSERT_NE(inChosen, std::string::npos) << label;
    // The texts are compared in three pieces: all before the part, the part up to its closing tag,
    // and the rest from that tag on. The outer two must equal the input and the middle one the
    // whole score's run.
    const std::size_t end = score.find("</part>", inScore);
    EXPECT_EQ(chosen.substr(0, inChosen), score.substr(0, inScore)) << label;
    EXPECT_EQ(chosen.substr(inChosen, chosen.find("</part>", inChosen) - inChosen),
              whole.substr(inWhole, whole.find("</part>", inWhole) - inWhole))
        << label;
    EXPECT_EQ(chosen.substr(chosen.find("</part>", inChosen)), score.substr(end)) << label;
  }
}

// The MusicXML 4.0 schema beside the project's checkout, or at the
// workplace's own path; empty where there is none.
std::filesystem::path schemaFolder() {
  // The first folder that really holds musicxml.xsd wins. Callers test the result with empty()
  // before they use it.
  for (const std::filesystem::path& folder :
       {std::filesystem::path(NOTAVO_CORPUS_DIR) / "../musicxml-4.0-schema",
        std::filesystem::path("/work/shared/musicxml-4.0-schema")}) {
    if (std::filesystem::is_regular_file(folder / "musicxml.xsd")) return folder;
  }
  return {};
}

// True when xmllint finds `score` valid against the schema in `schema`,
// offline (the schema's own imports through its catalog).
bool validates(const std::filesystem::path& schema, const std::filesystem::path& score) {
  // The quotes are needed: output names carry round brackets, as in score(3).musicxml, which the
  // shell would otherwise read as its own syntax.
  const std::string command = "XML_CATALOG_FILES='" + (schema / "catalog.xml").string() +
                              "' xmllint --nonet --noout --schema '" +
                              (schema / "musicxml.xsd").string() + "' '" + score.string() +
                              "' >/dev/null 2>&1";
  // Only the exit status counts. The messages are thrown away, so a failure is told by the label
  // the caller prints.
  return std::system(command.c_str()) == 0;
}

// Validity is asked only of outputs whose input was valid to begin with, so a score that already
// breaks the schema is not held against notavo.
TEST(Oracle, EveryOutputValidatesAgainstTheSchemaWhereItsScoreDoes) {
  const std::vector<std::filesystem::path> scores = corpusScores();
  const std::filesystem::path schema = schemaFolder();
  if (scores.empty() || schema.empty()) GTEST_SKIP() << "no corpus or no schema";
  // The tool is tried once before any score. Where CI is set its absence fails the test, so that a
  // build server cannot pass by skipping; elsewhere it only skips.
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) {
    if (std::getenv("CI") != nullptr) FAIL() << "xmllint is missing (Debian: libxml2-utils)";
    GTEST_SKIP() << "no xmllint (Debian: libxml2-utils)";
  }
  const std::vector<std::vector<std::string>> choices = {
      {"-key", "3"},
      {"-concert"},
      {"-by", "-d4"},
      {"-key", "-6"},
      {"-full", "-key", "6"},
      {"-to", "Eb"},
      {"-to", "C#"},
      {"-by", "d4"},
      {"-diatonic", "2"},
      {"-concert", "-to", "F"},
      {"-written"},
      {"-full", "-key", "-1", "-part", "P1"},
      {"-fit", "alto"},
      {"-fit", "bass"},
      {"-for", "clarinet", "-part", "P1"},
      {"-for", "horn", "-fit", "horn", "-part", "P1"}};
  // The corpus, and generated scores in each layout.
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const std::filesystem::path& path : scores) {
    inputs.emplace_back(path.filename().string(), readFile(path));
  }
  for (const Layout layout : {Layout::kOneTagPerLine, Layout::kCompactNotes, Layout::kMinified}) {
    inputs.emplace_back("generated layout " + std::to_string(static_cast<int>(layout)),
                        generateScore(ScoreShape{2, layout, false, Encoding::kUtf8, false}));
  }
  // The last flag of the shape is the one that puts keys after backups.
  inputs.emplace_back(
      "generated with keys after backups",
      generateScore(ScoreShape{2, Layout::kOneTagPerLine, false, Encoding::kUtf8, false, true}));
  std::size_t checked = 0;
  for (const auto& [label, text] : inputs) {
    {
      // The input is validated in a folder of its own, so that each choice below starts from a
      // folder holding nothing but the score.
      TempFolder folder;
      writeFile(folder / "score.musicxml", text);
      if (!validates(schema, folder / "score.musicxml")) continue;
    }
    // A copy of the choice, since the score's name is added to it for each input.
    for (std::vector<std::string> arguments : choices) {
      TempFolder folder;
      writeFile(folder / "score.musicxml", text);
      arguments.push_back("score.musicxml");
      // The status is left unjudged, because a choice may rightly write nothing for some score,
      // such as a -fit that finds no amount. The loop below then finds only the input and checks
      // nothing.
      runNotavo(invocationOf(arguments, "", folder.path()));
      for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().filename() == "score.musicxml") continue;
        ++checked;
        // The second argument exists even for a choice of one word such as -concert, because the
        // score's name was added after it.
        EXPECT_TRUE(validates(schema, entry.path()))
            << label << " with " << arguments.front() << " " << arguments[1];
      }
    }
  }
  // Guards against a pass in which no input was valid or no run wrote a file.
  EXPECT_GT(checked, 0u);
}

TEST(Oracle, AnOctaveTransposingPartGoesToConcertPitchAndBackValidEachWay) {
  const std::filesystem::path schema = schemaFolder();
  if (schema.empty()) GTEST_SKIP() << "no schema";
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) {
    if (std::getenv("CI") != nullptr) FAIL() << "xmllint is missing (Debian: libxml2-utils)";
    GTEST_SKIP() << "no xmllint (Debian: libxml2-utils)";
  }
  // A tenor saxophone part of one note, in a score of version 3.1: its
  // <transpose> keeps the octave, and the rest goes to a <for-part>.
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.1 Partwise//EN\" "
      "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
      "<score-partwise version=\"3.1\">\n";
  // The written E4 is 64 in semitones. The chromatic -2 and the octave -1 lower it by 14 to 50, a
  // sounding D3, and the written key of two sharps sounds as C.
  const std::string body =
      "  <part-list>\n    <score-part id=\"P1\">\n      <part-name>Tenor Saxophone</part-name>\n"
      "    </score-part>\n  </part-list>\n  <part id=\"P1\">\n    <measure number=\"1\">\n"
      "      <attributes>\n        <divisions>1</divisions>\n"
      "        <key>\n          <fifths>2</fifths>\n        </key>\n"
      "        <clef>\n          <sign>G</sign>\n          <line>2</line>\n        </clef>\n"
      "        <transpose>\n          <diatonic>-1</diatonic>\n          "
      "<chromatic>-2</chromatic>\n"
      "          <octave-change>-1</octave-change>\n        </transpose>\n      </attributes>\n"
      "      <note>\n        <pitch>\n          <step>E</step>\n          <octave>4</octave>\n"
      "        </pitch>\n        <duration>4</duration>\n        <type>whole</type>\n"
      "      </note>\n    </measure>\n  </part>\n</score-partwise>\n";
  TempFolder folder;
  writeFile(folder / "tenor.musicxml", head + body);
  // The hand-written score must be valid itself, or the checks of the two outputs would prove
  // nothing.
  ASSERT_TRUE(validates(schema, folder / "tenor.musicxml"));
  ASSERT_EQ(runNotavo(invocationOf({"-q", "-concert", "tenor.musicxml"}, "", folder.path())).status,
            0);
  const std::filesystem::path concert = folder / "tenor(concert).musicxml";
  EXPECT_TRUE(validates(schema, concert)) << readFile(concert);
  const std::string concertText = readFile(concert);
  // Both places that declare a version must move together: the DOCTYPE and the root element's
  // attribute.
  EXPECT_NE(concertText.find("MusicXML 4.0 Partwise"), std::string::npos);
  EXPECT_NE(concertText.find("<score-partwise version=\"4.0\">"), std::string::npos);
  // The second run reads the first one's output, and each run adds its own mark to the name, hence
  // tenor(concert)(written).
  ASSERT_EQ(
      runNotavo(invocationOf({"-q", "-written", "tenor(concert).musicxml"}, "", folder.path()))
          .status,
      0);
  const std::filesystem::path back = folder / "tenor(concert)(written).musicxml";
  EXPECT_TRUE(validates(schema, back));
  // As it was, but for the version it now declares.
  std::string expected = head + body;
  // The word after the number keeps this to the DOCTYPE. The next search names 3.1 in full, so it
  // passes over the XML declaration's version="1.0" and reaches the root element.
  expected.replace(expected.find("3.1 Partwise"), 3, "4.0");
  expected.replace(expected.find("version=\"3.1\""), 13, "version=\"4.0\"");
  // Byte for byte, so the way back must restore the layout and the order of the elements as well
  // as the music.
  EXPECT_EQ(readFile(back), expected);
}

TEST(Oracle, EveryCorpusScoreTransposesRight) {
  // The shared corpus stands beside the project's checkout; a clone made
  // elsewhere finds it at the workplace's own path, or nowhere.
  std::filesystem::path corpus = NOTAVO_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) corpus = "/work/shared/corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int scores = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".musicxml") continue;
    ++scores;
    const std::string score = readFile(entry.path());
    for (const int key : {5, -7, 12, -1})
      expectTransposedRight(score, key, entry.path().filename());
  }
  // A corpus folder that exists but holds no .musicxml file fails here, where a missing folder
  // only skips.
  EXPECT_GT(scores, 0);
}

TEST(Oracle, GeneratedScoresInEveryLayoutTransposeRight) {
  for (const Layout layout : {Layout::kOneTagPerLine, Layout::kCompactNotes, Layout::kMinified}) {
    for (const Encoding encoding :
         {Encoding::kUtf8, Encoding::kUtf8WithMark, Encoding::kUtf16LittleEndian,
          Encoding::kUtf16BigEndian, Encoding::kUtf16BigEndianWithoutMark}) {
      for (const bool crlf : {false, true}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
          // Two of the seeds also switch on a feature: seed 2 puts keys after backups and seed 3
          // sets the flag before it. Seed 1 has neither, so a failure on one seed alone points to
          // its feature.
          const ScoreShape shape{seed, layout, crlf, encoding, seed == 3, seed == 2};
          const std::string label = "layout " + std::to_string(static_cast<int>(layout)) +
                                    " encoding " + std::to_string(static_cast<int>(encoding)) +
                                    (crlf ? " crlf" : "") + " seed " + std::to_string(seed);
          const std::string score = generateScore(shape);
          // Three layouts, five encodings, two line endings and three seeds make 90 scores, each
          // run by both keys in plain mode and once in full.
          for (const int key : {7, -5}) expectTransposedRight(score, key, label);
          expectFullRight(score, {"-full", "-key", "4"}, 4, std::nullopt, label + " in full");
          if (shape.keysAfterBackups) {
            expectChoiceRight(score, {"-diatonic", "2"}, "diatonic2", 0,
                              FullChoices{std::nullopt, 2, {}}, label + " within the key");
          }
        }
      }
    }
  }
}

TEST(Oracle, CompressedScoresTransposeRightEntryByEntry) {
  const std::string container =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container>\n  <rootfiles>\n"
      "    <rootfile full-path=\"ROOT\" media-type=\"application/vnd.recordare.musicxml+xml\"/>\n"
      "  </rootfiles>\n</container>\n";
  // Works on a copy, so the template keeps its ROOT for the next case. replace() returns a
  // reference to the local text, but the lambda's plain return type copies it before that text is
  // gone.
  const auto containerFor = [&](const std::string& root) {
    std::string text = container;
    return text.replace(text.find("ROOT"), 4, root);
  };
  const std::string utf8 = generateScore(ScoreShape{2, Layout::kOneTagPerLine});
  const std::string utf16 =
      generateScore(ScoreShape{3, Layout::kCompactNotes, true, Encoding::kUtf16LittleEndian});
  const std::string mimetype = "application/vnd.recordare.musicxml";
  struct Case {
    std::string label;
    std::vector<ZipEntry> entries;
    std::string root;
  };
  // The first root's name is written "&amp;" in the container and "&" in the archive, so it is
  // found only if the container is read as XML. The true after an entry's bytes marks it as
  // stored.
  const Case cases[] = {
      // A mimetype entry deflated and not first, as some writers leave it.
      {"deflated mimetype",
       {{"META-INF/container.xml", containerFor("Song &amp; Dance.xml")},
        {"mimetype", mimetype},
        {"Song & Dance.xml", utf8},
        {"sheet.png", std::string(3000, '\x89'), true}},
       "Song & Dance.xml"},
      {"no mimetype, stored UTF-16 root",
       {{"META-INF/container.xml", containerFor("score.musicxml")},
        {"score.musicxml", utf16, true},
        {"notes/readme.txt", "plain words, deflated"}},
       "score.musicxml"},
      {"mimetype first and stored",
       {{"mimetype", mimetype, true},
        {"META-INF/container.xml", containerFor("a/b.xml")},
        {"a/b.xml", utf8}},
       "a/b.xml"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    writeZip(folder / "song.mxl", c.entries);
    // The archive is read back before the run to get each entry's method, checksum and raw bytes
    // as they stand in the file, which the list of cases does not hold.
    const std::vector<ReadEntry> input = readZip(folder / "song.mxl");
    ASSERT_EQ(input.size(), c.entries.size()) << c.label;
    const Outcome o = runNotavo(invocationOf({"-key", "-5", "song.mxl"}, "", folder.path()));
    ASSERT_EQ(o.status, 0) << c.label << ": " << o.errors;
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"song(-5).mxl", "song.mxl"})) << c.label;
    const std::vector<ReadEntry> output = readZip(folder / "song(-5).mxl");
    // Must hold before the loop below, which uses one index for both lists.
    ASSERT_EQ(output.size(), input.size()) << c.label;

    // The mimetype first and stored, then the others in their order.
    std::vector<const ReadEntry*> expected;
    // Two passes keep the other entries in their order while the mimetype goes to the front. The
    // list holds pointers into the input, which must stay unchanged while they are in use.
    for (const ReadEntry& entry : input) {
      if (entry.name == "mimetype") expected.insert(expected.begin(), &entry);
    }
    for (const ReadEntry& entry : input) {
      if (entry.name != "mimetype") expected.push_back(&entry);
    }
    for (std::size_t i = 0; i < output.size(); ++i) {
      const ReadEntry& in = *expected[i];
      const ReadEntry& out = output[i];
      EXPECT_EQ(out.name, in.name) << c.label;
      if (out.name == c.root) {
        // Method 8 is deflate in a ZIP archive and 0 is stored. The root is expected deflated even
        // where it came in stored, as in the UTF-16 case.
        EXPECT_EQ(out.method, 8) << c.label;
        const Verdict verdict = judgeTransposition(in.bytes, out.bytes, -5);
        EXPECT_TRUE(verdict.ok) << c.label << ": " << verdict.why;
        // A judgement over no notes would be right without having tested anything.
        EXPECT_GT(verdict.notes, 0) << c.label;
      } else if (out.name == "mimetype") {
        EXPECT_EQ(out.method, 0) << c.label;
        EXPECT_EQ(out.bytes, mimetype) << c.label;
      } else {
        // Copied exactly as stored.
        EXPECT_EQ(out.method, in.method) << c.label << " " << out.name;
        // Equal raw bytes show that the entry was not unpacked and packed again, which could give
        // other bytes for the same content.
        EXPECT_EQ(out.raw, in.raw) << c.label << " " << out.name;
        EXPECT_EQ(out.crc, in.crc) << c.label << " " << out.name;
      }
    }
  }
}

TEST(Oracle, CompressedScoresWithoutTheirRootFileAreRefused) {
  const std::string score = generateScore(ScoreShape{});
  struct Case {
    std::vector<ZipEntry> entries;
    std::string errors;
  };
  // The cases stop at three successive steps: finding the container, finding a root file named in
  // it, and finding that file in the archive.
  const Case cases[] = {
      {{{"score.xml", score}},
       "notavo: song.mxl: the compressed score holds no META-INF/container.xml\n"},
      {{{"META-INF/container.xml", "<container><rootfiles/></container>"}, {"score.xml", score}},
       "notavo: song.mxl: META-INF/container.xml names no root file\n"},
      {{{"META-INF/container.xml", "<container><rootfile full-path='gone.xml'/></container>"},
        {"score.xml", score}},
       "notavo: song.mxl: the compressed score does not hold the root file its container "
       "names: gone.xml\n"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    writeZip(folder / "song.mxl", c.entries);
    const Outcome o = runNotavo(invocationOf({"-key", "2", "song.mxl"}, "", folder.path()));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.errors, c.errors);
    // A refusal must leave the folder as it was, with no output begun.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"song.mxl"}));
  }
}

// Tests the judge itself: it must reject outputs known to be wrong and accept right ones, or the
// other tests here would mean little.
TEST(Oracle, JudgesAWrongTranspositionWrong) {
  const std::string score = generateScore(ScoreShape{});
  const std::size_t octave = score.find("<octave>");
  const std::size_t duration = score.find("<duration>2");
  ASSERT_NE(octave, std::string::npos);
  ASSERT_NE(duration, std::string::npos);
  std::string wrong = score;
  // "<octave>" is eight characters long, so this is the first digit of the first octave.
  wrong[octave + 8] = '9';
  EXPECT_FALSE(judgeTransposition(score, wrong, 0).ok);
  std::string changed = score;
  // "<duration>" is ten characters long, so the 2 found above becomes a 3. The pitches stay as
  // they were, and the judge must still notice.
  changed[duration + 10] = '3';
  EXPECT_FALSE(judgeTransposition(score, changed, 0).ok);
  // The untouched score passes at amount 0, so the two rejections above come from the one
  // character changed in each.
  EXPECT_TRUE(judgeTransposition(score, score, 0).ok);

  // Sharps only and the old key are no musician's transposition.
  TempFolder folder;
  writeFile(folder / "score.musicxml", score);
  ASSERT_EQ(runNotavo(invocationOf({"-key", "2", "score.musicxml"}, "", folder.path())).status, 0);
  // Must be read before the next run, which writes its output under the same name.
  const std::string plain = readFile(folder / "score(2).musicxml");
  EXPECT_FALSE(judgeFullTransposition(score, plain, 2).ok);
  ASSERT_EQ(
      runNotavo(invocationOf({"-full", "-key", "2", "score.musicxml"}, "", folder.path())).status,
      0);
  std::string full = readFile(folder / "score(2).musicxml");
  EXPECT_TRUE(judgeFullTransposition(score, full, 2).ok);
  full.replace(full.find("<fifths>"), 10, "<fifths>0");
  EXPECT_FALSE(judgeFullTransposition(score, full, 2).ok);
  // A move by a third is no move within the key, nor one of another size;
  // and a part moved that was not chosen is wrong.
  ASSERT_EQ(runNotavo(invocationOf({"-diatonic", "2", "score.musicxml"}, "", folder.path())).status,
            0);
  const std::string third = readFile(folder / "score(diatonic2).musicxml");
  EXPECT_TRUE(judgeFullTransposition(score, third, 0, FullChoices{std::nullopt, 2, {}}).ok);
  EXPECT_FALSE(judgeFullTransposition(score, third, 0, FullChoices{std::nullopt, 3, {}}).ok);
  // By now this name holds the output of the -full run, whose key has moved, while a move within
  // the key leaves the key alone.
  EXPECT_FALSE(judgeFullTransposition(score, readFile(folder / "score(2).musicxml"), 0,
                                      FullChoices{std::nullopt, 1, {}})
                   .ok);
  EXPECT_FALSE(judgeFullTransposition(score, third, 0, FullChoices{std::nullopt, 2, {"P9"}}).ok);
}

}  // namespace
}  // namespace notavo::testing
