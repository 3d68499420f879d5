/*
 * Loads WMF and EMF pictures by converting them to SVG with an outside program and drawing that.
 * The first bytes decide the format, the converter and, where the header has one, the size in
 * pixels. The SVG passes through a temporary folder that lives as long as the load. Loading starts
 * from a cleared object and sets the fields at the very end, so a failure leaves an empty picture
 * with an error text.
 */
#include "platform/Metafile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include "platform/WorkerJob.h"

namespace {

constexpr int64_t MaxSvgBytes = 256 * 1024 * 1024;
constexpr int64_t MaxSide = 1 << 20;

// Reads little-endian whatever the machine's own order. None of these readers checks bounds, so
// the caller must test the size first.
uint16_t U16(const QByteArray &B, int P) {
  return uint16_t(uint8_t(B[P]) | uint8_t(B[P + 1]) << 8);
}
int16_t S16(const QByteArray &B, int P) {
  return int16_t(U16(B, P));
}
uint32_t U32(const QByteArray &B, int P) {
  return uint32_t(U16(B, P)) | uint32_t(U16(B, P + 2)) << 16;
}
int32_t S32(const QByteArray &B, int P) {
  return int32_t(U32(B, P));
}

// Units over units per inch at 96 DPI, rounded, kept within MaxSide.
int Pixels(int64_t Units, int64_t PerInch) {
  // Adding half the divisor rounds to nearest: 1000 units at 1440 per inch give 96720 / 1440 = 67.
  // The absolute value accepts bounds stored right to left or bottom to top.
  const int64_t V = (std::llabs(Units) * 96 + PerInch / 2) / PerInch;
  return int(std::min(V, MaxSide));
}

} // namespace

int TMetafile::ConvertTimeoutMs = 20000;

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

TMetafile::THeader TMetafile::ReadHeader(const QByteArray &Head) {
  THeader H;
  if (Head.size() >= 22 && U32(Head, 0) == 0x9AC6CDD7u) {
    const int Inch = U16(Head, 14);
    // Zero units per inch would divide by zero in Pixels, so the header is returned as not valid.
    if (Inch == 0)
      return H;
    H.Valid = H.Placeable = true;
    H.Width = Pixels(int64_t(S16(Head, 10)) - S16(Head, 6), Inch);
    H.Height = Pixels(int64_t(S16(Head, 12)) - S16(Head, 8), Inch);
    return H;
  }
  if (Head.size() >= 44 && U32(Head, 0) == 1 && U32(Head, 40) == 0x464D4520u) { // EMR_HEADER, " EMF"
    H.Valid = H.Enhanced = true;
    // The frame rectangle is in hundredths of a millimetre, 2540 to the inch: a width of 10000
    // gives 378 pixels.
    H.Width = Pixels(int64_t(S32(Head, 32)) - S32(Head, 24), 2540);
    H.Height = Pixels(int64_t(S32(Head, 36)) - S32(Head, 28), 2540);
    return H;
  }
  // A WMF without placeable header: type 1 or 2, header of 9 words.
  if (Head.size() >= 18 && (U16(Head, 0) == 1 || U16(Head, 0) == 2) && U16(Head, 2) == 9)
    H.Valid = true;
  return H;
}

bool TMetafile::Fail(const QString &Message) {
  // Clear also empties the error text, so the message must be stored after it.
  Clear();
  FError = Message;
  return false;
}

void TMetafile::Clear() {
  FRenderer.reset();
  FEnhanced = false;
  FWidth = FHeight = 0;
  FError.clear();
}

bool TMetafile::LoadFromFile(const QString &FileName) {
  Clear();
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly))
    return Fail(QStringLiteral("Cannot open \"%1\"").arg(FileName));
  // Enough for the furthest field ReadHeader looks at, which ends at byte 44.
  const THeader H = ReadHeader(F.read(64));
  F.close();
  if (!H.Valid)
    return Fail(QStringLiteral("\"%1\" is not a metafile").arg(FileName));

  QTemporaryDir Dir;
  if (!Dir.isValid())
    return Fail(QStringLiteral("Cannot create a temporary folder"));
  const QString Svg = Dir.filePath(QStringLiteral("picture.svg"));
  // An absolute path: a name starting with "-" must not read as an option.
  const QString Source = QFileInfo(FileName).absoluteFilePath();
  const QString Program = H.Enhanced ? QStringLiteral("emf2svg-conv") : QStringLiteral("wmf2svg");
  const QStringList Args = H.Enhanced ? QStringList{QStringLiteral("-i"), Source, QStringLiteral("-o"), Svg}
                                      : QStringList{QStringLiteral("-o"), Svg, Source};
  // Off the window's thread when a window asked; Cancel counts as a failed conversion.
  int Code = -1;
  TWorkerJob::Run(nullptr, {QStringLiteral("Processing..."), true, {}},
                  [&](TJobState &State) { Code = RunJobProgram(Program, Args, ConvertTimeoutMs, State); });
  // Code stays -1 unless the job has stored the program's result, so a job that never got that far
  // fails here too.
  QFile Out(Svg);
  if (Code != 0 || !Out.open(QIODevice::ReadOnly) || Out.size() <= 0 || Out.size() > MaxSvgBytes)
    return Fail(QStringLiteral("Cannot convert the metafile \"%1\"").arg(FileName));
  // The renderer gets the bytes, not the path, because the folder and its SVG are deleted on
  // return.
  auto Renderer = std::make_unique<QSvgRenderer>(Out.readAll());
  if (!Renderer->isValid())
    return Fail(QStringLiteral("Cannot convert the metafile \"%1\"").arg(FileName));
  FEnhanced = H.Enhanced;
  FWidth = H.Width;
  FHeight = H.Height;
  // This kind of WMF states no size, so the converted picture's own is used, with negative values
  // raised to 0.
  if (!H.Enhanced && !H.Placeable) {
    const QSize S = Renderer->defaultSize();
    FWidth = std::max(0, S.width());
    FHeight = std::max(0, S.height());
  }
  FRenderer = std::move(Renderer);
  return true;
}

// Draws nothing while no picture is loaded; otherwise the picture is stretched to fill the
// rectangle.
void TMetafile::Draw(QPainter &Painter, const QRectF &Rect) const {
  if (FRenderer)
    FRenderer->render(&Painter, Rect);
}
