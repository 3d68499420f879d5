#pragma once
// Helpers of the component stream tests: streams as byte arrays, and a probe class with one
// property of each streamed kind.

#include <memory>

#include <QByteArray>
#include <QString>

#include "platform/base/AnsiString.h"
#include "platform/base/Colors.h"
#include "platform/base/Component.h"
#include "platform/base/FontStyles.h"

class TStreamProbe : public TComponent {
  Q_OBJECT

public:
  enum TMode { mdFirst, mdSecond, mdThird };
  Q_ENUM(TMode)

private:
  Q_PROPERTY(qint32 Count MEMBER Count)
  Q_PROPERTY(bool Flag MEMBER Flag)
  Q_PROPERTY(double Ratio MEMBER Ratio)
  Q_PROPERTY(QString Wide MEMBER Wide)
  Q_PROPERTY(AnsiString Narrow MEMBER Narrow)
  Q_PROPERTY(TColor Colour MEMBER Colour)
  Q_PROPERTY(TFontStyles Style MEMBER Style)
  Q_PROPERTY(TMode Mode MEMBER Mode)
  Q_PROPERTY(TStreamProbe *Link MEMBER Link)

public:
  explicit TStreamProbe(QObject *AOwner = nullptr) : TComponent(AOwner) {}

  qint32 Count = 7;
  bool Flag = true;
  double Ratio = 1.0;
  QString Wide = "wide";
  AnsiString Narrow = "narrow";
  TColor Colour = clWhite;
  TFontStyles Style = fsBold;
  TMode Mode = mdSecond;
  TStreamProbe *Link = nullptr;
};

class TOtherProbe : public TComponent {
  Q_OBJECT

public:
  explicit TOtherProbe(QObject *AOwner = nullptr) : TComponent(AOwner) {}
};

namespace twtest {

void RegisterProbe();
QByteArray WriteBytes(const TComponent &C);
// Reads a stream; throws as the reader does.
std::unique_ptr<TComponent> ReadBytes(const QByteArray &Data);
// The message of the read's exception, or "" when the read succeeds.
QString ReadError(const QByteArray &Data);
// A short string: length byte and bytes.
QByteArray Short(const QByteArray &S);
// "TPF0", the class name, an empty object name, the records, 00 00.
QByteArray ObjectBytes(const QByteArray &ClassName, const QByteArray &Records);
QByteArray ToText(const QByteArray &Binary);
QByteArray ToBinary(const QByteArray &Text);
// Compares every streamed property of two objects.
bool SameProperties(const QObject &A, const QObject &B);

} // namespace twtest
