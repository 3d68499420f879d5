#pragma once

// A palette PNG with a transparency chunk, for the paths that lay transparency on white.

#include <QImage>
#include <QString>

#include "TestUtils.h"

namespace twtest {

// A 300 x 200 palette PNG with a transparency chunk: clear, with a half-transparent red box from
// (100, 50) to (200, 150). False when it could not be written so.
inline bool WriteTransparentPalettePng(const QString &Path) {
  QImage Picture(300, 200, QImage::Format_Indexed8);
  Picture.setColorTable({qRgba(0, 0, 0, 0), qRgba(255, 0, 0, 128)});
  Picture.fill(0u);
  for (int Y = 50; Y < 150; ++Y)
    for (int X = 100; X < 200; ++X)
      Picture.setPixel(X, Y, 1u);
  if (!Picture.save(Path, "PNG"))
    return false;
  // Colour type 3 (palette) with a tRNS chunk.
  const QByteArray Bytes = ReadFile(Path);
  return Bytes.size() > 25 && Bytes.at(25) == 3 && Bytes.contains("tRNS");
}

} // namespace twtest
