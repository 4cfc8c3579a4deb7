// The growing output space the converters write into.
//
// A conversion writes into the caller's buffer (a ByteSet or a Text), whose
// storage is kept from call to call: a caller that converts page after page
// into one buffer touches no fresh memory once it is large enough.
#ifndef RUZIDUZ_TEXT_OUTPUT_SPACE_H_
#define RUZIDUZ_TEXT_OUTPUT_SPACE_H_

#include <cstddef>

// The output space of one conversion: it starts at the input's length and
// grows by half of it plus 128 bytes each time it is full, at most
// kMaxGrowths times (6.5 times the input and more in all, past the 4 times
// that the widest conversion needs). Resizing keeps the buffer's storage when
// it is large enough already.
template <class Buffer>
class OutputSpace {
 public:
  OutputSpace(Buffer& buffer, size_t inputSize) : buffer_(buffer), growth_(inputSize / 2 + 128) {
    buffer_.resize(inputSize);
  }
  char* Free() { return reinterpret_cast<char*>(buffer_.data()) + written_; }
  size_t FreeSize() const { return buffer_.size() - written_; }
  void Fill(size_t bytes) { written_ += bytes; }
  // Grows until at least bytes are free; false when the space cannot grow
  // that far.
  bool Reserve(size_t bytes) {
    while (FreeSize() < bytes) {
      if (!Grow()) return false;
    }
    return true;
  }
  bool Grow() {
    if (growths_ == kMaxGrowths) return false;
    ++growths_;
    buffer_.resize(buffer_.size() + growth_);
    return true;
  }
  // Cuts the buffer to the bytes written.
  void Close() { buffer_.resize(written_); }

 private:
  static constexpr int kMaxGrowths = 11;
  Buffer& buffer_;
  const size_t growth_;
  size_t written_ = 0;
  int growths_ = 0;
};

#endif  // RUZIDUZ_TEXT_OUTPUT_SPACE_H_
