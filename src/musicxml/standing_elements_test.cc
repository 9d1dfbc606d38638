/*
 * Tables of small elements are run through passOver and accidentalAt, each set between "<x>" and
 * twenty blanks. The expected end is computed from the element's own length, and an expected
 * nullopt stands for an element that must be held. For accidentals the reported replacement is
 * carried out on the text, so place, length and sign are checked together.
 */
#include "musicxml/standing_elements.h"

#include <gtest/gtest.h>

#include <string>

#include "stream/output_buffer.h"

namespace notavo {
namespace {

TEST(StandingElements, OnlyWhatNothingChangesInIsPassedOverWhole) {
  // passOver wants 16 bytes from the '<' of the end tag; "</notations>" has 12, so at least 4 must
  // follow.
  const std::string tail(20, ' ');  // enough behind the element to tell
  struct Case {
    std::string element;
    bool passed;
  };
  // The tied and tuplet cases share their first letter with "<technical" and must not be refused
  // for it; the one with a comment must be refused although its ornaments are not real.
  const Case cases[] = {
      {"<attributes/>", true},
      {"<notations>\n  <tied type=\"start\"/>\n</notations>", true},
      {"<notations><tuplet type=\"stop\"/><accidental-mark>flat</accidental-mark></notations>",
       true},
      {"<notations><ornaments><turn/></ornaments></notations>", false},
      {"<notations><technical><fret>2</fret></technical></notations>", false},
      {"<notations><!-- <ornaments> --></notations>", false},
      {"<notations><tied type=\"stop\"/></notations >", false},
      {"<notations id=\"n1\"><tied type=\"stop\"/></notations>", false},
      {"<attributes><divisions>4</divisions></attributes>", false},
      {"<accidental>flat</accidental>", false},
  };
  for (const Case& c : cases) {
    const std::string text = "<x>" + c.element + tail;
    const std::optional<std::size_t> end = passOver(text, 3);
    EXPECT_EQ(end.has_value(), c.passed) << c.element;
    if (end) {
      EXPECT_EQ(*end, 3 + c.element.size()) << c.element;
    }
    // Cut before its end, it is held instead.
    if (c.passed) {
      // One byte less takes the final '>' away, and the blanks with it.
      EXPECT_EQ(passOver(text.substr(0, 3 + c.element.size() - 1), 3), std::nullopt) << c.element;
    }
  }
}

TEST(StandingElements, APlainAccidentalTakesTheSignOfItsNotesNewAlter) {
  const std::string tail(20, ' ');
  NoteState flat;  // a note moved to a flat
  flat.pitched = true;
  flat.moved.alter = DecimalAlter{-1, 0};
  // It relies on `pitched` being false by default.
  const NoteState unpitched;
  struct Case {
    std::string element;
    const NoteState* note;
    std::optional<std::string> out;  // nothing: held instead
  };
  const Case cases[] = {
      {"<accidental>sharp</accidental>", &flat, "<accidental>flat</accidental>"},
      {"<accidental>flat</accidental>", &flat, "<accidental>flat</accidental>"},
      // A note without a pitch keeps what it has.
      {"<accidental>sharp</accidental>", &unpitched, "<accidental>sharp</accidental>"},
      // Written otherwise: held and read by the handler.
      {"<accidental cautionary=\"yes\">sharp</accidental>", &flat, std::nullopt},
      {"<accidental>sharp</accidental >", &flat, std::nullopt},
      {"<accidental><!-- x -->sharp</accidental>", &flat, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string text = "<x>" + c.element + tail;
    const std::optional<StandingAccidental> accidental = accidentalAt(text, 3, *c.note);
    // A mismatch has to end the test here, since *c.out is read below.
    ASSERT_EQ(accidental.has_value(), c.out.has_value()) << c.element;
    if (!accidental) continue;
    // The end counts in the text as read, so it is checked before "sharp" becomes "flat" and the
    // rest moves up by one.
    EXPECT_EQ(accidental->end, 3 + c.element.size()) << c.element;
    // Done without asking whether there is a sign: for the unpitched note it replaces 0 bytes at
    // 0.
    text.replace(accidental->signAt, accidental->signLength, accidental->sign);
    EXPECT_EQ(text, "<x>" + *c.out + tail) << c.element;
  }
}

}  // namespace
}  // namespace notavo
