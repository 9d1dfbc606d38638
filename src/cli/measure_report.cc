/*
 * Turns measured pitch spans, note counts and chosen transpositions into finished lines of text,
 * for the console or as JSON; the lines are returned, and writing them is left to the caller. Each
 * public function first settles one set of accidental signs with its dash, then hands it down to
 * the small helpers that spell spans and ranges, so that the signs within a line agree. The lines
 * for a fit and for notes out of range are built from results already worked out, while the -range
 * report asks for the fit itself and counts notes against the instrument.
 */
#include "cli/measure_report.h"

#include <algorithm>
#include <variant>

#include "cli/json_text.h"
#include "music/pitch_range.h"

namespace notavo {

namespace {

// The signs and the dash of a span in the console's character set (CP932
// has no en dash: its wave dash stands for it, as in the prompt).
struct Signs {
  SignTexts signs;
  std::string_view dash;
};
// Every charset but kUtf8 gets the CP932 bytes.
Signs signsFor(ConsoleCharset charset) {
  if (charset == ConsoleCharset::kUtf8) return Signs{{"\u266F", "\u266D"}, "\u2013"};
  return Signs{{"\x81\xf2", "\x81\xf3"}, "\x81\x60"};
}
// JSON takes these whatever the console speaks: jsonString passes bytes from 0x80 up unchanged, so
// CP932 signs would land in the JSON text as raw bytes.
const Signs kAscii{{"#", "b"}, "-"};

std::string spanText(const SpelledPitch& low, const SpelledPitch& high, const Signs& signs) {
  return pitchName(low, signs.signs) + std::string(signs.dash) + pitchName(high, signs.signs);
}

// An empty rangeName leaves the span alone; with "alto" the text is "alto F3–D5".
std::string rangeText(const FitRequest& fit, const Signs& signs) {
  std::string text = fit.rangeName.empty() ? std::string() : fit.rangeName + " ";
  return text + spanText(fit.range.lowest, fit.range.highest, signs);
}

// to_string brings the minus itself, so only amounts above 0 need a sign added: 3 gives "+3", -4
// gives "-4", 0 gives "0".
std::string amountText(int amount) { return (amount > 0 ? "+" : "") + std::to_string(amount); }

std::string jsonSpan(const PitchSpan& span) {
  return "[" + jsonString(pitchName(span.lowest, kAscii.signs)) + "," +
         jsonString(pitchName(span.highest, kAscii.signs)) + "]";
}

}  // namespace

std::string fitLine(const FitChoice& choice, const FitRequest& fit, ConsoleCharset charset) {
  const Signs signs = signsFor(charset);
  std::string line =
      choice.melodyName + " " + spanText(choice.melody.lowest, choice.melody.highest, signs);
  // At amount 0 the score stays where it is, so only the old key is shown and choice.now goes
  // unused.
  if (choice.amount == 0) {
    return line + " fits " + rangeText(fit, signs) + " as it is, in " +
           keyName(choice.oldFifths, choice.mode, signs.signs) + ": nothing written\n";
  }
  return line + " into " + rangeText(fit, signs) + ": " + amountText(choice.amount) + ", " +
         keyName(choice.oldFifths, choice.mode, signs.signs) + " to " +
         keyName(choice.newFifths, choice.mode, signs.signs) + ", now " +
         spanText(choice.now.lowest, choice.now.highest, signs) + "\n";
}

std::string outOfRangeLines(const std::vector<PartContext::OutOfRange>& parts,
                            const Instrument& instrument, bool severalParts,
                            ConsoleCharset charset) {
  const Signs signs = signsFor(charset);
  // The instrument's name with its signs in the console's character set.
  const std::string name = withSigns(instrument.name, signs.signs);
  const PitchRange range = instrument.writtenRange();
  const auto notes = [](std::size_t count) {
    return std::to_string(count) + (count == 1 ? " note" : " notes");
  };
  std::string lines;
  for (const PartContext::OutOfRange& part : parts) {
    lines += name + (severalParts ? " (" + part.part + ")" : std::string()) + ": ";
    // Each clause closes with its own ", " because the range always follows; a side with no notes
    // is left out, and its lowest or highest pitch is not read.
    if (part.below > 0) {
      lines += notes(part.below) + " below its range, lowest " +
               pitchName(part.lowest, signs.signs) + ", ";
    }
    if (part.above > 0) {
      lines += notes(part.above) + " above its range, highest " +
               pitchName(part.highest, signs.signs) + ", ";
    }
    lines += "range " + spanText(range.lowest, range.highest, signs) + "\n";
  }
  return lines;
}

namespace {

// What a part would be for `instrument`: its span as the instrument reads
// it, and its notes below and above the instrument's written range.
struct ForInstrumentView {
  PitchSpan written;
  std::size_t below = 0, above = 0;
};
// Needs part.sounding to hold a span, as it is dereferenced unchecked; rangeLines calls this only
// under forHere, which tests it.
ForInstrumentView viewFor(const PartNotes& part, const Instrument& instrument) {
  const SpelledInterval toSounding = instrument.toSounding();
  // Both steps and semitones are negated, so the spelling is carried back along with the pitch.
  const SpelledInterval toWritten{-toSounding.steps, -toSounding.semitones};
  ForInstrumentView view{PitchSpan{movePitch(part.sounding->lowest, toWritten),
                                   movePitch(part.sounding->highest, toWritten)}};
  const PitchRange range = instrument.writtenRange();
  const double low = semitonesOf(range.lowest), high = semitonesOf(range.highest);
  for (const auto& [sounding, count] : part.soundingCounts) {
    // Subtracting the interval undoes it: with semitones at -2, a sounding 60 is written 62. The
    // comparisons are strict, so a note on either end of the range counts as inside.
    const double written = sounding - static_cast<double>(toSounding.semitones);
    if (written < low) view.below += count;
    if (written > high) view.above += count;
  }
  return view;
}

}  // namespace

std::string rangeLines(const std::string& name, const MeasuredScore& measured,
                       const RunRequest& request, ConsoleCharset charset, bool json) {
  const Signs signs = json ? kAscii : signsFor(charset);
  const Instrument* instrument = request.how.instrument;
  // The parts -for would write: those named, else each.
  std::vector<std::string> named;
  if (instrument != nullptr && !request.how.parts.empty()) {
    std::vector<std::string> unmatched;
    named = partsNamed(request.how.parts, measured.notes.listed, unmatched);
  }
  // Two layers: an empty optional means no -fit was asked for, and a string in the variant is the
  // reason no amount could be chosen.
  std::optional<std::variant<FitChoice, std::string>> fit;
  if (request.fit) fit = chooseFit(measured, *request.fit, request);
  std::string lines;
  // A score without parts gives an empty result, and front() below is reached only when the list
  // has an element.
  for (const PartNotes& part : measured.notes.parts) {
    std::string partName;
    for (const ListedPart& listed : measured.notes.listed) {
      if (listed.id == part.id) partName = listed.name;
    }
    // Null both without -fit and when the fit failed, and set on every part's turn once an amount
    // was chosen; the branches below therefore test it together with fitHere.
    const FitChoice* chosen = fit ? std::get_if<FitChoice>(&*fit) : nullptr;
    const bool forHere =
        instrument != nullptr && part.sounding &&
        (named.empty() || std::find(named.begin(), named.end(), part.id) != named.end());
    // -fit's answer stands on the melody's line, or on the first line when
    // there is no melody to measure.
    const bool fitHere =
        fit && (chosen ? chosen->melodyPart == part.id : &part == &measured.notes.parts.front());
    // One complete object a part, ended by a line feed. Spans and keys that were not measured are
    // left out rather than written as null, while the name is written even when empty.
    if (json) {
      lines += "{\"score\":" + jsonString(name) + ",\"part\":" + jsonString(part.id) +
               ",\"name\":" + jsonString(partName) + ",\"notes\":" + std::to_string(part.notes);
      if (part.written) lines += ",\"written\":" + jsonSpan(*part.written);
      if (part.sounding) lines += ",\"sounding\":" + jsonSpan(*part.sounding);
      if (part.fifths)
        lines += ",\"key\":" + jsonString(keyName(*part.fifths, part.mode, signs.signs));
      if (fitHere && chosen) {
        lines += ",\"fit\":{\"range\":" + jsonString(rangeText(*request.fit, signs)) +
                 ",\"amount\":" + std::to_string(chosen->amount) +
                 ",\"now\":" + jsonSpan(chosen->now) + "}";
      } else if (fitHere) {
        lines += ",\"fit\":{\"range\":" + jsonString(rangeText(*request.fit, signs)) +
                 ",\"fails\":" + jsonString(std::get<std::string>(*fit)) + "}";
      }
      // Unlike the console text, both counts are written even at 0.
      if (forHere) {
        const ForInstrumentView view = viewFor(part, *instrument);
        lines += ",\"for\":{\"instrument\":" + jsonString(instrument->id) +
                 ",\"written\":" + jsonSpan(view.written) +
                 ",\"below\":" + std::to_string(view.below) +
                 ",\"above\":" + std::to_string(view.above) + "}";
      }
      lines += "}\n";
      continue;
    }
    lines += name + " " + part.id;
    if (!partName.empty()) lines += " \"" + partName + "\"";
    lines += ": ";
    if (part.written) {
      lines += spanText(part.written->lowest, part.written->highest, signs) + ", sounding " +
               spanText(part.sounding->lowest, part.sounding->highest, signs);
    } else {
      lines += "no pitched notes";
    }
    if (part.fifths) lines += ", " + keyName(*part.fifths, part.mode, signs.signs);
    lines += ", " + std::to_string(part.notes) + (part.notes == 1 ? " note" : " notes");
    if (fitHere && chosen) {
      lines += "; -fit " + rangeText(*request.fit, signs) + ": " + amountText(chosen->amount) +
               ", now " + spanText(chosen->now.lowest, chosen->now.highest, signs);
    } else if (fitHere) {
      lines += "; -fit " + rangeText(*request.fit, signs) + ": " + std::get<std::string>(*fit);
    }
    if (forHere) {
      const ForInstrumentView view = viewFor(part, *instrument);
      const PitchRange range = instrument->writtenRange();
      lines += "; -for " + std::string(instrument->id) + ": " +
               spanText(view.written.lowest, view.written.highest, signs);
      // With 3 below and 1 above the text runs ", 3 below, 1 above its range E3–C7"; a count of 0
      // drops its clause, and the range closes the phrase either way.
      if (view.below == 0 && view.above == 0) {
        lines += ", all in its range";
      } else {
        if (view.below > 0) lines += ", " + std::to_string(view.below) + " below";
        if (view.above > 0) lines += ", " + std::to_string(view.above) + " above";
        lines += " its range " + spanText(range.lowest, range.highest, signs);
      }
    }
    lines += "\n";
  }
  return lines;
}

}  // namespace notavo
