#pragma once
// AnsiString: the program's 8-bit text, a type of its own so that component streams can tell it
// from UTF-16 text (QString). It converts to and from QString freely; files store it as UTF-8
// (toUtf8), and streams read foreign 8-bit text as UTF-8 when valid, else as Latin-1.

#include <QByteArray>
#include <QMetaType>
#include <QString>

class AnsiString {
public:
  AnsiString() = default;
  AnsiString(const QString &S) : FText(S) {}
  AnsiString(const char *S) : FText(QString::fromUtf8(S)) {}
  operator QString() const { return FText; }
  const QString &str() const { return FText; }
  QByteArray toUtf8() const { return FText.toUtf8(); }
  bool isEmpty() const { return FText.isEmpty(); }
  friend bool operator==(const AnsiString &A, const AnsiString &B) { return A.FText == B.FText; }
  friend bool operator==(const AnsiString &A, const QString &B) { return A.FText == B; }
  friend bool operator==(const AnsiString &A, const char *B) { return A.FText == QString::fromUtf8(B); }

private:
  QString FText;
};
Q_DECLARE_METATYPE(AnsiString)
