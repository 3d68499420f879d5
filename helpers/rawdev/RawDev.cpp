// twplugin03: the RAW developer. Command line: -T [-w] [-a] [-b BRIGHTNESS] [-q 0|3] [-h] FILE;
// writes FILE's name with the extension ".tiff" beside it (8-bit TIFF, LibRaw's writer) and
// exits 0, or exits 1 with a message and leaves no TIFF behind.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <libraw/libraw.h>

namespace {

// Turns one RAW file into a TIFF. main fills LibRaw's params while it walks the arguments, runs
// open, unpack, process and write in that order, then renames a temporary file into place. Fail's
// return value doubles as the exit status, so main returns it directly.
int Fail(const char *What, const char *Detail = "") {
  std::fprintf(stderr, "twplugin03: %s%s\n", What, Detail);
  return 1;
}

// Strict "." decimal.
bool ParseNumber(const char *Text, double &Value) {
  // End must have moved and must stand on the terminator: "1.5" passes, "" and "1.5x" fail.
  char *End = nullptr;
  Value = std::strtod(Text, &End);
  return End && End != Text && *End == 0;
}

} // namespace

int main(int argc, char **argv) {
  auto Raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
  libraw_output_params_t &P = Raw->imgdata.params;
  P.output_tiff = 0;
  std::string Input;
  for (int I = 1; I < argc; ++I) {
    const char *A = argv[I];
    if (!std::strcmp(A, "-T"))
      P.output_tiff = 1;
    else if (!std::strcmp(A, "-w"))
      P.use_camera_wb = 1;
    else if (!std::strcmp(A, "-a"))
      P.use_auto_wb = 1;
    else if (!std::strcmp(A, "-h"))
      P.half_size = 1;
    else if (!std::strcmp(A, "-b") || !std::strcmp(A, "-q")) {
      double V = 0;
      if (I + 1 >= argc || !ParseNumber(argv[I + 1], V))
        return Fail("a number must follow ", A);
      if (A[1] == 'b')
        P.bright = float(V);
      else
        P.user_qual = int(V);
      // Steps over the number, which would otherwise be taken for the input file.
      ++I;
    } else if (A[0] == '-' || !Input.empty())
      return Fail("unknown argument ", A);
    else
      Input = A;
  }
  if (Input.empty() || !P.output_tiff)
    return Fail("usage: twplugin03 -T [-w] [-a] [-b BRIGHTNESS] [-q 0|3] [-h] FILE");
  const size_t Slash = Input.rfind('/');
  // A dot counts only after the last slash: a/b.nef gives a/b.tiff, but a.b/c gives a.b/c.tiff.
  const size_t Dot = Input.rfind('.');
  const std::string Output =
      (Dot != std::string::npos && (Slash == std::string::npos || Dot > Slash) ? Input.substr(0, Dot) : Input) + ".tiff";
  // Written beside the target, so the rename stays on one file system and a half-written file does
  // not bear the final name.
  const std::string Part = Output + ".part";
  // The first error skips the remaining steps, and its code reaches the message.
  int Err = Raw->open_file(Input.c_str());
  if (Err == LIBRAW_SUCCESS)
    Err = Raw->unpack();
  if (Err == LIBRAW_SUCCESS)
    Err = Raw->dcraw_process();
  if (Err == LIBRAW_SUCCESS)
    Err = Raw->dcraw_ppm_tiff_writer(Part.c_str());
  if (Err != LIBRAW_SUCCESS) {
    std::remove(Part.c_str());
    return Fail("cannot develop: ", libraw_strerror(Err));
  }
  if (std::rename(Part.c_str(), Output.c_str()) != 0) {
    std::remove(Part.c_str());
    return Fail("cannot write ", Output.c_str());
  }
  return 0;
}
