/*
 * Puts images, file lists and text on the system clipboard and reads them back. The image and file
 * writers fill a new QMimeData and hand it over whole, so formats set together replace whatever
 * was there. Readers look at the current offer afresh on each call and keep nothing between calls.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "FileListMime.h"

namespace {

QClipboard *System() {
  // The cast gives null both without an application object and with a plain QCoreApplication, so
  // the GUI clipboard is not touched in either case.
  return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                       : nullptr;
}

const QMimeData *Offered() {
  QClipboard *C = System();
  return C ? C->mimeData() : nullptr;
}

const QString KdeCutMime = QStringLiteral("application/x-kde-cutselection");

} // namespace

void TClipboard::SetImage(const QByteArray &BmpFile, const QImage &Image) {
  QClipboard *C = System();
  if (!C)
    return;
  auto *Data = new QMimeData;
  if (!BmpFile.isEmpty())
    Data->setData(QStringLiteral("image/bmp"), BmpFile);
  if (!Image.isNull())
    Data->setImageData(Image);
  // The clipboard takes ownership of Data, so it is not deleted here.
  C->setMimeData(Data);
}

QByteArray TClipboard::BmpFile() const {
  const QMimeData *D = Offered();
  if (!D)
    return {};
  for (const char *Type : {"image/bmp", "image/x-bmp"})
    if (D->hasFormat(QLatin1String(Type)))
      return D->data(QLatin1String(Type));
  return {};
}

QImage TClipboard::Image() const {
  const QMimeData *D = Offered();
  if (!D)
    return {};
  if (D->hasImage()) {
    const QImage Img = qvariant_cast<QImage>(D->imageData());
    // An offer can announce an image that still converts to null; the raw image types are then
    // tried in the offered order.
    if (!Img.isNull())
      return Img;
  }
  for (const QString &Type : D->formats()) {
    if (!Type.startsWith(QLatin1String("image/")))
      continue;
    QImage Img;
    if (Img.loadFromData(D->data(Type)))
      return Img;
  }
  return {};
}

bool TClipboard::HasImage() const {
  const QMimeData *D = Offered();
  if (!D)
    return false;
  if (D->hasImage())
    return true;
  for (const QString &Type : D->formats())
    if (Type.startsWith(QLatin1String("image/")))
      return true;
  return false;
}

bool TClipboard::HasFormat(const QString &MimeType) const {
  const QMimeData *D = Offered();
  return D && D->hasFormat(MimeType);
}

void TClipboard::SetFiles(const QStringList &Paths, bool Cut) {
  QClipboard *C = System();
  if (!C)
    return;
  auto *Data = new QMimeData;
  WriteFileList(*Data, Paths, Cut);
  if (Cut)
    Data->setData(KdeCutMime, "1");
  C->setMimeData(Data);
}

QStringList TClipboard::Files(bool *Cut) const {
  const QMimeData *D = Offered();
  // Cleared before the early return, so the caller's flag is set even when nothing is offered.
  if (Cut)
    *Cut = false;
  if (!D)
    return {};
  const TFileList List = ReadFileList(*D);
  // Either mark counts as a cut, but only when at least one local path was found.
  if (Cut && !List.Paths.isEmpty())
    *Cut = List.Cut || (D->hasFormat(KdeCutMime) && D->data(KdeCutMime).startsWith('1'));
  return List.Paths;
}

bool TClipboard::HasFiles() const {
  return !Files().isEmpty();
}

void TClipboard::SetText(const QString &Text) {
  if (QClipboard *C = System())
    C->setText(Text);
}

QString TClipboard::Text() const {
  QClipboard *C = System();
  return C ? C->text() : QString();
}

void TClipboard::Clear() {
  if (QClipboard *C = System())
    C->clear();
}

TClipboard *Clipboard() {
  static TClipboard Instance;
  return &Instance;
}
