/* rename_loop PAIRS: renames every "old\tnew" line of PAIRS with rename(2), in order, and prints
   the loop's wall and CPU time in milliseconds (reading the file is not timed). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Loads the pairs into two parallel arrays, where from[i] and to[i] form one rename, then runs
   them between two sets of clock readings. A failed rename is counted and the loop goes on, but
   the exit code is then 1. */
int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: rename_loop PAIRS\n");
    return 2;
  }
  FILE *f = fopen(argv[1], "rb");
  if (!f) {
    perror(argv[1]);
    return 1;
  }
  size_t cap = 1024, n = 0;
  char **from = malloc(cap * sizeof *from), **to = malloc(cap * sizeof *to);
  char line[8192];
  while (from && to && fgets(line, sizeof line, f)) {
    char *tab = strchr(line, '\t'), *end = strchr(line, '\n');
    /* A line without a tab or a newline is skipped, including an unterminated last line. */
    if (!tab || !end)
      continue;
    *tab = *end = 0;
    /* Both arrays grow together, from 1024 to 2048 when pair 1025 arrives. */
    if (n == cap) {
      cap *= 2;
      from = realloc(from, cap * sizeof *from);
      to = realloc(to, cap * sizeof *to);
      if (!from || !to)
        break;
    }
    /* Copies are needed because the next fgets overwrites line. */
    from[n] = strdup(line);
    to[n] = strdup(tab + 1);
    ++n;
  }
  fclose(f);
  if (!from || !to)
    return 1;
  struct timespec a, b, ca, cb;
  clock_gettime(CLOCK_MONOTONIC, &a);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ca);
  size_t failed = 0;
  for (size_t i = 0; i < n; ++i)
    if (rename(from[i], to[i]) != 0)
      ++failed;
  clock_gettime(CLOCK_MONOTONIC, &b);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cb);
  printf("rename_loop: %zu renames, %zu failed, in %.1f ms, cpu %.1f ms\n", n, failed,
         (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6,
         (cb.tv_sec - ca.tv_sec) * 1e3 + (cb.tv_nsec - ca.tv_nsec) / 1e6);
  return failed ? 1 : 0;
}
