#pragma once
// TOstrelClipboard: the clipboard with wide-character text. SetWideText puts the text twice in
// one QMimeData: "text/plain" (UTF-8) for other programs and the program's Unicode text under
// application/x-tallowick-unicode-text (UTF-16LE and a terminating zero, 2 x length + 2 bytes).
// GetWideText prefers that type and falls back to "text/plain" when it is absent or empty.
//
// Open and Close nest: what is put between the first Open and the last Close goes out as one
// QMimeData when the last Close runs (the first put after an Open empties the clipboard), so a
// copy can add its own formats (SetBuffer) beside the text. GUI thread only; without a GUI
// application nothing is put and nothing is read.

#include <memory>

#include <QByteArray>
#include <QString>

#include "platform/Clipboard.h"

class QMimeData;

class TOstrelClipboard : public TClipboard {
public:
  TOstrelClipboard();
  ~TOstrelClipboard();

  void Open();
  void Close();
  // Puts Data under MimeType (opening and closing around it when not open).
  void SetBuffer(const QString &MimeType, const QByteArray &Data);
  // The bytes offered under MimeType; empty when there are none.
  QByteArray GetBuffer(const QString &MimeType) const;

  void SetWideText(const QString &Text);
  QString GetWideText() const;
  // True when any text is offered.
  bool HasText() const;

private:
  int FOpenCount = 0;
  std::unique_ptr<QMimeData> FPending;
};

// The program's wide-text type.
extern const QString UnicodeTextMime;
// The one instance, made on first use.
TOstrelClipboard *UnicodeClipboard();
