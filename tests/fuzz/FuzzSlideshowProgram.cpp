#include <QTemporaryFile>
#include <QtEndian>

#include "FuzzTarget.h"
#include "controls/SSExeFile.h"
#include "controls/SSExeReader.h"

// Slideshow programs: inputs whose trailer carries the marker are opened as the player opens
// itself, and every record's blob is read.
void FuzzSlideshowProgram(const uint8_t *Data, size_t Size) {
  if (Size < SSExeTrailerSize)
    return;
  const uint32_t S = qFromLittleEndian<uint32_t>(Data + Size - 8);
  if (qFromLittleEndian<uint32_t>(Data + Size - 4) - S != SSExeMarker)
    return;
  QTemporaryFile F;
  if (!F.open() || F.write(reinterpret_cast<const char *>(Data), qint64(Size)) != qint64(Size) || !F.flush())
    return;
  try {
    TSSExeReader Reader(F.fileName());
    for (int I = 0; I < int(Reader.Images().size()); ++I)
      Reader.ImageData(I);
    for (int I = 0; I < int(Reader.Thumbs().size()); ++I)
      Reader.ThumbData(I);
    for (int I = 0; I < int(Reader.Musics().size()); ++I)
      Reader.MusicData(I);
  } catch (const ESSExeError &) {
  }
}
