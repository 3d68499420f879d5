#include "imagecore/PxImagingAnnot.h"

#include <limits>

void TPxImagingAnnot::LoadFromTagData(const void *Data, int64_t Length) {
  if (!Data || Length <= 0 || Length > std::numeric_limits<int>::max())
    FTagData.clear();
  else
    FTagData = QByteArray(static_cast<const char *>(Data), static_cast<int>(Length));
}

void TPxImagingAnnot::Assign(const TPxImagingAnnot *Source) {
  if (Source && Source != this)
    FTagData = Source->FTagData;
}
