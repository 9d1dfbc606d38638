#include "cli/measure_report.h"

#include <cstdio>
#include <variant>

#include "music/pitch_range.h"

namespace notavo {

namespace {

// The signs and the dash of a span in the console's character set (CP932
// has no en dash: its wave dash stands for it, as in the prompt).
struct Signs {
  SignTexts signs;
  std::string_view dash;
};
Signs signsFor(ConsoleCharset charset) {
  if (charset == ConsoleCharset::kUtf8) return Signs{{"\u266F", "\u266D"}, "\u2013"};
  return Signs{{"\x81\xf2", "\x81\xf3"}, "\x81\x60"};
}
const Signs kAscii{{"#", "b"}, "-"};

std::string spanText(const SpelledPitch& low, const SpelledPitch& high, const Signs& signs) {
  return pitchName(low, signs.signs) + std::string(signs.dash) + pitchName(high, signs.signs);
}

std::string rangeText(const FitRequest& fit, const Signs& signs) {
  std::string text = fit.rangeName.empty() ? std::string() : fit.rangeName + " ";
  return text + spanText(fit.range.lowest, fit.range.highest, signs);
}

std::string amountText(int amount) { return (amount > 0 ? "+" : "") + std::to_string(amount); }

// `text` as a JSON string, quotes included.
std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string jsonSpan(const PitchSpan& span) {
  return "[" + jsonString(pitchName(span.lowest, kAscii.signs)) + "," +
         jsonString(pitchName(span.highest, kAscii.signs)) + "]";
}

}  // namespace

std::string fitLine(const FitChoice& choice, const FitRequest& fit, ConsoleCharset charset) {
  const Signs signs = signsFor(charset);
  std::string line =
      choice.melodyName + " " + spanText(choice.melody.lowest, choice.melody.highest, signs);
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
  std::string name;
  for (std::size_t i = 0; i < instrument.name.size(); ++i) {
    const std::string_view rest = instrument.name.substr(i);
    if (rest.starts_with("\u266D") || rest.starts_with("\u266F")) {
      name += rest.starts_with("\u266D") ? signs.signs.flat : signs.signs.sharp;
      i += 2;
    } else {
      name += instrument.name[i];
    }
  }
  const PitchRange range = instrument.writtenRange();
  const auto notes = [](std::size_t count) {
    return std::to_string(count) + (count == 1 ? " note" : " notes");
  };
  std::string lines;
  for (const PartContext::OutOfRange& part : parts) {
    lines += name + (severalParts ? " (" + part.part + ")" : std::string()) + ": ";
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

std::string rangeLines(const std::string& name, const MeasuredScore& measured,
                       const RunRequest& request, ConsoleCharset charset, bool json) {
  const Signs signs = json ? kAscii : signsFor(charset);
  std::optional<std::variant<FitChoice, std::string>> fit;
  if (request.fit) fit = chooseFit(measured, *request.fit, request);
  std::string lines;
  for (const PartNotes& part : measured.notes.parts) {
    std::string partName;
    for (const ListedPart& listed : measured.notes.listed) {
      if (listed.id == part.id) partName = listed.name;
    }
    const FitChoice* chosen = fit ? std::get_if<FitChoice>(&*fit) : nullptr;
    // -fit's answer stands on the melody's line, or on the first line when
    // there is no melody to measure.
    const bool fitHere =
        fit && (chosen ? chosen->melodyPart == part.id : &part == &measured.notes.parts.front());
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
    lines += "\n";
  }
  return lines;
}

}  // namespace notavo
