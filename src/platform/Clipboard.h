#pragma once
// TClipboard: the system clipboard (QClipboard) for images. An image goes out as "image/bmp" (a
// whole .bmp file, for programs that read bitmaps) and as Qt image data (offered to other
// programs as PNG and the other image types); it comes back from "image/bmp" or "image/x-bmp"
// bytes, else from any image type the clipboard offers. GUI thread only; without a GUI
// application every call does nothing and reports no data.

#include <QByteArray>
#include <QImage>
#include <QString>

class TClipboard {
public:
  // Replaces the clipboard's contents; an empty BmpFile or a null Image is left out.
  void SetImage(const QByteArray &BmpFile, const QImage &Image);
  // The bytes offered under "image/bmp" or "image/x-bmp"; empty when there are none.
  QByteArray BmpFile() const;
  // Qt image data, else the first offered "image/..." type that decodes; null when none does.
  QImage Image() const;
  // True when any image type is offered.
  bool HasImage() const;
  bool HasFormat(const QString &MimeType) const;
  void Clear();
};

// The one clipboard object.
TClipboard *Clipboard();
