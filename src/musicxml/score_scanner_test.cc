#include "musicxml/score_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scan_in_pieces.h"
#include "support/scan_test_support.h"

namespace notavo {
namespace {

std::string note(std::string_view step, std::string_view alter, std::string_view octave) {
  std::string text =
      "      <note>\n        <pitch>\n          <step>" + std::string(step) + "</step>\n";
  if (!alter.empty()) text += "          <alter>" + std::string(alter) + "</alter>\n";
  return text + "          <octave>" + std::string(octave) +
         "</octave>\n        </pitch>\n        <duration>1</duration>\n      </note>\n";
}

TEST(ScoreScanner, TheRoadOfOneNote) {
  const Transposed t = transpose(note("A", "", "4"), 2);
  ASSERT_FALSE(t.failure);
  EXPECT_EQ(t.out, note("B", "", "4"));
  EXPECT_EQ(t.console, "(57) 4 A  - 4 B \n");
  EXPECT_EQ(t.lowest, 57);
  EXPECT_EQ(t.highest, 57);
}

TEST(ScoreScanner, RewritesStepAlterAndOctave) {
  struct Case {
    std::string_view step, alter, octave;
    int key;
    std::string_view newStep, newAlter, newOctave, trace;
  };
  const Case cases[] = {
      {"C", "", "4", 1, "C", "1", "4", "(48) 4 C  - 4 C+\n"},    // gains an alter line
      {"C", "1", "4", -1, "C", "", "4", "(49) 4 C+ - 4 C \n"},   // loses it
      {"C", "1", "4", 1, "D", "", "4", "(49) 4 C+ - 4 D \n"},    // named as read
      {"C", "1", "4", 2, "D", "1", "4", "(49) 4 C+ - 4 D+\n"},   // keeps it
      {"B", "", "4", 1, "C", "", "5", "(59) 4 B  - 5 C \n"},     // octave up
      {"C", "", "4", -1, "B", "", "3", "(48) 4 C  - 3 B \n"},    // octave down
      {"F", "1", "4", 12, "F", "1", "5", "(54) 4 F+ - 5 F+\n"},  // an octave
      {"G", "", "4", -24, "G", "", "2", "(55) 4 G  - 2 G \n"},   // two octaves
      // Every spelling has its true pitch; new names come from the sharps.
      {"B", "-1", "4", 1, "B", "", "4", "(58) 4 B- - 4 B \n"},
      {"C", "-1", "4", 1, "C", "", "4", "(47) 4 C- - 4 C \n"},
      {"B", "1", "4", -1, "B", "", "4", "(60) 4 B+ - 4 B \n"},
      {"E", "1", "4", 12, "F", "", "5", "(53) 4 E+ - 5 F \n"},
      {"F", "2", "4", 1, "G", "1", "4", "(55) 4 F2 - 4 G+\n"},
      {"D", "-2", "4", -1, "B", "", "3", "(48) 4 D- - 3 B \n"},
      {"A", "0", "4", 1, "A", "1", "4", "(57) 4 A0 - 4 A+\n"},
      {"A", "+1", "4", 1, "B", "", "4", "(58) 4 A+ - 4 B \n"},
      // Microtones keep their fraction.
      {"C", "0.5", "4", 1, "C", "1.5", "4", "(48) 4 C0 - 4 C+\n"},
      {"D", "-0.5", "4", 1, "D", "0.5", "4", "(50) 4 D- - 4 D+\n"},
      {"D", "-0.5", "4", 2, "E", "-0.5", "4", "(50) 4 D- - 4 E \n"},
      {"D", "-0.25", "4", 1, "D", "0.75", "4", "(50) 4 D- - 4 D+\n"},
      {"E", "-1.5", "4", 12, "D", "0.5", "5", "(51) 4 E- - 5 D+\n"},
      {"G", "1.0", "4", 2, "A", "1", "4", "(56) 4 G+ - 4 A+\n"},
  };
  for (const Case& c : cases) {
    const Transposed t = transpose(note(c.step, c.alter, c.octave), c.key);
    ASSERT_FALSE(t.failure) << c.step << c.alter << c.octave << ": " << t.failure->reason;
    EXPECT_EQ(t.out, note(c.newStep, c.newAlter, c.newOctave))
        << c.step << c.alter << c.octave << " by " << c.key;
    EXPECT_EQ(t.console, c.trace) << c.step << c.alter << c.octave << " by " << c.key;
  }
}

TEST(ScoreScanner, WritesTheFixedPitchLineAndIndentsANewAlterWithTheStepLinesBytes) {
  const std::string in =
      "<pitch>\r\n"
      "\t\t<step>E</step>\r\n"
      "   <octave>2</octave>\r\n"
      "</pitch>\r\n";
  const Transposed t = transpose(in, 2);
  ASSERT_FALSE(t.failure);
  EXPECT_EQ(t.out,
            "        <pitch>\r\n"
            "\t\t<step>F</step>\r\n"
            "\t\t<alter>1</alter>\r\n"
            "   <octave>2</octave>\r\n"
            "</pitch>\r\n");
}

TEST(ScoreScanner, KeptLayoutsWithTheirOwnPitchLineComeOutAsOneElementAtATime) {
  // Notes laid out alike, with a "<pitch>" line indented otherwise than by
  // eight spaces: from the second on, their layout is kept and each note is
  // one edit (the pitch line and a gained or lost alter line together).
  // Whole, they take that way; cut before every note, each is read on its
  // own. Both must agree.
  for (const std::string_view pitchIndent : {"    ", "\t\t\t", "            "}) {
    for (const std::string_view end : {"\n", "\r\n"}) {
      std::string score;
      std::vector<std::size_t> cuts;
      for (const std::string_view step : {"C", "D", "E", "F", "G", "A", "B", "C", "F"}) {
        for (const bool sharp : {false, true}) {
          cuts.push_back(score.size() + 1);
          score += std::string("\n") + std::string(pitchIndent) + "<pitch>" + std::string(end) +
                   "\t\t\t\t<step>" + std::string(step) + "</step>" + std::string(end);
          if (sharp) score += "\t\t\t\t<alter>1</alter>" + std::string(end);
          score += "\t\t\t\t<octave>4</octave>" + std::string(end) + "\t\t\t</pitch>";
        }
      }
      for (const int key : {1, -1, 2, 6}) {
        ScoreTransposition plain;
        plain.key = key;
        const Transposed whole = transposeInPieces(score, plain, {});
        const Transposed apart = transposeInPieces(score, plain, cuts);
        ASSERT_FALSE(whole.failure);
        EXPECT_EQ(whole.summary(), apart.summary()) << key << ": " << score;
        // Every "<pitch>" line now reads as eight spaces and the tag.
        std::size_t eight = 0;
        for (std::size_t at = whole.out.find("\n        <pitch>"); at != std::string::npos;
             at = whole.out.find("\n        <pitch>", at + 1)) {
          ++eight;
        }
        EXPECT_EQ(eight, cuts.size());
      }
    }
  }
}

TEST(ScoreScanner, ADeeplyIndentedStepGetsItsWholeAlterLine) {
  const std::string indent(700, ' ');
  const std::string in = "<pitch>\n" + indent + "<step>C</step>\n<octave>4</octave>\n</pitch>\n";
  const Transposed t = transpose(in, 1);
  ASSERT_FALSE(t.failure);
  EXPECT_EQ(t.out, "        <pitch>\n" + indent + "<step>C</step>\n" + indent +
                       "<alter>1</alter>\n<octave>4</octave>\n</pitch>\n");
}

TEST(ScoreScanner, PitchesWrittenOneTagALineComeOutAsIfReadATagAtATime) {
  // Whole, these tidy or nearly tidy elements take the short way or not;
  // cut (as transpose() also feeds them) they are read a tag at a time.
  struct Case {
    std::string_view in;
    int key;
    std::string_view out;
  };
  const std::string_view open = "\n        <pitch>\n";
  const std::string_view close = "        </pitch>\n";
  // Too long for its layout to be kept: spelled on its own.
  const std::string deep(70, ' ');
  const std::string deepIn = deep + "<step>C</step>\n" + deep + "<octave>4</octave>\n";
  const std::string deepOut =
      deep + "<step>C</step>\n" + deep + "<alter>1</alter>\n" + deep + "<octave>4</octave>\n";
  const Case cases[] = {
      {deepIn, 1, deepOut},
      // An alter written "+1" is written anew, even with the same value.
      {"          <step>C</step>\n          <alter>+1</alter>\n          <octave>4</octave>\n", 12,
       "          <step>C</step>\n          <alter>1</alter>\n          <octave>5</octave>\n"},
      // An alter line indented otherwise gives way to one indented as the step.
      {"          <step>C</step>\n            <alter>1</alter>\n          <octave>4</octave>\n", 2,
       "          <step>D</step>\n          <alter>1</alter>\n          <octave>4</octave>\n"},
      {"          <step>C</step>\n            <alter>1</alter>\n          <octave>4</octave>\n", 1,
       "          <step>D</step>\n          <octave>4</octave>\n"},
      // Tabs, blanks behind a tag, a line below the step indented otherwise.
      {"\t\t<step>C</step>\n\t\t<octave>4</octave>\n", 1,
       "\t\t<step>C</step>\n\t\t<alter>1</alter>\n\t\t<octave>4</octave>\n"},
      {"          <step>C</step> \n          <octave>4</octave>\n", 1,
       "          <step>C</step> \n          <alter>1</alter>\n          <octave>4</octave>\n"},
      {"          <step>C</step>\n            <octave>4</octave>\n", 1,
       "          <step>C</step>\n          <alter>1</alter>\n            <octave>4</octave>\n"},
      // An octave of two digits becomes one.
      {"          <step>B</step>\n          <octave>04</octave>\n", 1,
       "          <step>C</step>\n          <octave>5</octave>\n"},
  };
  // The same with LF line ends, and with CR LF.
  const auto withEnds = [](std::string_view text, bool crlf) {
    std::string ended;
    for (const char c : text) ended += c == '\n' && crlf ? std::string("\r\n") : std::string(1, c);
    return ended;
  };
  for (const bool crlf : {false, true}) {
    for (const Case& c : cases) {
      const std::string in =
          withEnds(std::string(open) + std::string(c.in) + std::string(close), crlf);
      const Transposed t = transpose(in, c.key);
      ASSERT_FALSE(t.failure) << in << ": " << t.failure->reason;
      EXPECT_EQ(t.out, withEnds(std::string(open) + std::string(c.out) + std::string(close), crlf))
          << in;
    }
    // A "<pitch>" line indented otherwise is written as eight spaces and the
    // tag.
    const Transposed t = transpose(
        withEnds("\n   <pitch>\n          <step>C</step>\n          <octave>4</octave>\n</pitch>",
                 crlf),
        2);
    ASSERT_FALSE(t.failure);
    EXPECT_EQ(t.out, withEnds("\n        <pitch>\n          <step>D</step>\n          "
                              "<octave>4</octave>\n</pitch>",
                              crlf));
  }
  // A "<pitch>" line that ends otherwise than the step line ends as it does.
  const Transposed t = transpose(
      "\n        <pitch>\n          <step>C</step>\r\n          <octave>4</octave>\r\n</pitch>", 1);
  ASSERT_FALSE(t.failure);
  EXPECT_EQ(t.out,
            "\n        <pitch>\r\n          <step>C</step>\r\n          <alter>1</alter>\r\n"
            "          <octave>4</octave>\r\n</pitch>");
}

TEST(ScoreScanner, PrintsABannerForEveryMeasure) {
  const std::string in =
      "  <measure number=\"7\">\n"
      "  <measure number=\"3\" width=\"120\">\n"
      "  <measure implicit=\"yes\" number=\"0\">\n"
      "<measure number\n"
      "<measure number=\"1\"><note><rest/></note></measure><measure number=\"2\"/>\n";
  const Transposed t = transpose(in, 5);
  ASSERT_FALSE(t.failure);
  EXPECT_EQ(t.out, in);
  EXPECT_EQ(t.console,
            "----- measure 7 ------\n"
            "----- measure 3120 ------\n"
            "----- measure 0 ------\n"
            "----- measure 1 ------\n"
            "----- measure 2 ------\n");
}

TEST(ScoreScanner, RestsStrayEndTagsAndCommentsPassThrough) {
  const std::string in =
      "<?xml version=\"1.0\"?>\n"
      "<note><rest/><duration>4</duration></note>\n"
      "        </pitch>\n"
      "<!-- <pitch><step>C</step><octave>4</octave></pitch>\n"
      "     a commented-out note --> <unpitched><display-step>E</display-step></unpitched>\n"
      "<![CDATA[<pitch>]]>\n";
  const Transposed t = transpose(in, 3);
  ASSERT_FALSE(t.failure);
  EXPECT_EQ(t.out, in);
  EXPECT_EQ(t.console, "");
  EXPECT_EQ(t.lowest, kLowestPitchStart);
  EXPECT_EQ(t.highest, kHighestPitchStart);
}

TEST(ScoreScanner, KeepsTheRangeOfTheInput) {
  const Transposed t = transpose(note("G", "", "3") + note("E", "", "5") + note("C", "", "4"), -5);
  ASSERT_FALSE(t.failure);
  EXPECT_EQ(t.lowest, 43);
  EXPECT_EQ(t.highest, 64);
  // The low end never rises above its start value.
  EXPECT_EQ(transpose(note("D", "", "8"), -1).lowest, 96);
  EXPECT_EQ(transpose(note("D", "", "8"), -1).highest, 98);
}

TEST(ScoreScanner, RewritesPitchElementsInsideALine) {
  struct Case {
    std::string_view in;
    int key;
    std::string_view out;
  };
  const Case cases[] = {
      {"<note><pitch><step>C</step><octave>4</octave></pitch></note>\n", 1,
       "<note><pitch><step>C</step><alter>1</alter><octave>4</octave></pitch></note>\n"},
      {"<note><pitch><step>C</step><alter>1</alter><octave>4</octave></pitch></note>\n", 2,
       "<note><pitch><step>D</step><alter>1</alter><octave>4</octave></pitch></note>\n"},
      {"<note><pitch><step>C</step> <alter>1</alter> <octave>4</octave></pitch></note>\n", -1,
       "<note><pitch><step>C</step>  <octave>4</octave></pitch></note>\n"},
      {"<pitch><step>B</step><octave>4</octave></pitch><pitch><step>E</step><octave>3</octave>"
       "</pitch>",
       1,
       "<pitch><step>C</step><octave>5</octave></pitch><pitch><step>F</step><octave>3</octave>"
       "</pitch>"},
      // Spread over lines in other ways.
      {"<note><pitch><step>C</step>\n  <octave>4</octave></pitch></note>\n", 1,
       "<note><pitch><step>C</step><alter>1</alter>\n  <octave>4</octave></pitch></note>\n"},
      {"<note><pitch\n><step\n>A</step\n><octave>4</octave\n></pitch></note>\n", 2,
       "<note><pitch\n><step\n>B</step\n><octave>4</octave\n></pitch></note>\n"},
      {"  <pitch>\n    <step>G</step><alter>-1</alter><octave>4</octave>\n  </pitch>\n", 2,
       "        <pitch>\n    <step>G</step><alter>1</alter><octave>4</octave>\n  </pitch>\n"},
      // One line with blanks between the tags, then a tidy element, then one
      // line again: each as its layout says.
      {" <pitch> <step>C</step> <octave>4</octave> </pitch>\n        <pitch>\n"
       "          <step>C</step>\n          <octave>4</octave>\n        </pitch>\n"
       " <pitch>\t<step>E</step>\t<octave>4</octave>\t</pitch>\n",
       1,
       " <pitch> <step>C</step><alter>1</alter> <octave>4</octave> </pitch>\n        <pitch>\n"
       "          <step>C</step>\n          <alter>1</alter>\n          <octave>4</octave>\n"
       "        </pitch>\n"
       " <pitch>\t<step>F</step>\t<octave>4</octave>\t</pitch>\n"},
      // An octave written as any integer from 0 to 9 becomes one digit.
      {"<pitch><step>C</step><octave> 04 </octave></pitch>", -1,
       "<pitch><step>B</step><octave> 3 </octave></pitch>"},
      // Comments inside a pitch element stay.
      {"<pitch>\n  <step>D</step>\n  <!-- was D flat -->\n  <octave>4</octave>\n</pitch>\n", 1,
       "        <pitch>\n  <step>D</step>\n  <alter>1</alter>\n  <!-- was D flat -->\n"
       "  <octave>4</octave>\n</pitch>\n"},
  };
  for (const Case& c : cases) {
    const Transposed t = transpose(c.in, c.key);
    ASSERT_FALSE(t.failure) << c.in << ": " << t.failure->reason;
    EXPECT_EQ(t.out, c.out) << c.in;
  }
}

TEST(ScoreScanner, KeepsACarriageReturnBeforeAPitchTag) {
  // Found by fuzzing: a line holding a stray CR before "<pitch>" counted as
  // a pitch line of its own and lost the CR.
  const Transposed t = transpose("\r  <pitch>\n<step>C</step><octave>4</octave></pitch>\n", 2);
  ASSERT_FALSE(t.failure);
  EXPECT_EQ(t.out, "\r  <pitch>\n<step>D</step><octave>4</octave></pitch>\n");
}

TEST(ScoreScanner, PrintsOneTraceLinePerNoteInOrderOnOneLine) {
  const Transposed t = transpose(
      "<measure number=\"1\"><note><pitch><step>C</step><octave>4</octave></pitch></note>"
      "<note><pitch><step>E</step><octave>4</octave></pitch></note></measure>"
      "<measure number=\"2\"><note><pitch><step>G</step><octave>4</octave></pitch></note>"
      "</measure>",
      -12);
  ASSERT_FALSE(t.failure);
  EXPECT_EQ(t.console,
            "----- measure 1 ------\n(48) 4 C  - 3 C \n(52) 4 E  - 3 E \n"
            "----- measure 2 ------\n(55) 4 G  - 3 G \n");
}

TEST(ScoreScanner, RefusesWhatItCannotWriteWithTheLineNumber) {
  struct Case {
    std::string in;
    int key;
    std::uint64_t line;
    std::string_view reason;
  };
  const Case cases[] = {
      {"x\n" + note("B", "", "9"), 1, 3, "octave 10"},
      {note("C", "", "0"), -1, 2, "octave -1"},
      {"<pitch>\n<step>C</step>\n</pitch>\n", 1, 3, "without an <octave>"},
      {"<pitch>\n<octave>4</octave>\n</pitch>\n", 1, 3, "without a <step>"},
      {"<pitch>\n<step>C</step>\n<octave>4</octave>\n", 1, 1, "ends inside"},
      {"<pitch>\n<step>C</step>\n<octave>4", 1, 1, "ends inside"},
      {"<note><pitch><step>C</step><octave>4</octave></note>\n", 1, 1, "</note>"},
      {"<pitch><step>C</step><step>D</step><octave>4</octave></pitch>\n", 1, 1, "second <step>"},
      {"<pitch><pitch>", 1, 1, "<pitch> inside"},
      {"<pitch>C<step>C</step></pitch>", 1, 1, "text inside"},
      // Found by fuzzing: the place of stray text depended on where a piece ended.
      {"<pitch>\n<step>C</step>\r\n\xd9<octave>4</octave></pitch>", 1, 3, "text inside"},
      {"<pitch><step>c</step><octave>4</octave></pitch>", 1, 1, "letter from A to G"},
      {"<pitch><step>C</step><octave>10</octave></pitch>", 1, 1, "digit from 0 to 9"},
      {"<pitch><step>C</step><alter>sharp</alter><octave>4</octave></pitch>", 1, 1, "alter"},
      {"<pitch><step>C<!--x--></step><octave>4</octave></pitch>", 1, 1, "markup inside"},
      {"<pitch/>", 1, 1, "empty"},
      {"<pitch id=\"p\"><step>C</step><octave>4</octave></pitch>", 1, 1, "malformed <pitch>"},
      // Found by fuzzing: bytes after an end tag's name were taken as part of it.
      {"<pitch>\n<step\n>A</step\n\xbe<!---=><octave>4</octave></pitch>", 1, 3,
       "malformed </step>"},
      {"<pitch>\n" + std::string(70000, '\n'), 1, 1, "64 KiB"},
      {"<pitch" + std::string(70000, ' ') + "><step>C</step><octave>4</octave></pitch>", 1, 1,
       "64 KiB"},
      // Markup that never closes would hide every later note.
      {"<!-- never closed\n" + note("C", "", "4"), 1, 1, "ends inside a comment"},
      {"x\n  <![CDATA[ open\n", 1, 2, "ends inside a CDATA section"},
      {"\n\n\n<?pi", 1, 4, "ends inside a processing instruction"},
      // Every kind of line end counts.
      {"a\rb\r\n\r<pitch/>", 1, 4, "empty"},
  };
  for (const Case& c : cases) {
    const Transposed t = transpose(c.in, c.key);
    ASSERT_TRUE(t.failure) << c.in.substr(0, 80);
    EXPECT_EQ(t.failure->line.value_or(0), c.line) << c.in.substr(0, 80);
    EXPECT_NE(t.failure->reason.find(c.reason), std::string::npos) << t.failure->reason;
  }
}

TEST(ScoreScanner, ATagCutOverManyLinesTakesLinearTime) {
  // Each start tag runs over 65,000 line feeds; scanning must go on from
  // where it stopped, not from the tag, however the score is cut.
  std::string score;
  for (int i = 0; i < 30; ++i) {
    score += "<note><pitch" + std::string(65000, '\n') +
             "><step>C</step><octave>4</octave></pitch></note>";
  }
  std::vector<std::size_t> cuts;
  for (std::size_t cut = 4096; cut < score.size(); cut += 4096) cuts.push_back(cut);
  const Transposed t =
      transposeInPieces(score, ScoreTransposition{2, std::nullopt, std::nullopt}, cuts);
  ASSERT_FALSE(t.failure) << t.failure->reason;
  EXPECT_EQ(t.console.size(), 30 * std::string("(48) 4 C  - 4 D \n").size());
}

}  // namespace
}  // namespace notavo
