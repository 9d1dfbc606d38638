// libFuzzer target: the scanner on arbitrary bytes with an arbitrary amount.
//
// The first byte is the amount (as a signed byte; 0 becomes 1, -128 the
// largest amount there is); the rest is the score, transposed plainly and in
// full. Beyond the sanitizers it checks that the score cut into pieces
// anywhere gives the same as the whole and that a refusal says why and
// where; plainly, that every byte outside pitch elements is kept, and as many
// pitch elements as there were.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "musicxml/part_notes.h"
#include "support/scan_in_pieces.h"

namespace {

bool isNameEnd(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/';
}

// The text with every pitch element (and the blanks before it on its line)
// replaced by a marker, markup that hides tags (comments, CDATA, processing
// instructions) skipped over; and how many pitch elements there were.
std::string maskPitchElements(std::string_view text, int& count) {
  std::string out;
  std::size_t cursor = 0, at = 0;
  count = 0;
  auto skip = [&](std::size_t from, std::string_view terminator) {
    const std::size_t end = text.find(terminator, from);
    return end == std::string_view::npos ? text.size() : end + terminator.size();
  };
  while ((at = text.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("<!--")) {
      at = skip(at + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      at = skip(at + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      at = skip(at + 2, "?>");
    } else if (rest.starts_with("<pitch") && (rest.size() == 6 || isNameEnd(rest[6]))) {
      // Inside a transposed pitch element there are only its children and comments.
      std::size_t end = at + 6;
      for (;;) {
        end = text.find('<', end);
        if (end == std::string_view::npos) std::abort();  // an unclosed element passed
        if (text.substr(end).starts_with("<!--")) {
          end = skip(end + 4, "-->");
        } else if (text.substr(end).starts_with("</pitch")) {
          end = text.find('>', end);
          if (end == std::string_view::npos) std::abort();
          ++end;
          break;
        } else {
          ++end;
        }
      }
      std::size_t blank = at;
      while (blank > cursor && (text[blank - 1] == ' ' || text[blank - 1] == '\t')) --blank;
      out.append(text.substr(cursor, blank - cursor));
      out.push_back('\x01');
      ++count;
      cursor = at = end;
    } else {
      ++at;
    }
  }
  out.append(text.substr(cursor));
  return out;
}

// The score fed to a scanner in pieces cut at `cuts`, with lines counted;
// transposed in full when `full`, its transposing instruments turned as
// `change` says; traced, or as a quiet run.
notavo::Transposed transpose(std::string_view score, std::int64_t key, bool full,
                             notavo::PitchChange change, const std::vector<std::size_t>& cuts,
                             bool traced = true) {
  notavo::TranspositionRequest request{key, full, std::nullopt, std::nullopt};
  request.change = full ? change : notavo::PitchChange::kNone;
  return notavo::transposeInPieces(score, notavo::asTheRunDoes(score, request), cuts, traced);
}

// Where two outcomes part, for the report of a finding.
void reportDifference(const std::string& expected, const std::string& got) {
  std::size_t same = 0;
  while (same < expected.size() && same < got.size() && expected[same] == got[same]) ++same;
  const std::size_t from = same > 80 ? same - 80 : 0;
  std::fprintf(stderr, "whole:  ...%s\npieces: ...%s\n", expected.substr(from, 240).c_str(),
               got.substr(from, 240).c_str());
}

std::string describe(const notavo::Transposed& r) { return r.summary(); }

}  // namespace

// What the measure of -fit and -range finds in `score` fed in pieces of
// `step` bytes (all at once for 0), as one text.
std::string measured(std::string_view score, std::size_t step) {
  notavo::PartNotesFinder finder;
  if (step == 0) {
    finder.feed(score);
  } else {
    for (std::size_t at = 0; at < score.size(); at += step) finder.feed(score.substr(at, step));
  }
  std::string text;
  for (const notavo::PartNotes& part : finder.notes().parts) {
    text += part.id + " " + std::to_string(part.notes);
    for (const auto& span : {part.written, part.sounding}) {
      if (span) {
        text += " " + std::to_string(span->lowest.position) + "," +
                std::to_string(span->lowest.alter.scaled) + "-" +
                std::to_string(span->highest.position) + "," +
                std::to_string(span->highest.alter.scaled);
      }
    }
    text += "\n";
  }
  return text;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  {
    // The measure gives the same however the score arrives.
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string whole = measured(text, 0);
    const std::string pieces = measured(text, 1 + size % 13);
    if (pieces != whole) {
      std::fprintf(stderr, "the measure in pieces differs:\n%s---\n%s", whole.c_str(),
                   pieces.c_str());
      std::abort();
    }
  }
  std::int64_t key = static_cast<std::int8_t>(data[0]);
  if (key == 0) key = 1;
  if (key == -128) key = std::numeric_limits<std::int32_t>::max();
  const std::string_view score(reinterpret_cast<const char*>(data + 1), size - 1);
  // In full, now and then to concert pitch or back as well.
  const notavo::PitchChange change = size % 3 == 1   ? notavo::PitchChange::kToConcert
                                     : size % 3 == 2 ? notavo::PitchChange::kToWritten
                                                     : notavo::PitchChange::kNone;

  for (const bool full : {false, true}) {
    const notavo::Transposed whole = transpose(score, key, full, change, {});
    // Cut anywhere, the score gives the same trace, failure, range and
    // output: in two pieces at every place, and in pieces of a few bytes.
    const std::string expected = describe(whole);
    std::vector<std::size_t> cuts;
    // Every place in a short score; a spread of places in a longer one.
    const std::size_t every = score.size() <= 300 ? 1 : score.size() / 200;
    for (std::size_t cut = size % every; cut <= score.size(); cut += every) {
      if (const std::string got = describe(transpose(score, key, full, change, {cut}));
          got != expected) {
        std::fprintf(stderr, "cut at %zu differs from the whole (full: %d)\n", cut, full);
        reportDifference(expected, got);
        std::abort();
      }
    }
    const std::size_t step = 1 + size % 7;
    for (std::size_t cut = step; cut < score.size(); cut += step) cuts.push_back(cut);
    if (const std::string got = describe(transpose(score, key, full, change, cuts));
        got != expected) {
      std::fprintf(stderr, "pieces of %zu bytes differ from the whole (full: %d)\n", step, full);
      reportDifference(expected, got);
      std::abort();
    }
    // A quiet run, whose searches pass over measures, makes the same of it
    // but the trace, whole and in those pieces.
    notavo::Transposed untraced = whole;
    untraced.console.clear();
    const std::string quiet = describe(untraced);
    for (const std::vector<std::size_t>& quietCuts : {std::vector<std::size_t>{}, cuts}) {
      if (const std::string got = describe(transpose(score, key, full, change, quietCuts, false));
          got != quiet) {
        std::fprintf(stderr, "a quiet run differs (full: %d, %zu cuts)\n", full, quietCuts.size());
        reportDifference(quiet, got);
        std::abort();
      }
    }

    if (whole.failure) {
      const std::uint64_t lines =
          1 + static_cast<std::uint64_t>(std::count(score.begin(), score.end(), '\n') +
                                         std::count(score.begin(), score.end(), '\r'));
      if (whole.failure->reason.empty() || whole.failure->offset > score.size() ||
          whole.failure->line.value_or(0) == 0 || *whole.failure->line > lines) {
        std::fprintf(stderr, "refusal without a reason or a place: %s\n", expected.c_str());
        std::abort();
      }
      continue;
    }
    // In full, keys, accidentals, chord symbols and frets change too, and a
    // stray pitch inside the elements held for them is left as it stands.
    if (full) continue;
    int before = 0, after = 0;
    if (maskPitchElements(score, before) != maskPitchElements(whole.out, after)) {
      std::fprintf(stderr, "bytes outside pitch elements changed\n");
      std::abort();
    }
    if (before != after) {
      std::fprintf(stderr, "pitch elements: %d in, %d out\n", before, after);
      std::abort();
    }
  }
  return 0;
}
