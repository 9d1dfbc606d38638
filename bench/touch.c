/* The least a pass over a score can cost: bench/copy.c with every byte read
   once in user space between the read and the write (summed thirty-two at a
   time), and nothing else done. The bytes the system has just read come
   into the processor's caches again for it. */
#include <fcntl.h>
#include <immintrin.h>
#include <unistd.h>

__attribute__((target("avx2"))) int main(int argc, char** argv) {
  static char buffer[1 << 17];
  if (argc != 3) return 2;
  int in = open(argv[1], O_RDONLY);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return 1;
  __m256i sum = _mm256_setzero_si256();
  ssize_t got;
  while ((got = read(in, buffer, sizeof buffer)) > 0) {
    for (ssize_t i = 0; i + 32 <= got; i += 32) {
      sum = _mm256_add_epi8(sum, _mm256_loadu_si256((const __m256i*)(buffer + i)));
    }
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer + done, (size_t)(got - done));
      if (put <= 0) return 1;
      done += put;
    }
  }
  /* The sum is used, so that the loop is kept. */
  return got < 0 || close(out) != 0 || _mm256_movemask_epi8(sum) == 0x5A5A5A5A;
}
