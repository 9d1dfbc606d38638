#include "music/note_table.h"

#include <gtest/gtest.h>

namespace notavo {
namespace {

TEST(NoteTable, EveryTableNameHasItsIndex) {
  const char* names[] = {"C", "C+", "D", "D+", "E", "F", "F+", "G", "G+", "A", "A+", "B"};
  for (int i = 0; i < 12; ++i) {
    const std::string_view name = names[i];
    const NoteName note = makeNoteName(name[0], name.size() > 1 ? name[1] : '\0');
    EXPECT_EQ(noteIndexOf(note), i) << name;
  }
}

TEST(NoteTable, NamesTheTableDoesNotKnowHaveNoIndex) {
  for (const NoteName& name :
       {makeNoteName('B', '-'), makeNoteName('E', '+'), makeNoteName('B', '+'), makeNoteName('H'),
        makeNoteName('C', '2'), makeNoteName('+')}) {
    EXPECT_FALSE(noteIndexOf(name).has_value()) << name.text();
  }
  EXPECT_EQ(noteIndexOf(NoteName{}), 0);  // an empty name matches the first cell
}

TEST(NoteTable, ShiftCarriesOctaves) {
  struct Case {
    int index, octave, key, newIndex, newOctave;
  };
  const Case cases[] = {
      {9, 4, 2, 11, 4},    // A4 up a tone is B4
      {11, 4, 1, 0, 5},    // B4 up a semitone is C5
      {0, 4, -1, 11, 3},   // C4 down a semitone is B3
      {0, 4, -12, 0, 3},   // whole octaves keep the name
      {11, 4, 12, 11, 5},  //
      {5, 4, 24, 5, 6},    // amounts beyond an octave carry more
      {5, 4, -25, 4, 2},   //
  };
  for (const Case& c : cases) {
    const ShiftedNote shifted = shiftNote(c.index, c.octave, c.key);
    EXPECT_EQ(shifted.index, c.newIndex) << c.index << " " << c.key;
    EXPECT_EQ(shifted.octave, c.newOctave) << c.index << " " << c.key;
  }
  const ShiftedNote far = shiftNote(0, 4, 2147483647);
  EXPECT_EQ(far.index, 7);
  EXPECT_EQ(far.octave, 4 + 178956970);
}

TEST(NoteTable, NoteNameAtNamesTheCell) {
  EXPECT_EQ(noteNameAt(0).text(), "C ");
  EXPECT_EQ(noteNameAt(12).text(), "C ");
  EXPECT_EQ(noteNameAt(96).text(), "C ");
  EXPECT_EQ(noteNameAt(57).text(), "A ");
  EXPECT_EQ(noteNameAt(61).text(), "C+");
  EXPECT_EQ(noteNameAt(-1).text(), "B ");  // C-flat in octave 0
}

}  // namespace
}  // namespace notavo
