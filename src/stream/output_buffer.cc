#include "stream/output_buffer.h"

#include <algorithm>
#include <new>

namespace notavo {

void OutputBuffer::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  // Left uninitialised: every byte is written before it is read.
  std::unique_ptr<char[]> bigger(new char[capacity]);
  if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
  data_ = std::move(bigger);
  capacity_ = capacity;
}

void OutputBuffer::grow(std::size_t more) {
  if (more > SIZE_MAX / 2 - size_) throw std::bad_alloc();
  reserve(std::max({capacity_ * 2, size_ + more, std::size_t{4096}}));
}

}  // namespace notavo
