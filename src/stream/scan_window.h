// The bytes of a score that a scanner has read and not let go yet: where
// they stand in the score, the line ends let go before them, and the one
// way out for them, through the score's output with the edits made in them.
// A score arrives in pieces cut anywhere; each is read in right behind the
// bytes held back, so that nothing is copied to join them.
#ifndef NOTAVO_STREAM_SCAN_WINDOW_H_
#define NOTAVO_STREAM_SCAN_WINDOW_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "stream/output_buffer.h"
#include "stream/score_output.h"
#include "stream/tag_search.h"

namespace notavo {

// Why a score cannot be transposed, and where that shows: the offset of the
// byte in the score, and its line (counted from 1) when lines are counted.
struct ScanFailure {
  std::uint64_t offset = 0;
  std::string reason;
  std::optional<std::uint64_t> line;
};

class ScanWindow {
 public:
  // `countLines`: keep count of the line ends let go, so that a failure
  // carries its line; without it the caller finds the line from the offset.
  explicit ScanWindow(bool countLines) : countLines_(countLines) {}

  // Room for the next `size` bytes of the score, right behind the bytes held
  // back. Valid until the next call.
  std::span<char> room(std::size_t size) { return text_.room(size); }
  // Room for `size` bytes in all, held back and read, kept from the start.
  void reserve(std::size_t size) { text_.reserve(size); }
  // Takes the first `filled` bytes of the room in.
  void takeIn(std::size_t filled) { text_.countIn(filled); }
  // The bytes held: those held back and those taken in since.
  std::span<char> text() { return text_.writable(); }
  ScoreOutput& output() { return output_; }

  // True when the byte before the text ends a line, or there is none.
  bool textStartsLine() const { return startsLine_; }
  // Where the blanks before `at` start when they begin a line, else `at`:
  // blanks that may become part of an edited line are held with it.
  std::size_t lineStartBefore(std::string_view text, std::size_t at) const;

  // Lets the bytes of the text before `end` go to `out`, with the edits made
  // in them; the text then starts at `end`.
  void release(std::string_view text, std::size_t end, OutputBuffer& out);
  // Forgets the bytes let go: the first `count` of the text.
  void dropFront(std::size_t count) { text_.dropFront(count); }
  void clear() { text_.clear(); }

  // A failure at byte `at` of the text.
  ScanFailure failureAt(std::string_view text, std::size_t at, std::string reason) const;
  // Notes byte `at` of the text, whose line a failure may need after its
  // bytes have gone, until unmark(); the failure there, named with that line.
  void mark(std::size_t at);
  void unmark() { marked_ = false; }
  ScanFailure failureAtMark(std::string_view text, std::string reason) const;

 private:
  // The line (from 1) of byte `at` of the text, when lines are counted.
  std::uint64_t lineAt(std::string_view text, std::size_t at) const;

  OutputBuffer text_;             // bytes not let go yet
  ScoreOutput output_;            // where they go, with their edits
  std::uint64_t textOffset_ = 0;  // offset in the score of the text's first byte
  bool startsLine_ = true;        // the byte before the text ends a line, or there is none
  bool countLines_;
  LineEndCounter releasedLines_;  // line ends let go, when counting
  bool marked_ = false;
  std::uint64_t markOffset_ = 0;
  std::optional<std::uint64_t> markLine_;  // taken before the mark is let go
};

}  // namespace notavo

#endif  // NOTAVO_STREAM_SCAN_WINDOW_H_
