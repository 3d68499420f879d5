/*
 * Turns numbers, sizes, dates and small settings into text and reads some of them back. The size
 * formatters share integer helpers that floor or round up, so no floating-point rounding enters a
 * size. The parsers report unreadable input through a return value: zero for a date, false for an
 * integer test, a fixed number for a shadow field.
 */
#include "TextFormat.h"

#include <cmath>

namespace {

// Value / Divisor floored to Decimals places, written with thousands separators.
QString FlooredText(int64_t Value, int64_t Divisor, int Decimals) {
  int64_t Scale = 1;
  for (int I = 0; I < Decimals; ++I)
    Scale *= 10;
  // Value is below 2^63 / 100 in every range that asks for decimals, so the product fits.
  const int64_t Scaled = Value * Scale / Divisor;
  // The scaled number splits into whole part and decimals: 1075 bytes in KB with 2 places scales
  // to 104, giving "1" and "04". Without the padding it would read "1.4".
  QString Text = FormatThousands(Scaled / Scale);
  if (Decimals > 0)
    Text += u'.' + QString::number(Scaled % Scale).rightJustified(Decimals, u'0');
  return Text;
}

int64_t CeilDiv(int64_t Value, int64_t Divisor) {
  const int64_t Q = Value / Divisor;
  // Division truncates toward zero, which already rounds a negative value up, so one is added just
  // for a positive remainder. Adding Divisor - 1 beforehand could overflow.
  return Value % Divisor > 0 ? Q + 1 : Q;
}

} // namespace

QString FillMessageArgs(const QString &Text, const QString &Arg1, const QString &Arg2, const QString &Arg3,
                        const QString &Arg4) {
  const QString *Args[] = {&Arg1, &Arg2, &Arg3, &Arg4};
  QString R;
  R.reserve(Text.size());
  for (qsizetype I = 0; I < Text.size(); ++I) {
    if (Text[I] == u'%' && I + 2 < Text.size() && Text[I + 2] == u'%' && Text[I + 1] >= u'1' &&
        Text[I + 1] <= u'4') {
      const int N = Text[I + 1].unicode() - u'1';
      // An unfilled placeholder is copied one character at a time, so its closing "%" can still
      // open the next: "%2%1%" with Arg2 empty and Arg1 "x" gives "%2x".
      if (N == 0 || !Args[N]->isEmpty()) {
        R += *Args[N];
        I += 2;
        continue;
      }
    }
    R += Text[I];
  }
  return R;
}

QString FormatThousands(int64_t Value) {
  QString Digits = QString::number(Value);
  // Skipping the sign keeps a comma from following it: -123456 becomes "-123,456".
  const qsizetype Start = Value < 0 ? 1 : 0;
  for (qsizetype I = Digits.size() - 3; I > Start; I -= 3)
    Digits.insert(I, u',');
  return Digits;
}

QString FormatFileSize(int64_t Size, const QString &Separator) {
  constexpr int64_t KB = 1024, MB = 1024 * 1024;
  if (Size < KB)
    return QString::number(Size) + Separator + QStringLiteral("Bytes");
  // Flooring keeps the value inside its range: 10239 bytes show as "9.99 KB" with a space as
  // Separator, where rounding would give 10.00.
  if (Size < 10 * KB)
    return FlooredText(Size, KB, 2) + Separator + QStringLiteral("KB");
  if (Size < 100 * KB)
    return FlooredText(Size, KB, 1) + Separator + QStringLiteral("KB");
  // Rounding up can reach the next unit's threshold: 1048575 bytes show as 1,024 KB.
  if (Size < MB)
    return FormatThousands(CeilDiv(Size, KB)) + Separator + QStringLiteral("KB");
  if (Size < 10 * MB)
    return FlooredText(Size, MB, 2) + Separator + QStringLiteral("MB");
  if (Size < 100 * MB)
    return FlooredText(Size, MB, 1) + Separator + QStringLiteral("MB");
  return FormatThousands(Size / MB) + Separator + QStringLiteral("MB");
}

QString FormatFileSizeKB(int64_t Size, const QString &Separator) {
  return FormatThousands(CeilDiv(Size, 1024)) + Separator + QStringLiteral("KB");
}

QString FormatDatePart(int Kind, TDateTime DateTime) {
  static const char *const Formats[] = {"yyyy-mm-dd hh:nn", "yyyy", "mm", "dd", "hh", "nn", "ss"};
  if (!(DateTime > 0) || Kind < 1 || Kind > 7)
    return QString();
  return FormatDateTime(QString::fromLatin1(Formats[Kind - 1]), DateTime);
}

TDateTime ExifDateToDateTime(const QString &Text) {
  // 0-based start of year, month, day, hour, minute and second, with their lengths.
  static const int Starts[] = {0, 5, 8, 11, 14, 17}, Lengths[] = {4, 2, 2, 2, 2, 2};
  int V[6];
  for (int I = 0; I < 6; ++I) {
    bool Ok = false;
    V[I] = Text.mid(Starts[I], Lengths[I]).toInt(&Ok);
    // Text that is too short yields an empty part here, which does not convert, so it also returns
    // 0.
    if (!Ok)
      return 0;
  }
  TDateTime D = 0, T = 0;
  if (!TryEncodeDate(V[0], V[1], V[2], D) || !TryEncodeTime(V[3], V[4], V[5], 0, T))
    return 0;
  return D + T;
}

QString FloatToTrimmedStr(int Precision, int Digits, double Value) {
  if (!std::isfinite(Value))
    return QString();
  // Rounding to Digits decimals happens first; the general format then drops trailing zeros, but
  // switches to an exponent when the number needs more than Precision digits before the point.
  const double Fixed = QString::number(Value, 'f', Digits).toDouble();
  QString S = QString::number(Fixed, 'g', Precision);
  // A small negative such as -0.001 with 2 digits rounds to minus zero, and its sign is removed.
  return S == QLatin1String("-0") ? QStringLiteral("0") : S;
}

QString ExtractTaggedPrefix(const QString &Text) {
  if (!Text.startsWith(QLatin1String("17688_")))
    return QString();
  const qsizetype Star = Text.indexOf(u'*');
  return Star < 0 ? QString() : Text.left(Star);
}

QString ShadowParamsToText(const TShadowParams &P) {
  // The stored order differs from the field order: the defaults give "3,3,4,80".
  // TextToShadowParams must use the same order.
  return QStringLiteral("%1,%2,%3,%4").arg(P.Second).arg(P.Third).arg(P.First).arg(P.Fourth);
}

TShadowParams TextToShadowParams(const QString &Text) {
  TShadowParams P;
  const auto Number = [](const QString &T) {
    bool Ok = false;
    const int V = T.toInt(&Ok);
    return Ok ? V : 3;
  };
  int *Fields[] = {&P.Second, &P.Third, &P.First};
  qsizetype Start = 0;
  for (int *Field : Fields) {
    const qsizetype Comma = Text.indexOf(u',', Start);
    // Fields not reached keep their defaults: "5,6" sets Second to 5 and leaves Third at 3, as no
    // comma follows the 6.
    if (Comma < 0)
      return P;
    *Field = Number(Text.mid(Start, Comma - Start));
    Start = Comma + 1;
  }
  // Takes the whole remainder, so a further comma makes it unreadable and Fourth becomes 3.
  P.Fourth = Number(Text.mid(Start));
  return P;
}

double GpsToDegrees(const QString &Reference, double Degrees, double Minutes, double Seconds) {
  // 48 degrees, 30 minutes and 36 seconds give (0.6 + 30) / 60 + 48 = 48.51.
  const double V = (Seconds / 60 + Minutes) / 60 + Degrees;
  const QString R = Reference.trimmed().toUpper();
  return R == u"S" || R == u"W" ? -V : V;
}

bool IsIntegerText(const QString &Text) {
  bool Ok = false;
  // Just the success flag matters; empty text and values out of range, such as "2147483648", clear
  // it.
  Text.toInt(&Ok);
  return Ok;
}
