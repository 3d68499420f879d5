#include <cstdlib>

#include <QString>

#include "FuzzTarget.h"
#include "tools/download/DownloadNaming.h"

// A camera's item name as the download uses it for a file name: never a path, never a control
// character, never "." or "..", and cleaning twice changes nothing.
void FuzzCameraName(const uint8_t *Data, size_t Size) {
  const QString Name = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
  const QString Clean = CleanCameraName(Name);
  if (Clean.contains(u'/') || Clean == u"." || Clean == u".." || Clean.size() > Name.size())
    std::abort();
  for (QChar C : Clean)
    if (C.unicode() < 0x20 || C.unicode() == 0x7F)
      std::abort();
  if (CleanCameraName(Clean) != Clean)
    std::abort();
}
