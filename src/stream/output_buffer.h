// A growable byte buffer for the score as read, the transposed score and the
// console trace: appends are a bounds check and a copy, and nothing is
// zero-filled first.
#ifndef NOTAVO_STREAM_OUTPUT_BUFFER_H_
#define NOTAVO_STREAM_OUTPUT_BUFFER_H_

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

namespace notavo {

class OutputBuffer {
 public:
  OutputBuffer() = default;
  explicit OutputBuffer(std::size_t capacity) { reserve(capacity); }

  [[gnu::always_inline]] void append(std::string_view bytes) {
    if (capacity_ - size_ < bytes.size()) grow(bytes.size());
    if (bytes.size() <= 32) {
      // A few bytes, as between the edits of a note or a trace line: no
      // library call.
      copyFew(data_.get() + size_, bytes);
    } else {
      std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
    }
    size_ += bytes.size();
  }
  void push_back(char c) { append(std::string_view(&c, 1)); }
  // Appends the first `size` (at most 32) of the 32 bytes at `bytes`, all of
  // which may be read: all are copied, and what follows writes over the rest.
  [[gnu::always_inline]] void appendOf32(const char* bytes, std::size_t size) {
    if (capacity_ - size_ < 32) grow(32);
    std::memcpy(data_.get() + size_, bytes, 32);
    size_ += size < 32 ? size : 32;
  }

  std::string_view view() const { return std::string_view(data_.get(), size_); }
  std::span<char> writable() { return std::span<char>(data_.get(), size_); }

  // Room for `size` more bytes behind the end, not yet counted in; countIn()
  // counts in what was written there.
  std::span<char> room(std::size_t size) {
    if (capacity_ - size_ < size) grow(size);
    return std::span<char>(data_.get() + size_, size);
  }
  void countIn(std::size_t written) { size_ += written; }
  // Lets the first `count` bytes go; the rest moves to the front.
  void dropFront(std::size_t count) {
    if (count < size_) std::memmove(data_.get(), data_.get() + count, size_ - count);
    size_ = count < size_ ? size_ - count : 0;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  // Room for at least `capacity` bytes in all.
  void reserve(std::size_t capacity);

 private:
  void grow(std::size_t more);  // room for `more` bytes behind the end

  // Copies at most 32 bytes as two overlapping blocks, or byte by byte.
  static void copyFew(char* to, std::string_view bytes) {
    if (bytes.size() >= 16) {
      copyEnds<16>(to, bytes);
    } else if (bytes.size() >= 8) {
      copyEnds<8>(to, bytes);
    } else if (bytes.size() >= 4) {
      copyEnds<4>(to, bytes);
    } else {
      for (std::size_t i = 0; i < bytes.size(); ++i) to[i] = bytes[i];
    }
  }
  // Copies `bytes` (kBlock to twice kBlock of them) as its first and its last
  // kBlock bytes, which may overlap.
  template <std::size_t kBlock>
  static void copyEnds(char* to, std::string_view bytes) {
    const std::size_t n = bytes.size();
    char head[kBlock], tail[kBlock];
    std::memcpy(head, bytes.data(), kBlock);
    std::memcpy(tail, bytes.data() + n - kBlock, kBlock);
    std::memcpy(to, head, kBlock);
    std::memcpy(to + n - kBlock, tail, kBlock);
  }

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace notavo

#endif  // NOTAVO_STREAM_OUTPUT_BUFFER_H_
