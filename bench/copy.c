/* A bare user-space copy, the yardstick of bench/layouts.sh: reads a file in
   pieces of 128 KiB and writes each to a new file, as notavo reads and
   writes a score, with nothing done between. */
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static char buffer[1 << 17];
  if (argc != 3) return 2;
  int in = open(argv[1], O_RDONLY);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return 1;
  ssize_t got;
  while ((got = read(in, buffer, sizeof buffer)) > 0) {
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer + done, (size_t)(got - done));
      if (put <= 0) return 1;
      done += put;
    }
  }
  return got < 0 || close(out) != 0;
}
