#include "transpose/run.h"

#include "musicxml/messages.h"
#include "musicxml/pitch_memo.h"
#include "musicxml/score_scanner.h"
#include "musicxml/trace.h"
#include "stream/output_buffer.h"

namespace notavo {

namespace {

// The trace is shown once it holds this much: after nearly every piece read
// (128 KiB), so that it is one system call a piece and the buffer stays
// about a piece long (each page a buffer first touches is a fault, dear on
// a virtual machine).
constexpr std::size_t kFlushSize = std::size_t{64} << 10;
// The output is written in blocks of this size, the rest kept for the next
// write: in a score of bytes each then starts at a multiple of it in the
// file, and the system keeps the file in large pieces of memory (a UTF-16
// score's blocks come out about twice as long, behind its byte order
// mark). Writes of a piece each, at any place,
// made a plain run of a 30 MB score cost a fifth more.
constexpr std::size_t kOutputBlock = std::size_t{256} << 10;
// Room for a piece read, or decoded from UTF-16 (three bytes for two).
constexpr std::size_t kRoomSize = std::size_t{256} << 10;
// Room for the bytes a scanner holds back besides: a few, or an element
// (up to 64 KiB), or what full mode keeps behind its pass (about 40 KiB).
constexpr std::size_t kHeldRoom = std::size_t{128} << 10;

}  // namespace

RunOutcome transposeText(ScoreReader& reader, const ScoreTransposition& how,
                         const std::string& shownName, const TextSink& write,
                         const TraceSink& showTrace, bool quiet) {
  RunOutcome outcome;
  // A score that cannot be read again has its lines counted as it goes, for
  // a failure to name its line.
  ScoreScanner scanner(how, !reader.canReadAgain(), !quiet);
  // Room for a piece and the lines a transposition adds to it.
  scanner.reserve(kRoomSize + kHeldRoom);
  OutputBuffer out(kOutputBlock + kRoomSize);
  OutputBuffer trace(kRoomSize);
  ScoreReader::Result result = ScoreReader::Result::kPiece;
  bool scanned = true;
  std::size_t filled = 0;
  // Each piece is read right behind what the scanner holds back.
  while (scanned && (result = reader.readInto(scanner.room(kRoomSize), filled)) ==
                        ScoreReader::Result::kPiece) {
    scanned = scanner.feed(filled, out, trace);
    if (out.size() >= kOutputBlock) {
      const std::size_t blocks = out.size() / kOutputBlock * kOutputBlock;
      if ((outcome.failure = write(out.view().substr(0, blocks)))) return outcome;
      out.dropFront(blocks);
    }
    // A quiet run's trace goes at once, before it takes more pages.
    if (quiet || trace.size() >= kFlushSize) {
      if (!quiet) showTrace(trace.view());
      trace.clear();
    }
  }
  if (result == ScoreReader::Result::kError) {
    outcome.failure = FileFailure{shownName, reader.error()};
    return outcome;
  }
  if (scanned) scanned = scanner.finish(out, trace);
  // Named with its line, which a score read from a file is read again for.
  const auto placed = [&](const ScanFailure& failure) {
    const std::optional<std::uint64_t> line =
        failure.line ? failure.line : reader.lineOf(failure.offset);
    return FileFailure{line ? shownName + ":" + std::to_string(*line) : shownName, failure.reason};
  };
  if (quiet) trace.clear();
  if (!scanned) {
    showTrace(trace.view());  // the trace up to the note that failed
    outcome.failure = placed(*scanner.failure());
    return outcome;
  }
  if (scanner.nothingTurned()) {
    showTrace(trace.view());
    outcome.failure = FileFailure{shownName, std::string(how.full->change == PitchChange::kToConcert
                                                             ? messages::kNothingToConcert
                                                             : messages::kNothingToWritten)};
    return outcome;
  }
  for (const ScanFailure& warning : scanner.warnings()) outcome.warnings.push_back(placed(warning));
  outcome.outOfRange = scanner.outOfRange();
  printRangeReport(scanner.range().lowest, scanner.range().highest, trace);
  showTrace(trace.view());
  outcome.failure = write(out.view());
  return outcome;
}

RunOutcome runPlan(const ScorePlan& plan, ScoreContainer& score, const std::string& outputName,
                   ScoreWriter& writer, const TraceSink& trace, bool quiet) {
  RunOutcome outcome;
  outcome.failure = score.rewrite(
      outputName, writer,
      [&](ScoreReader& text, const std::string& shownName, const TextSink& write) {
        RunOutcome ofText = transposeText(text, plan.how, shownName, write, trace, quiet);
        outcome.warnings.insert(outcome.warnings.end(), ofText.warnings.begin(),
                                ofText.warnings.end());
        outcome.outOfRange = std::move(ofText.outOfRange);
        return ofText.failure;
      });
  return outcome;
}

void letGoOfWhatThisThreadKept() { letGoOfKeptPitchTables(); }

}  // namespace notavo
