// libFuzzer target: the rewriter on arbitrary bytes with an arbitrary amount.
//
// The first byte is the amount (as a signed byte; 0 becomes 1, -128 the
// largest amount there is); the rest is the score. Beyond the sanitizers it
// checks that a transposed score keeps every byte outside pitch elements and
// as many pitch elements as it had, that a refusal says why and where, and
// that the score taken in two pieces, by one rewriter or two, gives the same.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "transpose/pitch_block_rewriter.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::int64_t key = static_cast<std::int8_t>(data[0]);
  if (key == 0) key = 1;
  if (key == -128) key = std::numeric_limits<std::int32_t>::max();
  const std::string_view score(reinterpret_cast<const char*>(data + 1), size - 1);

  notavo::PitchBlockRewriter rewriter(key);
  std::string out, console;
  std::optional<notavo::RewriteFailure> failure;
  std::uint64_t lines = 0;
  for (std::string_view rest = score; !rest.empty() && !failure; ++lines) {
    const std::size_t feed = rest.find('\n');
    const std::size_t length = feed == std::string_view::npos ? rest.size() : feed + 1;
    failure = rewriter.processLine(rest.substr(0, length), out, console);
    rest.remove_prefix(length);
  }
  if (!failure) failure = rewriter.finish();

  // The same score in two pieces, as two reads hand them over, the second
  // taken by a new rewriter when the first ends at rest (as the second core
  // does), gives the same trace, failure, range and output.
  std::size_t cut = std::min(score.size(), (size * 7919) % (score.size() + 1));
  while (cut > 0 && score[cut - 1] != '\n') --cut;
  notavo::PitchBlockRewriter first(key);
  std::string pieceOut, pieceConsole;
  std::optional<notavo::RewriteFailure> pieceFailure =
      first.processLines(score.substr(0, cut), pieceOut, pieceConsole);
  if (!pieceFailure && first.atRest()) {
    notavo::PitchBlockRewriter second(key);
    second.processLines(score.substr(cut), pieceOut, pieceConsole);
    first.continueWith(std::move(second));
    pieceFailure = first.failure();
  } else if (!pieceFailure) {
    pieceFailure = first.processLines(score.substr(cut), pieceOut, pieceConsole);
  }
  if (!pieceFailure) pieceFailure = first.finish();
  const auto describe = [](const std::optional<notavo::RewriteFailure>& f) {
    return f ? std::to_string(f->line) + ": " + f->reason : std::string("none");
  };
  if (describe(pieceFailure) != describe(failure) || pieceConsole != console ||
      (!failure && (pieceOut != out || first.lowestPitch() != rewriter.lowestPitch() ||
                    first.highestPitch() != rewriter.highestPitch()))) {
    std::fprintf(stderr, "two pieces cut at %zu differ from a line at a time: %s / %s\n", cut,
                 describe(pieceFailure).c_str(), describe(failure).c_str());
    std::abort();
  }

  if (failure) {
    if (failure->reason.empty() || failure->line == 0 || failure->line > lines + 1) {
      std::fprintf(stderr, "refusal without a reason or a line: %llu '%s'\n",
                   static_cast<unsigned long long>(failure->line), failure->reason.c_str());
      std::abort();
    }
    return 0;
  }
  int before = 0, after = 0;
  if (maskPitchElements(score, before) != maskPitchElements(out, after)) {
    std::fprintf(stderr, "bytes outside pitch elements changed\n");
    std::abort();
  }
  if (before != after) {
    std::fprintf(stderr, "pitch elements: %d in, %d out\n", before, after);
    std::abort();
  }
  return 0;
}
