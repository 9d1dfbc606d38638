#include "driver/parallel_rewriter.h"

#include <algorithm>
#include <utility>

namespace notavo {

namespace {

// Pieces shorter than this are not worth a second thread.
constexpr std::size_t kSmallestSplit = std::size_t{16} << 10;

bool opensNoteOrMeasure(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  const std::string_view rest = line.substr(at);
  return rest.starts_with("<note") || rest.starts_with("<measure");
}

}  // namespace

std::optional<std::size_t> cutPointOf(std::string_view lines, double share) {
  // Line starts from there on, up to a quarter of the piece further.
  const auto from = static_cast<std::size_t>(static_cast<double>(lines.size()) * share);
  const std::size_t last = from + lines.size() / 4;
  for (std::size_t feed = lines.find('\n', from); feed != std::string_view::npos && feed < last;
       feed = lines.find('\n', feed + 1)) {
    if (opensNoteOrMeasure(lines.substr(feed + 1, 64))) return feed + 1;
  }
  return std::nullopt;
}

ParallelRewriter::ParallelRewriter(std::int64_t key, HelperThread& helper)
    : key_(key), helper_(helper), rewriter_(key), later_(key) {}

ParallelRewriter::~ParallelRewriter() {
  if (pending_) {
    try {
      helper_.waitFor(*pending_);
    } catch (...) {
      // The failure is already on its way up.
    }
  }
}

std::optional<RewriteFailure> ParallelRewriter::processLines(std::string_view lines,
                                                             std::string& out,
                                                             std::string& console) {
  const std::optional<std::size_t> cut =
      lines.size() >= kSmallestSplit ? cutPointOf(lines, share_) : std::nullopt;
  if (!cut) return rewriter_.processLines(lines, out, console);
  return processLinesCutAt(lines, *cut, out, console);
}

std::optional<RewriteFailure> ParallelRewriter::processLinesCutAt(std::string_view lines,
                                                                  std::size_t cut, std::string& out,
                                                                  std::string& console) {
  const std::string_view first = lines.substr(0, cut);
  const std::string_view second = lines.substr(cut);
  later_ = PitchBlockRewriter(key_);
  laterOut_.clear();
  laterConsole_.clear();
  pending_ =
      helper_.post([this, second] { later_.processLines(second, laterOut_, laterConsole_); });
  rewriter_.processLines(first, out, console);
  constexpr double kStep = 0.02;
  share_ = std::clamp(share_ + (helper_.done(*pending_) ? -kStep : kStep), 0.2, 0.8);
  const std::uint64_t ticket = *pending_;
  pending_.reset();
  helper_.waitFor(ticket);
  if (rewriter_.atRest()) {
    out += laterOut_;
    console += laterConsole_;
    rewriter_.continueWith(std::move(later_));
  } else {
    // The second rewriter guessed wrong (a failure, or a pitch element or
    // comment going on across the cut): these lines again, in order.
    rewriter_.processLines(second, out, console);
  }
  return rewriter_.failure();
}

}  // namespace notavo
