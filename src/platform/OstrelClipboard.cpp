/*
 * Gathers formats in FPending while the open count is above zero and hands them to the system
 * clipboard in one piece when the count returns to zero. Reads go straight to the system
 * clipboard, so data put inside an open bracket is not seen by GetBuffer or GetWideText before the
 * last Close.
 */
#include "platform/OstrelClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

const QString UnicodeTextMime = QStringLiteral("application/x-tallowick-unicode-text");

namespace {

QClipboard *System() {
  return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                       : nullptr;
}

} // namespace

TOstrelClipboard::TOstrelClipboard() = default;
TOstrelClipboard::~TOstrelClipboard() = default;

void TOstrelClipboard::Open() {
  ++FOpenCount;
}

void TOstrelClipboard::Close() {
  // A Close without an Open is ignored, so the count never drops below zero.
  if (FOpenCount == 0 || --FOpenCount > 0)
    return;
  std::unique_ptr<QMimeData> Data = std::move(FPending);
  if (!Data)
    return;
  // The clipboard takes ownership of the data, hence release; without a clipboard, Data is freed
  // on return.
  if (QClipboard *C = System())
    C->setMimeData(Data.release());
}

void TOstrelClipboard::SetBuffer(const QString &MimeType, const QByteArray &Data) {
  // With no bracket open, this pair raises the count to 1 and back to 0, so the single format goes
  // out at once.
  Open();
  // The first put after opening starts an empty set of formats.
  if (!FPending)
    FPending = std::make_unique<QMimeData>();
  FPending->setData(MimeType, Data);
  Close();
}

QByteArray TOstrelClipboard::GetBuffer(const QString &MimeType) const {
  QClipboard *C = System();
  const QMimeData *D = C ? C->mimeData() : nullptr;
  return D && D->hasFormat(MimeType) ? D->data(MimeType) : QByteArray();
}

void TOstrelClipboard::SetWideText(const QString &Text) {
  // The destructor closes on every way out, and the outer Open keeps the two puts below in one
  // set.
  struct TBracket {
    TOstrelClipboard *C;
    ~TBracket() { C->Close(); }
  } Bracket{this};
  Open();
  SetBuffer(QStringLiteral("text/plain"), Text.toUtf8());
  QByteArray Wide(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
  Wide.append(2, '\0');
  SetBuffer(UnicodeTextMime, Wide);
}

QString TOstrelClipboard::GetWideText() const {
  const QByteArray Wide = GetBuffer(UnicodeTextMime);
  QString Text;
  // Units are joined low byte first: 0x41, 0x00 gives U+0041. Reading stops at the first zero
  // unit, and a lone last byte is ignored.
  for (qsizetype I = 0; I + 1 < Wide.size(); I += 2) {
    const char16_t U = char16_t(uint8_t(Wide[I]) | uint8_t(Wide[I + 1]) << 8);
    if (U == 0)
      break;
    Text.append(QChar(U));
  }
  if (!Text.isEmpty())
    return Text;
  QClipboard *C = System();
  return C ? C->text() : QString();
}

bool TOstrelClipboard::HasText() const {
  QClipboard *C = System();
  const QMimeData *D = C ? C->mimeData() : nullptr;
  return D && (D->hasText() || D->hasFormat(UnicodeTextMime));
}

TOstrelClipboard *UnicodeClipboard() {
  static TOstrelClipboard Instance;
  return &Instance;
}
