/* bench/touch.c with the file read through a memory map instead of read():
   every byte read once in user space (summed thirty-two at a time) from the
   pages the system keeps the file in, each 128 KiB then written from there,
   as bench/copy.c writes them. What any pass costs that reads the score
   where the system keeps it, rather than a copy of it. */
#include <fcntl.h>
#include <immintrin.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

__attribute__((target("avx2"))) int main(int argc, char** argv) {
  const size_t piece = (size_t)1 << 17;
  if (argc != 3) return 2;
  int in = open(argv[1], O_RDONLY);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  struct stat st;
  if (in < 0 || out < 0 || fstat(in, &st) != 0 || st.st_size <= 0) return 1;
  const size_t size = (size_t)st.st_size;
  const char* bytes = mmap(NULL, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, in, 0);
  if (bytes == MAP_FAILED) return 1;
  __m256i sum = _mm256_setzero_si256();
  for (size_t at = 0; at < size; at += piece) {
    const size_t got = size - at < piece ? size - at : piece;
    for (size_t i = 0; i + 32 <= got; i += 32) {
      sum = _mm256_add_epi8(sum, _mm256_loadu_si256((const __m256i*)(bytes + at + i)));
    }
    for (size_t done = 0; done < got;) {
      ssize_t put = write(out, bytes + at + done, got - done);
      if (put <= 0) return 1;
      done += (size_t)put;
    }
  }
  /* The sum is used, so that the loop is kept. */
  return close(out) != 0 || _mm256_movemask_epi8(sum) == 0x5A5A5A5A;
}
