#include "stream/scan_window.h"

#include "stream/byte_words.h"

namespace notavo {

namespace {

// Blanks that start a line are held back while an edit may change that line;
// indentation longer than this is let go.
constexpr std::size_t kLongestIndent = 64 * 1024;

}  // namespace

std::size_t ScanWindow::lineStartBefore(std::string_view text, std::size_t at) const {
  return indentStart(text, at, startsLine_, kLongestIndent).value_or(at);
}

std::uint64_t ScanWindow::lineAt(std::string_view text, std::size_t at) const {
  LineEndCounter lines = releasedLines_;
  lines.add(text.substr(0, at));
  return lines.countBefore(at < text.size() ? text[at] : '\0') + 1;
}

void ScanWindow::release(std::string_view text, std::size_t end, OutputBuffer& out) {
  output_.release(text, end, out);
  if (countLines_) {
    // The line of the mark is taken before its byte is let go.
    if (marked_ && !markLine_ && markOffset_ < textOffset_ + end) {
      markLine_ = lineAt(text, static_cast<std::size_t>(markOffset_ - textOffset_));
    }
    releasedLines_.add(text.substr(0, end));
  }
  if (end > 0) startsLine_ = text[end - 1] == '\n';
  textOffset_ += end;
}

ScanFailure ScanWindow::failureAt(std::string_view text, std::size_t at, std::string reason) const {
  ScanFailure failure{textOffset_ + at, std::move(reason), std::nullopt};
  if (countLines_) failure.line = lineAt(text, at);
  return failure;
}

void ScanWindow::mark(std::size_t at) {
  marked_ = true;
  markOffset_ = textOffset_ + at;
  markLine_.reset();
}

ScanFailure ScanWindow::failureAtMark(std::string_view text, std::string reason) const {
  ScanFailure failure{markOffset_, std::move(reason), markLine_};
  if (countLines_ && !failure.line) {
    failure.line = lineAt(text, static_cast<std::size_t>(markOffset_ - textOffset_));
  }
  return failure;
}

}  // namespace notavo
