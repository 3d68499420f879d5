/*
 * Converts paper-ratio entries between text and a unit with two numbers, and splits or joins the
 * stored list. Parsing looks for the unit word first, because the unit decides the separator and
 * whether the numbers must be whole, and then reads the text on either side of that separator.
 */
#include "PaperRatio.h"

#include <charconv>
#include <cmath>

namespace {

const struct {
  const char *Word;
  TPaperUnit Unit;
} UnitWords[] = {{"inch", TPaperUnit::Inch},
                 {"cm", TPaperUnit::Cm},
                 {"pixel", TPaperUnit::Pixel},
                 {"ratio", TPaperUnit::Ratio}};

// A number in C notation (no locale); Whole asks for an integer.
bool ParseNumber(const QString &Text, bool Whole, double &Value) {
  const QByteArray Bytes = Text.trimmed().toLatin1();
  if (Bytes.isEmpty() || Text.trimmed().size() != Bytes.size())
    return false;
  const char *Begin = Bytes.constData(), *End = Begin + Bytes.size();
  if (Whole) {
    long long V = 0;
    // Reading stops at the first character that does not fit, so P must reach End: "12.5" stops
    // before ".5" and is refused as a whole number.
    const auto [P, Ec] = std::from_chars(Begin, End, V);
    if (Ec != std::errc() || P != End || V > 1000000000LL || V < -1000000000LL)
      return false;
    Value = double(V);
    return true;
  }
  double V = 0;
  // The fixed format takes no exponent: "1e3" stops after "1" and is refused. Words such as "inf"
  // can be read as numbers, hence the finite test.
  const auto [P, Ec] = std::from_chars(Begin, End, V, std::chars_format::fixed);
  if (Ec != std::errc() || P != End || !std::isfinite(V))
    return false;
  Value = V;
  return true;
}

} // namespace

TPaperEntry ParsePaperEntry(const QString &Line) {
  TPaperEntry E;
  int UnitPos = -1;
  for (const auto &U : UnitWords) {
    UnitPos = int(Line.indexOf(QLatin1String(U.Word)));
    if (UnitPos >= 0) {
      E.Unit = U.Unit;
      break;
    }
  }
  if (E.Unit == TPaperUnit::None)
    return E;
  // Cutting before the unit word keeps the "x" of "pixel" out of the separator search. "5x3.5
  // inch" leaves "5x3.5 ", which splits at index 1 into "5" and "3.5 ".
  const QString Numbers = Line.left(UnitPos);
  const int Sep = int(Numbers.indexOf(E.Unit == TPaperUnit::Ratio ? u':' : u'x'));
  if (Sep < 0)
    return E;
  const bool Whole = E.Unit == TPaperUnit::Pixel;
  E.Valid = ParseNumber(Numbers.left(Sep), Whole, E.First) && ParseNumber(Numbers.mid(Sep + 1), Whole, E.Second);
  // A half-read line gives no numbers, but its unit stays set for the caller.
  if (!E.Valid)
    E.First = E.Second = 0;
  return E;
}

QString PaperNumberText(double Value) {
  // Fixed notation can be long: 1e308 alone takes 309 digits.
  char Buffer[400];
  const auto [P, Ec] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::fixed);
  return Ec == std::errc() ? QString::fromLatin1(Buffer, int(P - Buffer)) : QStringLiteral("0");
}

QString PaperUnitWord(TPaperUnit Unit) {
  for (const auto &U : UnitWords)
    if (U.Unit == Unit)
      return QString::fromLatin1(U.Word);
  return {};
}

QString FormatPaperEntry(TPaperUnit Unit, double First, double Second) {
  const QChar Sep = Unit == TPaperUnit::Ratio ? u':' : u'x';
  return PaperNumberText(First) + Sep + PaperNumberText(Second) + u' ' + PaperUnitWord(Unit);
}

QStringList PaperListLines(const QString &List) {
  QString Text = List;
  Text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  return Text.split(u'\n', Qt::SkipEmptyParts);
}

QString PaperListText(const QStringList &Lines) {
  QString Text;
  for (const QString &L : Lines)
    Text += L + QLatin1String("\r\n");
  return Text;
}
