#pragma once
// TClipboard: the system clipboard (QClipboard) for images. An image goes out as "image/bmp" (a
// whole .bmp file, for programs that read bitmaps) and as Qt image data (offered to other
// programs as PNG and the other image types); it comes back from "image/bmp" or "image/x-bmp"
// bytes, else from any image type the clipboard offers. GUI thread only; without a GUI
// application every call does nothing and reports no data.
// Files go out as a file list (FileListMime); a cut is also marked for KDE.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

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
  // Replaces the clipboard's contents with absolute local Paths; Cut marks them as cut.
  void SetFiles(const QStringList &Paths, bool Cut);
  // The local files offered (other URIs left out); Cut, when given, tells whether they were cut.
  QStringList Files(bool *Cut = nullptr) const;
  // True when at least one local file is offered.
  bool HasFiles() const;
  // Replaces the clipboard's contents with plain text.
  void SetText(const QString &Text);
  QString Text() const;
  void Clear();
};

// The one clipboard object.
TClipboard *Clipboard();
