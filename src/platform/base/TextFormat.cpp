#include "TextFormat.h"

namespace {

// Value / Divisor floored to Decimals places, written with thousands separators.
QString FlooredText(int64_t Value, int64_t Divisor, int Decimals) {
  int64_t Scale = 1;
  for (int I = 0; I < Decimals; ++I)
    Scale *= 10;
  // Value is below 2^63 / 100 in every range that asks for decimals, so the product fits.
  const int64_t Scaled = Value * Scale / Divisor;
  QString Text = FormatThousands(Scaled / Scale);
  if (Decimals > 0)
    Text += u'.' + QString::number(Scaled % Scale).rightJustified(Decimals, u'0');
  return Text;
}

int64_t CeilDiv(int64_t Value, int64_t Divisor) {
  const int64_t Q = Value / Divisor;
  return Value % Divisor > 0 ? Q + 1 : Q;
}

} // namespace

QString FillMessageArgs(const QString &Text, const QString &Arg1, const QString &Arg2, const QString &Arg3,
                        const QString &Arg4) {
  QString R = Text;
  R.replace(QStringLiteral("%1%"), Arg1);
  const QString *Rest[] = {&Arg2, &Arg3, &Arg4};
  for (int I = 0; I < 3; ++I)
    if (!Rest[I]->isEmpty())
      R.replace(QStringLiteral("%%1%").arg(I + 2), *Rest[I]);
  return R;
}

QString FormatThousands(int64_t Value) {
  QString Digits = QString::number(Value);
  const qsizetype Start = Value < 0 ? 1 : 0;
  for (qsizetype I = Digits.size() - 3; I > Start; I -= 3)
    Digits.insert(I, u',');
  return Digits;
}

QString FormatFileSize(int64_t Size, const QString &Separator) {
  constexpr int64_t KB = 1024, MB = 1024 * 1024;
  if (Size < KB)
    return QString::number(Size) + Separator + QStringLiteral("Bytes");
  if (Size < 10 * KB)
    return FlooredText(Size, KB, 2) + Separator + QStringLiteral("KB");
  if (Size < 100 * KB)
    return FlooredText(Size, KB, 1) + Separator + QStringLiteral("KB");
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
