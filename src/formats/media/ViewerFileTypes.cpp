// The file types the viewer gives files by extension.

#include "formats/media/ViewerFileTypes.h"

// The comparison is exact, so callers pass upper case with the dot. The type follows from the
// table position: ".CR2" at index 2 gives 22, and reordering a table would renumber types.
int ViewerTypeOfExtension(const QString &Extension) {
  static const char *const Raw[] = {".CRW", ".NEF", ".CR2", ".ORF", ".RAF", ".DNG", ".MRW",
                                    ".PEF", ".SRF", ".ARW", ".RW2", ".X3F"};
  static const char *const Video[] = {".AVI", ".MPEG", ".MPG", ".WMV", ".MOV"};
  if (Extension == u".PSD")
    return 19;
  for (int I = 0; I < 12; ++I)
    if (Extension == QLatin1String(Raw[I]))
      return 20 + I;
  for (int I = 0; I < 5; ++I)
    if (Extension == QLatin1String(Video[I]))
      return 50 + I;
  return 0;
}
