/*
 * Judges a transposed score by walking its XML tree and the source's side by side, working out
 * what each musical element should have become and comparing everything else literally.
 * judgeFullTransposition parses both, collects the parts' first keys, settles one interval in
 * letter steps and semitones, and hands these to a FullJudge. Its same() recurses in document
 * order and stops at the first difference. The current part, staff, note and keys are state set on
 * entering their elements, so what follows depends on that order. Pitches are a letter position
 * with an alter, and a key of some fifths moves by 7 × semitones - 12 × letter steps.
 */
#include "full_oracle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>
#include <vector>

namespace notavo::testing {

namespace {

// Semitones of each letter above the C of its octave, indexed as kLetters is, so the two must keep
// the same order.
constexpr int kNatural[] = {0, 2, 4, 5, 7, 9, 11};  // C D E F G A B
constexpr std::string_view kLetters = "CDEFGAB";

// Rounds towards minus infinity where the language's own division rounds towards zero. Positions
// below C0 then keep a letter from 0 to 6: for -1 and 7 the quotient is -1 and the remainder 6,
// the B below.
int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
int floorMod(int a, int b) { return a - b * floorDiv(a, b); }
// Semitones above C0 of the unaltered letter: A4 is position 4 × 7 + 5 = 33 and gives 12 × 4 + 9 =
// 57.
int natural(int position) { return 12 * floorDiv(position, 7) + kNatural[floorMod(position, 7)]; }

// A pitch as it is written. Two spellings may sound alike and still differ here, which is what the
// judge has to tell apart; the alter is a double so that quarter tones fit.
struct Spelling {
  int position;  // 7 × octave + letter
  double alter;
};

// The spelling `steps` letters on whose pitch is `semitones` higher, letters
// passed on while it would take more than two sharps or flats.
Spelling spell(const Spelling& from, int steps, int semitones) {
  // The sounding pitch is fixed first; the letter then chosen decides only the alter. A4 up 3
  // semitones sounds at 60: two steps give C5 with alter 0, one step gives B4 with alter 1.
  const double pitch = natural(from.position) + from.alter + semitones;
  Spelling to{from.position + steps, 0};
  // The loops below change letter and alter together, so the pitch stays the same. Their bound
  // lies a little over 2 so that rounding in a double sharp or flat does not push it to the next
  // letter.
  to.alter = pitch - natural(to.position);
  while (to.alter > 2.0001) to.alter = pitch - natural(++to.position);
  while (to.alter < -2.0001) to.alter = pitch - natural(--to.position);
  return to;
}

// A part's first key signature, as written and at sounding pitch.
struct FirstKey {
  // Both count fifths, sharps positive and flats negative; they differ in a transposing part.
  int written = 0, sounding = 0;
  std::string mode;
};

// The first key of every part that has one, by part id, in the order of the
// parts, and the transposes: read from the whole document.
std::vector<std::pair<std::string, FirstKey>> firstKeysOf(const pugi::xml_document& score) {
  std::vector<std::pair<std::string, FirstKey>> keys;
  // Filled as the walk goes, so a key's sounding pitch uses the latest transpose stated for its
  // part up to and including the same attributes element.
  std::map<std::string, int> transposeOf;
  for (const pugi::xpath_node& found : score.select_nodes("//attributes")) {
    const pugi::xml_node attributes = found.node();
    // Climbing to the part by name serves both layouts, whether the part holds the measures or a
    // measure holds the parts.
    pugi::xml_node part = attributes.parent();
    while (part && std::string_view(part.name()) != "part") part = part.parent();
    const std::string id = part.attribute("id").value();
    if (const pugi::xml_node transpose = attributes.child("transpose")) {
      // The transpose as a change in fifths. For an instrument sounding a tone below its notes,
      // chromatic -2 and diatonic -1 give -14 + 12 = -2, so a written key of two sharps sounds as
      // C.
      transposeOf[id] = 7 * transpose.child("chromatic").text().as_int() -
                        12 * transpose.child("diatonic").text().as_int();
    }
    // A key spelled by key-step has no fifths to count from, so the first one with fifths is
    // looked for.
    pugi::xml_node key = attributes.child("key");
    while (key && !key.child("fifths")) key = key.next_sibling("key");
    if (!key) continue;
    // Later keys of a part are dropped: the interval is settled by the first alone. A list and not
    // a map holds them, since the front entry serves as the concert key.
    bool known = false;
    for (const auto& [other, first] : keys) known = known || other == id;
    if (known) continue;
    const int fifths = key.child("fifths").text().as_int();
    keys.emplace_back(
        id, FirstKey{fifths, fifths + transposeOf[id], key.child("mode").text().as_string()});
  }
  return keys;
}

// The letter steps for the whole score by `semitones`: the concert key (the
// first part's first key, sounding) within six; at a tie, the side on which
// more parts' first keys stay within six, then the old key's.
int stepsFor(const std::vector<std::pair<std::string, FirstKey>>& keys, int semitones) {
  // A score without keys counts as C.
  const int concert = keys.empty() ? 0 : keys.front().second.sounding;
  std::vector<int> found;
  for (int d = -200; d <= 200; ++d) {
    // Every further letter step takes 12 fifths off. From C up 3 semitones the key is 21 - 12 × d,
    // and d = 2 gives -3, three flats.
    const int key = concert + 7 * semitones - 12 * d;
    if (key >= -6 && key <= 6) found.push_back(d);
  }
  // Keys from -6 to 6 are 13 values at a spacing of 12, so two steps can fit only when they land
  // on exactly 6 and -6. From C up 6 semitones these are d = 3 and d = 4.
  if (found.size() == 1) return found[0];
  int sharps = 0, flats = 0;
  for (const int d : found) {
    // At a tie one candidate is six sharps and the other six flats; each collects the parts whose
    // written first key also stays within six on that side.
    const bool sharpSide = concert + 7 * semitones - 12 * d == 6;
    for (const auto& [part, first] : keys) {
      const int lands = first.written + 7 * semitones - 12 * d;
      if (lands >= -6 && lands <= 6) ++(sharpSide ? sharps : flats);
    }
  }
  // With equal counts a sharp key stays on the sharp side and a flat one on the flat side; from C,
  // moving up takes sharps and moving down flats.
  const bool sharp =
      sharps != flats ? sharps > flats : concert > 0 || (concert == 0 && semitones > 0);
  for (const int d : found) {
    if ((concert + 7 * semitones - 12 * d == 6) == sharp) return d;
  }
  return found[0];
}

// The sign's name for an alter, or an empty string where none fits. The table is keyed in tenths
// so that quarter tones can be looked up as whole numbers.
std::string signOf(double alter) {
  const std::map<int, std::string> names = {{-20, "flat-flat"},  {-15, "three-quarters-flat"},
                                            {-10, "flat"},       {-5, "quarter-flat"},
                                            {0, "natural"},      {5, "quarter-sharp"},
                                            {10, "sharp"},       {15, "three-quarters-sharp"},
                                            {20, "double-sharp"}};
  const double tenths = alter * 10;
  const auto found = names.find(static_cast<int>(std::lround(tenths)));
  // Rounding alone would accept near misses: 0.501 rounds to the entry 5, but its 5.01 tenths are
  // no whole number, so no sign is named.
  if (found == names.end() || std::fabs(tenths - std::round(tenths)) > 1e-9) return "";
  return found->second;
}

// The alter a sign stands for, NAN for a name not in the table, so callers must test with isnan.
// Several names share an alter here, while signOf gives one name back for each.
double alterOfSign(std::string_view sign) {
  const std::map<std::string_view, double> alters = {
      {"flat-flat", -2},    {"three-quarters-flat", -1.5},
      {"flat", -1},         {"quarter-flat", -0.5},
      {"natural", 0},       {"quarter-sharp", 0.5},
      {"sharp", 1},         {"three-quarters-sharp", 1.5},
      {"double-sharp", 2},  {"sharp-sharp", 2},
      {"natural-sharp", 1}, {"natural-flat", -1}};
  const auto found = alters.find(sign);
  return found == alters.end() ? NAN : found->second;
}

// The letter's place from C = 0. A missing step, a longer text or a character outside the seven
// letters gives -1.
int letterIndex(const pugi::xml_node& step) {
  const std::string_view text = step.text().as_string();
  return text.size() == 1 ? static_cast<int>(kLetters.find(text[0])) : -1;
}

// The alter a key of `fifths` gives each letter, C first: sharps in the
// order F C G D A E B, flats in the order B E A D G C F, a second round for
// double ones.
std::array<double, 7> keyAlters(int fifths) {
  std::array<double, 7> alters{};
  constexpr std::string_view kSharps = "FCGDAEB";
  for (int i = 0; i < std::abs(fifths); ++i) {
    const char letter = fifths > 0 ? kSharps[static_cast<std::size_t>(i % 7)]
                                   : kSharps[static_cast<std::size_t>(6 - i % 7)];
    // Adding, not setting, lets a second round build double signs. Three flats take B, E and A
    // from the end of the string; eight sharps come round to F again and leave it at 2.
    alters[kLetters.find(letter)] += fifths > 0 ? 1 : -1;
  }
  return alters;
}

// Holds the state of one comparison and is used for a single walk. Keys change how later notes are
// judged, so an instance cannot be used again for another pair of scores.
class FullJudge {
 public:
  FullJudge(int semitones, FixedInterval interval,
            std::vector<std::pair<std::string, FirstKey>> firstKeys, std::optional<int> kept,
            const FullChoices& choices, Verdict& verdict)
      : semitones_(semitones),
        steps_(interval.steps),
        firstKeys_(std::move(firstKeys)),
        kept_(kept),
        diatonic_(choices.diatonic),
        moved_(choices.parts),
        verdict_(verdict) {}

  // Compares one pair of nodes and their subtrees. The branches that return take over the whole
  // element; those that don't only update state, and the literal comparison at the end still
  // follows.
  bool same(const pugi::xml_node& in, const pugi::xml_node& out, const std::string& where) {
    if (in.type() != out.type() || std::string_view(in.name()) != out.name()) {
      return differ(where + "/" + in.name() + ": node differs");
    }
    const std::string_view name = in.name();
    const std::string here = where + "/" + std::string(name);
    if (in.type() == pugi::node_element && name == "part") {
      const std::string id = in.attribute("id").value();
      // The pointer stays good while other parts are added, as a std::map does not move its
      // entries. A part met again in a later measure finds its earlier state.
      part_ = &parts_[id];
      // A part not chosen stays as it is, every node of it.
      verbatim_ = !moved_.empty() && std::find(moved_.begin(), moved_.end(), id) == moved_.end();
    }
    if (in.type() == pugi::node_element && !verbatim_) {
      // Must run before the children are compared, as it can change the key for notes that stand
      // earlier in the measure.
      if ((name == "measure" || name == "part") && !keysFromMeasureStart(in, out, here)) {
        return false;
      }
      // Reads the whole note ahead of its children, because the accidental and fret are judged by
      // the note's move.
      if (name == "note") noteStarts(in);
      if (name == "key" && diatonic_) keyInPlace(in);  // it stays: compared below
      if (name == "key" && !diatonic_) return sameKey(in, out, here);
      if (name == "pitch") return samePitch(in, out, here);
      // A sign missing from the table falls through to the literal comparison and so must be
      // unchanged. A note without a pitch passes NAN, which asks for the same.
      if (name == "accidental" && !std::isnan(alterOfSign(in.text().as_string()))) {
        return sameSign(in, out, note_ ? note_->alter : NAN, here);
      }
      if (name == "accidental-mark" && note_ &&
          in.parent().name() == std::string_view("ornaments")) {
        return sameMark(in, out, here);
      }
      if (name == "root" || name == "bass") return sameChordNote(in, out, here);
      if (name == "frame") return sameFrame(in, out, here);
      // The frets of a chord diagram don't come here: sameFrame handles its element without
      // descending.
      if (name == "fret" && in.parent().name() == std::string_view("technical")) {
        return sameFret(in, out, here);
      }
      if (name == "numeral-fifths" && !diatonic_) {
        return expectNumber(out, moved(in.text().as_int()), here);
      }
    }
    if (std::string_view(in.value()) != out.value()) return differ(here + ": text differs");
    // Attributes are compared in pairs in document order, so the same ones in another order count
    // as a difference.
    pugi::xml_attribute a = in.first_attribute(), b = out.first_attribute();
    for (; a && b; a = a.next_attribute(), b = b.next_attribute()) {
      if (std::string_view(a.name()) != b.name() || std::string_view(a.value()) != b.value()) {
        return differ(here + ": attribute " + a.name() + " differs");
      }
    }
    if (a || b) return differ(here + ": attributes differ");
    pugi::xml_node x = in.first_child(), y = out.first_child();
    for (; x && y; x = x.next_sibling(), y = y.next_sibling()) {
      if (!same(x, y, here)) return false;
    }
    if (x || y) return differ(here + ": children differ");
    return true;
  }

 private:
  // What is settled for one part: its base letter steps, and the steps its notes take under the
  // key now in force, for all staves or for one. The two differ where a key was replaced by its
  // twin.
  struct Part {
    bool decided = false;
    int steps = 0;
    int everyStaff = 0;
    std::map<int, int> ownStaff;
  };
  struct Note {
    Spelling written;
    double alter;
    // The change really made, which within a key varies from note to note; a fret has to move by
    // the same amount.
    int change;  // in semitones
  };
  // The alters of the keys in force within the key, by staff (0: every
  // staff).
  std::map<std::string, std::map<int, std::array<double, 7>>> inKey_;
  // The tonic's letter of the minor keys in force, by staff.
  std::map<std::string, std::map<int, int>> minorTonic_;

  // `from` on staff `staff` moved: by the interval, or within the key.
  Spelling moveNote(const Spelling& from, int staff) {
    if (!diatonic_) return spell(from, stepsOfStaff(staff), semitones_);
    std::map<int, std::array<double, 7>>& keys = inKey_[currentId()];
    const auto own = keys.find(staff);
    // A key for the note's own staff goes before the one for every staff; with neither, no letter
    // is altered, as in C.
    const std::array<double, 7> alters = own != keys.end() ? own->second
                                         : keys.count(0)   ? keys[0]
                                                           : std::array<double, 7>{};
    const int to = from.position + *diatonic_;
    // The note keeps its distance from the key. In G major an F sharp has distance 0 and goes one
    // step up to G natural; in C major the same F sharp has distance 1 and goes to G sharp.
    double alter = alters[static_cast<std::size_t>(floorMod(to, 7))] +
                   (from.alter - alters[static_cast<std::size_t>(floorMod(from.position, 7))]);
    // In a minor key both forms of the sixth and seventh belong to it.
    const std::map<int, int>& tonics = minorTonic_[currentId()];
    // Degrees count from the tonic as 0, so 5 and 6 are the sixth and seventh. In A minor a raised
    // G sharp one step up becomes A natural, not A sharp, while F sharp becomes G sharp, since the
    // seventh can be raised as well.
    const auto tonic = tonics.count(staff) ? tonics.find(staff) : tonics.find(0);
    if (tonic != tonics.end()) {
      const auto degree = [&](int position) { return floorMod(position - tonic->second, 7); };
      const bool fromChangeable = degree(from.position) >= 5, toChangeable = degree(to) >= 5;
      if (fromChangeable &&
          from.alter == alters[static_cast<std::size_t>(floorMod(from.position, 7))] + 1) {
        alter = alters[static_cast<std::size_t>(floorMod(to, 7))] + (toChangeable ? 1 : 0);
      }
    }
    // The alter is turned back into an amount so that spell can pass to another letter if it would
    // exceed a double sharp or flat.
    return spell(
        from, *diatonic_,
        static_cast<int>(std::lround(natural(to) + alter - natural(from.position) - from.alter)));
  }
  int changeOf(const Spelling& from, const Spelling& to) {
    return static_cast<int>(
        std::lround(natural(to.position) + to.alter - natural(from.position) - from.alter));
  }
  // Finds the id by the address of the current entry; outside any part the result is empty. The
  // keys in force are stored under this id.
  std::string currentId() const {
    for (const auto& [id, part] : parts_) {
      if (&part == part_) return id;
    }
    return "";
  }
  // Takes in a key that stays unchanged in the output, for moves within the key. It compares
  // nothing.
  void keyInPlace(const pugi::xml_node& key) {
    std::array<double, 7> alters{};
    if (const pugi::xml_node fifths = key.child("fifths"))
      alters = keyAlters(fifths.text().as_int());
    for (pugi::xml_node step = key.child("key-step"); step; step = step.next_sibling("key-step")) {
      // Quarter tones too: the notes keep their place against them.
      alters[static_cast<std::size_t>(letterIndex(step))] =
          step.next_sibling("key-alter").text().as_double(0);
    }
    std::map<int, std::array<double, 7>>& keys = inKey_[currentId()];
    const int staff = key.attribute("number").as_int(0);
    // A key without a staff number holds for all staves, so it also ends the keys that single
    // staves had.
    if (staff == 0) keys.clear();
    keys[staff] = alters;
    std::map<int, int>& tonics = minorTonic_[currentId()];
    if (staff == 0) tonics.clear();
    tonics.erase(staff);
    if (key.child("fifths") && std::string_view(key.child("mode").text().as_string()) == "minor") {
      // A minor: three fifths above the major tonic, as a letter from C.
      const int place = key.child("fifths").text().as_int() + 3;
      // A fifth is four letters up. One sharp in minor gives place 4, and 16 modulo 7 is 2, the
      // letter E.
      tonics[staff] = floorMod(4 * place, 7);
    }
  }

  // Gives nodes met before any part an entry under the empty id, so callers need no null check.
  Part& part() {
    if (part_ == nullptr) part_ = &parts_[""];
    return *part_;
  }
  // Settles a part's steps once, at whichever of its notes or keys comes first; later calls do
  // nothing. The argument counts only for a part that has no first key on record.
  void decide(int fifths) {
    Part& p = part();
    if (p.decided) return;
    p.decided = true;
    p.steps = steps_;
    // Notes before the part's first key are in it too.
    for (const auto& [id, first] : firstKeys_) {
      // Parts are matched by address. The lookup may add an entry for a part not reached yet,
      // which leaves the pointers to others valid.
      if (&parts_[id] == &p) fifths = first.written;
    }
    p.everyStaff = flipped(fifths, p.steps).second;
  }
  // A key of `fifths` moved: its new fifths and the steps of its notes; one
  // that lands on seven or more sharps or flats takes its twin, but for the
  // key a new tonic asked for, and seven at concert pitch on the side of the
  // new concert key.
  std::pair<int, int> flipped(int fifths, int steps) const {
    // With concert C down a semitone, steps are -1; a part written in two sharps gets 2 - 7 + 12 =
    // 7. As a transposing part it takes the twin: five flats, and its notes move 0 letters.
    int key = fifths + 7 * semitones_ - 12 * steps;
    if (kept_ && key == *kept_) return {key, steps};
    // The first part's new sounding key, which decides on which side seven signs may stay.
    const int concert =
        firstKeys_.empty() ? 0 : firstKeys_.front().second.sounding + 7 * semitones_ - 12 * steps_;
    bool transposing = false;
    for (const auto& [id, first] : firstKeys_) {
      const auto found = parts_.find(id);
      if (found != parts_.end() && &found->second == part_) {
        transposing = first.sounding != first.written;
      }
    }
    if (!transposing && ((key == 7 && concert > 0) || (key == -7 && concert < 0))) {
      return {key, steps};
    }
    // Twelve fifths less is one letter step more at the same pitch, so key and steps have to
    // change together or the notes would no longer fit their signature.
    if (key >= 7) return {key - 12, steps + 1};
    if (key <= -7) return {key + 12, steps - 1};
    return {key, steps};
  }
  // For key numbers that stand apart from a signature, such as a cancel: the new fifths are needed
  // and the steps in force are left as they are.
  int moved(int fifths) {
    decide(0);
    return flipped(fifths, part().steps).first;
  }
  // A staff without a key of its own follows the part's.
  int stepsOfStaff(int staff) {
    decide(0);
    const auto own = part().ownStaff.find(staff);
    return own != part().ownStaff.end() ? own->second : part().everyStaff;
  }
  void noteStarts(const pugi::xml_node& note) {
    // Cleared first, so that a rest or unpitched note does not leave the previous note's alter and
    // change to its own children.
    note_.reset();
    // Read here because the staff element comes after the pitch in a note, too late for samePitch.
    staff_ = note.child("staff") ? note.child("staff").text().as_int() : 1;
    const pugi::xml_node pitch = note.child("pitch");
    if (!pitch) return;
    const Spelling written{
        7 * pitch.child("octave").text().as_int() + letterIndex(pitch.child("step")),
        pitch.child("alter").text().as_double(0)};
    const Spelling moved = moveNote(written, staff_);
    note_ = Note{written, moved.alter, changeOf(written, moved)};
  }

  bool expectNumber(const pugi::xml_node& out, int expected, const std::string& where) {
    if (out.text().as_int() != expected) {
      std::ostringstream s;
      s << where << ": " << out.text().as_string() << " where " << expected << " was due";
      return differ(s.str());
    }
    return true;
  }

  // A key written after a <backup> that takes the measure (or a timewise
  // part in it) back to its start, after notes, holds from the start: taken
  // in there, and again where it stands.
  bool keysFromMeasureStart(const pugi::xml_node& in, const pugi::xml_node& out,
                            const std::string& where) {
    // Position in the measure, in the score's own duration units, counted from its start.
    long time = 0;
    bool backedUp = false, notesBefore = false;
    pugi::xml_node x = in.first_child(), y = out.first_child();
    for (; x && y; x = x.next_sibling(), y = y.next_sibling()) {
      const std::string_view name = x.name();
      const long duration = x.child("duration").text().as_int(0);
      if (name == "note") {
        // A chord note sounds with the one before it and does not advance the time. Grace notes
        // have no duration, so they add nothing and don't count as notes before.
        if (!x.child("chord")) time += duration;
        notesBefore = notesBefore || duration > 0;
      } else if (name == "backup") {
        time -= duration;
        backedUp = true;
      } else if (name == "forward") {
        // A note of 4, a backup of 4 and then attributes bring the time to 0, so the key is taken
        // in early. Given a part that holds measures, or a measure that holds parts, the loop
        // matches nothing.
        time += duration;
      } else if (name == "attributes" && backedUp && notesBefore && time == 0) {
        pugi::xml_node outKey = y.child("key");
        for (pugi::xml_node key = x.child("key"); key && outKey;
             key = key.next_sibling("key"), outKey = outKey.next_sibling("key")) {
          if (diatonic_) {
            keyInPlace(key);
          } else if (!sameKey(key, outKey, where + "/attributes/key")) {
            return false;
          }
        }
      }
    }
    return true;
  }

  // Checks a moved key and, as it does so, sets the letter steps for the notes after it; skipping
  // the call would leave them judged by the previous key.
  bool sameKey(const pugi::xml_node& in, const pugi::xml_node& out, const std::string& where) {
    const int staff = in.attribute("number").as_int(0);
    const pugi::xml_node fifths = in.child("fifths");
    // Has to come before flipped, which starts from the part's base steps and not from those of
    // the previous key, so a twin taken earlier does not carry over.
    decide(fifths ? fifths.text().as_int() : 0);
    const auto [key, steps] =
        fifths ? flipped(fifths.text().as_int(), part().steps) : std::pair{0, part().steps};
    if (fifths && !expectNumber(out.child("fifths"), key, where)) return false;
    if (in.child("cancel") &&
        !expectNumber(out.child("cancel"), moved(in.child("cancel").text().as_int()), where)) {
      return false;
    }
    // Without a staff number the key replaces those of single staves too.
    if (staff == 0) {
      part().everyStaff = steps;
      part().ownStaff.clear();
    } else {
      part().ownStaff[staff] = steps;
    }
    // Steps of a key spelled step by step.
    pugi::xml_node outStep = out.child("key-step");
    for (pugi::xml_node step = in.child("key-step"); step; step = step.next_sibling("key-step")) {
      // The step is placed in octave 0, as only its letter and alter are compared; floorMod brings
      // a letter that left the octave back.
      const Spelling to =
          spell(Spelling{letterIndex(step), step.next_sibling("key-alter").text().as_double(0)},
                part().steps, semitones_);
      if (letterIndex(outStep) != floorMod(to.position, 7) ||
          std::fabs(outStep.next_sibling("key-alter").text().as_double(0) - to.alter) > 1e-9) {
        return differ(where + ": a key step is spelled wrong");
      }
      outStep = outStep.next_sibling("key-step");
    }
    return true;
  }

  bool samePitch(const pugi::xml_node& in, const pugi::xml_node& out, const std::string& where) {
    const Spelling written{7 * in.child("octave").text().as_int() + letterIndex(in.child("step")),
                           in.child("alter").text().as_double(0)};
    // Range and count are taken from the source's notes, before the move, with the alter cut to
    // whole semitones: a quarter sharp counts as the natural. Parts left as they are don't enter
    // them.
    const int counted = natural(written.position) + static_cast<int>(written.alter);
    verdict_.lowest = std::min(verdict_.lowest, counted);
    verdict_.highest = std::max(verdict_.highest, counted);
    ++verdict_.notes;
    // Worked out anew from the staff that noteStarts read, so that must have run for this note.
    const Spelling due = moveNote(written, staff_);
    const int octave = out.child("octave").text().as_int();
    const Spelling got{7 * octave + letterIndex(out.child("step")),
                       out.child("alter").text().as_double(0)};
    if (got.position != due.position || std::fabs(got.alter - due.alter) > 1e-9) {
      std::ostringstream s;
      s << where << ": note " << verdict_.notes << " spelled "
        << out.child("step").text().as_string() << octave << " alter " << got.alter << ", due "
        << kLetters[static_cast<std::size_t>(floorMod(due.position, 7))]
        << floorDiv(due.position, 7) << " alter " << due.alter;
      return differ(s.str());
    }
    return true;
  }

  bool sameSign(const pugi::xml_node& in, const pugi::xml_node& out, double alter,
                const std::string& where) {
    // An alter without a name, like NAN, leaves the written sign as the one due.
    const std::string due = std::isnan(alter) ? "" : signOf(alter);
    const std::string expected = due.empty() ? in.text().as_string() : due;
    if (expected != out.text().as_string()) {
      return differ(where + ": " + out.text().as_string() + " where " + expected + " was due");
    }
    // Each attribute of the source must be kept, while the output may have more. The smufl
    // attribute names a particular glyph, so it is excused when the sign itself changed.
    for (const pugi::xml_attribute& a : in.attributes()) {
      if (std::string_view(a.name()) == "smufl" && expected != in.text().as_string()) continue;
      if (std::string_view(out.attribute(a.name()).value()) != a.value()) {
        return differ(where + ": attribute " + a.name() + " lost");
      }
    }
    return true;
  }

  bool sameMark(const pugi::xml_node& in, const pugi::xml_node& out, const std::string& where) {
    const double alter = alterOfSign(in.text().as_string());
    if (std::isnan(alter)) return sameSign(in, out, NAN, where);
    const pugi::xml_node before = in.previous_sibling();
    // The mark belongs to the neighbouring note of the ornament, the lower one for a mordent or a
    // mark placed below, otherwise the upper.
    const bool below = std::string_view(in.attribute("placement").value()) == "below" ||
                       (before && std::string_view(before.name()) == "mordent");
    // The neighbour is moved like a real note, since its sign can change differently from the main
    // note's. Callers make sure there is a current note.
    const Spelling auxiliary{note_->written.position + (below ? -1 : 1), alter};
    return sameSign(in, out, moveNote(auxiliary, staff_).alter, where);
  }

  bool sameChordNote(const pugi::xml_node& in, const pugi::xml_node& out,
                     const std::string& where) {
    const std::string prefix = in.name();
    const pugi::xml_node harmony = in.parent();
    const int staff = harmony.child("staff") ? harmony.child("staff").text().as_int() : 1;
    const pugi::xml_node step = in.child((prefix + "-step").c_str());
    // A chord name has no octave; 28 puts it in octave 4 just to have a position to move, and only
    // letter and alter are compared.
    const Spelling due = moveNote(
        Spelling{28 + letterIndex(step), in.child((prefix + "-alter").c_str()).text().as_double(0)},
        staff);
    const pugi::xml_node outStep = out.child((prefix + "-step").c_str());
    if (letterIndex(outStep) != floorMod(due.position, 7) ||
        std::fabs(out.child((prefix + "-alter").c_str()).text().as_double(0) - due.alter) > 1e-9) {
      return differ(where + ": a chord's " + prefix + " is spelled wrong");
    }
    return true;
  }

  // A chord diagram: every fret by the amount, or all an octave higher up
  // the neck where one would fall below 0; the first fret with them.
  bool sameFrame(const pugi::xml_node& in, const pugi::xml_node& out, const std::string& where) {
    int shift = semitones_;
    if (diatonic_) {
      // As its root moves.
      const pugi::xml_node root = in.parent().child("root");
      const Spelling from{28 + letterIndex(root.child("root-step")),
                          root.child("root-alter").text().as_double(0)};
      // Within a key the amount depends on the root, so the semitones its spelling moves by are
      // used for the whole diagram.
      shift = changeOf(from, moveNote(from, 1));
    }
    // Repeats until no fret is below 0. Frets 0, 2 and 3 moved by -3 would begin at -3, so the
    // shift becomes 9 and they land on 9, 11 and 12, which keeps the shape of the chord.
    for (bool below = true; below; shift += below ? 12 : 0) {
      below = false;
      for (const pugi::xml_node note : in.children("frame-note")) {
        below = below || note.child("fret").text().as_int() + shift < 0;
      }
    }
    pugi::xml_node outNote = out.child("frame-note");
    for (const pugi::xml_node note : in.children("frame-note")) {
      if (!expectNumber(outNote.child("fret"), note.child("fret").text().as_int() + shift, where) ||
          std::string_view(outNote.child("string").text().as_string()) !=
              note.child("string").text().as_string()) {
        return false;
      }
      outNote = outNote.next_sibling("frame-note");
    }
    if (const pugi::xml_node first = in.child("first-fret")) {
      // The first fret shown is held at 1 or higher.
      return expectNumber(out.child("first-fret"), std::max(1, first.text().as_int() + shift),
                          where);
    }
    return true;
  }

  bool sameFret(const pugi::xml_node& in, const pugi::xml_node& out, const std::string& where) {
    // The note's own change comes first. Without a pitched note the fret moves by the full amount,
    // or stays when the move is within the key.
    const int fret = in.text().as_int() + (note_ ? note_->change : diatonic_ ? 0 : semitones_);
    if (fret < 0) return true;  // on another string: judged by its own test
    return expectNumber(out, fret, where);
  }

  // Records the reason and returns false, so a caller can report and end the walk in one
  // statement.
  bool differ(std::string why) {
    verdict_.ok = false;
    verdict_.why = std::move(why);
    return false;
  }

  int semitones_;
  int steps_;
  std::vector<std::pair<std::string, FirstKey>> firstKeys_;
  // The key asked for by a new tonic when it has seven signs; flipped lets it stand in place of
  // its twin.
  std::optional<int> kept_;
  // When set, it switches the judge from an amount in semitones to steps within the key, with the
  // keys unchanged.
  std::optional<int> diatonic_;
  std::vector<std::string> moved_;
  // Set anew at each part element and in force until the next one.
  bool verbatim_ = false;
  Verdict& verdict_;
  std::map<std::string, Part> parts_;
  Part* part_ = nullptr;
  std::optional<Note> note_;
  int staff_ = 1;
};

}  // namespace

Verdict judgeFullTransposition(const std::string& input, const std::string& output, int semitones,
                               std::optional<FixedInterval> fixed) {
  return judgeFullTransposition(input, output, semitones, FullChoices{fixed, std::nullopt, {}});
}

Verdict judgeFullTransposition(const std::string& input, const std::string& output, int semitones,
                               const FullChoices& choices) {
  const std::optional<FixedInterval>& fixed = choices.fixed;
  Verdict verdict;
  pugi::xml_document in, out;
  if (!parseBoth(input, output, in, out, verdict)) return verdict;
  // The interval comes from the parts chosen.
  std::vector<std::pair<std::string, FirstKey>> keys = firstKeysOf(in);
  // Dropped before the interval is settled, so the concert key is that of the first part chosen,
  // not of the first in the score.
  if (!choices.parts.empty()) {
    std::erase_if(keys, [&](const auto& key) {
      return std::find(choices.parts.begin(), choices.parts.end(), key.first) ==
             choices.parts.end();
    });
  }
  const FixedInterval interval =
      fixed ? *fixed : FixedInterval{stepsFor(keys, semitones), semitones};
  // A new tonic's own key stays as asked at seven sharps or flats.
  std::optional<int> kept;
  if (fixed) {
    // From C, 1 semitone with 0 steps asks for 7, C sharp major, and is kept; with 1 step it asks
    // for -5, which needs no exception.
    const int asked = (keys.empty() ? 0 : keys.front().second.sounding) + 7 * fixed->semitones -
                      12 * fixed->steps;
    if (asked == 7 || asked == -7) kept = asked;
  }
  // The result of the walk is not needed here, as the judge writes its findings into the verdict
  // by reference.
  FullJudge(semitones, interval, keys, kept, choices, verdict).same(in, out, "");
  return verdict;
}

}  // namespace notavo::testing
