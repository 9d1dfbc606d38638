/* A bare rewriter, the cost of a pass of notavo's kind without its checks:
   bench/copy.c's reads, a 32-byte vector search for "<s", each "<step>"'s
   letter moved up a minor third in place, and after each step that lands on
   a sharp an alter line put in (the bytes before it copied to an output
   buffer, as notavo's edits do), the buffer then written. It reads no layout
   and no octave, and knows nothing of markup: a yardstick, not a tool. */
#include <fcntl.h>
#include <immintrin.h>
#include <string.h>
#include <unistd.h>

enum { kPiece = 1 << 17, kTail = 16 };
static char in[kPiece];
static char out[2 * kPiece];

__attribute__((target("avx2"))) int main(int argc, char** argv) {
  static const char up[256] = {['A'] = 'C', ['B'] = 'D', ['C'] = 'D', ['D'] = 'F',
                               ['E'] = 'G', ['F'] = 'G', ['G'] = 'A'};
  static const char sharp[256] = {['C'] = 1, ['F'] = 1, ['G'] = 1};
  static const char line[] = "\n          <alter>1</alter>";
  if (argc != 3) return 2;
  int fd = open(argv[1], O_RDONLY);
  int od = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || od < 0) return 1;
  const __m256i less = _mm256_set1_epi8('<'), s = _mm256_set1_epi8('s');
  size_t kept = 0; /* bytes held back from the last piece, at the front */
  for (;;) {
    ssize_t got = read(fd, in + kept, kPiece - kept);
    if (got < 0) return 1;
    size_t size = kept + (size_t)got;
    /* A step cut by the end of the piece waits for the next one. */
    size_t end = got > 0 && size > kTail ? size - kTail : size;
    size_t at = 0, copied = 0, put = 0;
    while (at < end) {
      size_t p = at;
      if (at + 33 <= size) {
        __m256i a = _mm256_loadu_si256((const __m256i*)(in + at));
        __m256i b = _mm256_loadu_si256((const __m256i*)(in + at + 1));
        unsigned hits = (unsigned)_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(a, less), _mm256_cmpeq_epi8(b, s)));
        if (hits == 0) {
          at += 32;
          continue;
        }
        p = at + (size_t)__builtin_ctz(hits);
      } else if (!(at + 1 < size && in[at] == '<' && in[at + 1] == 's')) {
        ++at;
        continue;
      }
      if (p >= end) break;
      if (p + 14 <= size && memcmp(in + p, "<step>", 6) == 0 && up[(unsigned char)in[p + 6]]) {
        char letter = in[p + 6];
        in[p + 6] = up[(unsigned char)letter];
        if (sharp[(unsigned char)letter]) {
          memcpy(out + put, in + copied, p + 14 - copied);
          put += p + 14 - copied;
          memcpy(out + put, line, sizeof line - 1);
          put += sizeof line - 1;
          copied = p + 14;
        }
      }
      at = p + 1;
    }
    if (got == 0) end = size;
    if (end < copied) end = copied; /* a step put in at the end of the piece */
    memcpy(out + put, in + copied, end - copied);
    put += end - copied;
    for (size_t done = 0; done < put;) {
      ssize_t w = write(od, out + done, put - done);
      if (w <= 0) return 1;
      done += (size_t)w;
    }
    memmove(in, in + end, size - end);
    kept = size - end;
    if (got == 0) break;
  }
  return close(od) != 0;
}
