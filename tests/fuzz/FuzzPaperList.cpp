#include <cstdlib>

#include <QString>

#include "FuzzTarget.h"
#include "editing/PaperRatio.h"

// The paper-ratio list as the settings file holds it: every line that parses formats to a line
// that parses to the same numbers.
void FuzzPaperList(const uint8_t *Data, size_t Size) {
  const QString Text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
  for (const QString &Line : PaperListLines(Text)) {
    const TPaperEntry E = ParsePaperEntry(Line);
    if (!E.Valid)
      continue;
    const TPaperEntry Again = ParsePaperEntry(FormatPaperEntry(E.Unit, E.First, E.Second));
    if (!Again.Valid || Again.Unit != E.Unit || Again.First != E.First || Again.Second != E.Second)
      std::abort();
  }
}
