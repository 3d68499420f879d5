// twbench: starts twbench-image, beside it, for the verbs on images alone and twbench-app for
// the verbs that need the program's windows, databases or tools, with the same arguments. An
// image verb so loads only the libraries the image engine needs. See AppVerbs.cpp for the verbs.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "UsageText.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fputs(TwbenchUsage, stderr);
    return 2;
  }
  static const char *const ImageVerbs[] = {"info",   "load", "convert", "decode", "raw",     "resample", "fit",
                                           "render", "blur", "rotate",  "hsl",    "sharpen", "camera"};
  const char *Program = "twbench-app";
  for (const char *Verb : ImageVerbs)
    if (std::strcmp(argv[1], Verb) == 0)
      Program = "twbench-image";
  char Path[PATH_MAX];
  const ssize_t N = readlink("/proc/self/exe", Path, sizeof Path - 1);
  char *Slash = nullptr;
  if (N > 0) {
    Path[N] = 0;
    Slash = std::strrchr(Path, '/');
  }
  if (!Slash || size_t(Slash + 1 - Path) + std::strlen(Program) >= sizeof Path) {
    std::fputs("twbench: cannot find the folder of twbench\n", stderr);
    return 1;
  }
  std::strcpy(Slash + 1, Program);
  execv(Path, argv);
  std::fprintf(stderr, "twbench: cannot start %s: %s\n", Path, std::strerror(errno));
  return 1;
}
