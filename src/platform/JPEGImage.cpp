/*
 * Keeps a JPEG as encoded bytes and decodes nothing but its frame size. The file loader goes
 * through the stream loader, and both end in LoadFromBytes, which checks the bytes before it
 * changes a field.
 */
#include "platform/JPEGImage.h"

#include <QSaveFile>

#include "platform/base/Exceptions.h"
#include "platform/base/FileStream.h"
#include "platform/base/Stream.h"

namespace {

// The size in the first SOFn segment; false when there is none.
bool FrameSize(const QByteArray &B, int &Width, int &Height) {
  if (B.size() < 4 || uint8_t(B[0]) != 0xFF || uint8_t(B[1]) != 0xD8)
    return false;
  int P = 2;
  while (P + 4 <= B.size()) {
    if (uint8_t(B[P]) != 0xFF)
      return false;
    const int M = uint8_t(B[P + 1]);
    // FF may repeat as fill before a marker; a step of one byte lets the last FF pair with its
    // code.
    if (M == 0xFF) {
      ++P;
      continue;
    }
    // The big-endian length counts its own two bytes but not the marker: a segment at 2 with
    // length 16 puts the next one at 20.
    const int L = (uint8_t(B[P + 2]) << 8) | uint8_t(B[P + 3]);
    if (L < 2)
      return false;
    // C4, C8 and CC lie in the SOF range but carry no frame size.
    if (M >= 0xC0 && M <= 0xCF && M != 0xC4 && M != 0xC8 && M != 0xCC) {
      if (L < 7 || P + 9 > B.size())
        return false;
      Height = (uint8_t(B[P + 5]) << 8) | uint8_t(B[P + 6]);
      Width = (uint8_t(B[P + 7]) << 8) | uint8_t(B[P + 8]);
      return true;
    }
    // Scan data follows SOS without segment lengths, so the walk cannot go on.
    if (M == 0xDA || M == 0xD9)
      return false;
    P += 2 + L;
  }
  return false;
}

} // namespace

void TJPEGImage::LoadFromBytes(const QByteArray &Bytes) {
  int W = 0, H = 0;
  if (!FrameSize(Bytes, W, H))
    throw EInvalidGraphic(QStringLiteral("JPEG image is not valid"));
  FData = Bytes;
  FWidth = W;
  FHeight = H;
}

void TJPEGImage::LoadFromStream(TStream *Stream) {
  const int64_t Count = Stream->Size() - Stream->Position();
  QByteArray B(int(Count > 0 ? Count : 0), Qt::Uninitialized);
  Stream->ReadBuffer(B.data(), B.size());
  LoadFromBytes(B);
}

void TJPEGImage::LoadFromFile(const QString &FileName) {
  TFileStream F(FileName, fmOpenRead);
  LoadFromStream(&F);
}

void TJPEGImage::SaveToStream(TStream *Stream) const {
  Stream->WriteBuffer(FData.constData(), FData.size());
}

void TJPEGImage::SaveToFile(const QString &FileName) const {
  // A temporary file in the target's folder replaces the target only when whole.
  QSaveFile F(FileName);
  if (!F.open(QIODevice::WriteOnly))
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(FileName));
  if (F.write(FData) != FData.size() || !F.commit())
    throw EWriteError(QStringLiteral("Stream write error"));
}
