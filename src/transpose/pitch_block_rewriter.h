// The heart of notavo: rewrites the pitch of every note in a MusicXML score,
// line by line, and copies every other byte unchanged.
//
// A pitch element is rewritten in place: the step letter and the octave digit
// change, and the alter element is inserted, removed or given its new value.
// Where the step stands on a line of its own (the usual pretty-printed layout)
// the alter element is a line of its own too, indented like the step, and a
// "<pitch>" line of its own is written as eight spaces and the tag. Lines are
// held back while a pitch element is open, so an element may spread over
// lines in any way, or share a line with other elements.
#ifndef NOTAVO_TRANSPOSE_PITCH_BLOCK_REWRITER_H_
#define NOTAVO_TRANSPOSE_PITCH_BLOCK_REWRITER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace notavo {

// Why a score cannot be transposed, and the line (counted from 1) where that
// shows.
struct RewriteFailure {
  std::uint64_t line = 0;
  std::string reason;
};

// Start values of the range: the low end never rises above C in octave 8.
inline constexpr int kLowestPitchStart = 96;
inline constexpr int kHighestPitchStart = 0;

class PitchBlockRewriter {
 public:
  explicit PitchBlockRewriter(std::int64_t key);

  // Takes the next physical line of the score, its line end included (the
  // last line may have none). Appends to `out` the bytes the transposed score
  // gets for it, now or, while a pitch element is open, once it closes; and
  // to `console` the measure banners and one trace line per note.
  std::optional<RewriteFailure> processLine(std::string_view line, std::string& out,
                                            std::string& console);

  // Takes the next lines of the score: whole lines, but for a last line
  // without a line feed. The same as processLine on each line in turn, but
  // lines that hold no tag of interest are copied in one piece.
  std::optional<RewriteFailure> processLines(std::string_view lines, std::string& out,
                                             std::string& console);

  // End of the score: fails when a pitch element is still open.
  std::optional<RewriteFailure> finish() const;

  // Why the score cannot be transposed, once that is known.
  const std::optional<RewriteFailure>& failure() const { return failure_; }

  // True while lines are held back because a pitch element is open.
  bool inPitchBlock() const { return !held_.empty(); }

  // True between two lines that lie outside any pitch element, comment,
  // CDATA section or processing instruction, with no failure: the state a
  // new rewriter starts in, but for the counts.
  bool atRest() const { return held_.empty() && openMarkup_ == Markup::kNone && !failure_; }

  // Takes over from a rewriter that started at rest on the lines right
  // after the ones this one has taken, now that this one is at rest there:
  // afterwards it stands where `later` stands, with the lines counted on from
  // this one's and the range of both.
  void continueWith(PitchBlockRewriter&& later);
  int lowestPitch() const { return lowestPitch_; }
  int highestPitch() const { return highestPitch_; }

 private:
  // A replacement of `length` bytes at `at` in the pending text by the
  // `textLength` bytes at `textStart` in editText_.
  struct Edit {
    std::size_t at;
    std::size_t length;
    std::size_t textStart;
    std::size_t textLength;
  };
  // An element of a pitch: from its '<' to past the '>' of its end tag, and
  // its content.
  struct ElementSpan {
    std::size_t start = 0, end = 0;
    std::size_t contentStart = 0, contentEnd = 0;
  };
  struct OpenPitch {
    std::size_t start = 0, tagEnd = 0;
    std::optional<ElementSpan> step, alter, octave;
  };
  // Markup that may run over several lines and hides tags.
  enum class Markup { kNone, kComment, kCData, kProcessingInstruction };
  enum class ScanResult { kComplete, kNeedMore, kFailed };

  static std::optional<std::size_t> readPlainPitch(std::string_view text, OpenPitch& pitch);
  // With pitch_ just opened and `pos` behind its start tag: a plain element
  // is read and rewritten, `pos` put behind its end tag. False on failure.
  bool readPlainPitchThrough(std::string_view text, std::size_t& pos, std::string& console);
  ScanResult scan(std::string_view text, std::size_t& pos, std::string& console);
  ScanResult scanTagInPitch(std::string_view text, std::size_t lt, std::size_t& pos,
                            std::string& console);
  bool closePitch(std::string_view text, std::size_t closeStart, std::string& console);
  bool applyEdits(std::string_view text, std::string& out);
  // False, with the failure noted, when an open pitch element (or a tag cut
  // at `pos`) has grown too long to be one.
  bool fitsInPitchElement(std::string_view text, std::size_t pos);
  bool fail(std::string_view text, std::size_t at, std::string reason);

  std::int64_t key_;
  int lowestPitch_ = kLowestPitchStart;
  int highestPitch_ = kHighestPitchStart;

  Markup openMarkup_ = Markup::kNone;
  std::optional<OpenPitch> pitch_;
  std::vector<Edit> edits_;
  std::string editText_;

  std::string held_;          // lines held while a pitch element is open
  std::size_t resumeAt_ = 0;  // where scanning goes on in held_
  std::uint64_t linesSeen_ = 0;
  std::uint64_t pendingFirstLine_ = 1;  // line number of the pending text's first byte
  std::optional<RewriteFailure> failure_;
};

}  // namespace notavo

#endif  // NOTAVO_TRANSPOSE_PITCH_BLOCK_REWRITER_H_
