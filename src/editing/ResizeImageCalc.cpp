/*
 * Turns the choices of a resize dialog into numbers without touching a widget: list indexes into
 * filters, unit names into factors, typed text into a resolution and size entries into pixels.
 * Several of the steps meet in StandardSize, which takes the screen, a percentage or a parsed
 * entry and, with KeepAspect, passes it through FitSizeToImage. The functions keep no state
 * between calls, so their order does not matter.
 */
#include "editing/ResizeImageCalc.h"

#include <algorithm>
#include <cmath>

TResampleFilter ResizeFilterOfIndex(int Index) {
  static constexpr TResampleFilter Filters[] = {rfNone,       rfBell,    rfBicubic,    rfBilinear,
                                                rfBSpline,    rfFastLinear, rfHermite, rfLanczos3,
                                                rfLinear,     rfMitchell, rfNearest,   rfTriangle};
  return Index >= 0 && Index < int(std::size(Filters)) ? Filters[Index] : rfLanczos3;
}

double PrintUnitFactor(const QString &Unit) {
  if (Unit == u"cm")
    return 2.54;
  if (Unit == u"mm")
    return 25.4;
  return 1;
}

double PrintUnitChange(const QString &From, const QString &To) {
  // Equal or unknown units match no row and end at the factor 1, so the length stays as it is.
  const struct {
    const char16_t *From, *To;
    double Factor;
  } Table[] = {{u"inch", u"cm", 2.54},
               {u"inch", u"mm", 25.4},
               {u"cm", u"inch", 0.3937007874015748},
               {u"cm", u"mm", 10},
               {u"mm", u"inch", 0.03937007874015748},
               {u"mm", u"cm", 0.1}};
  for (const auto &T : Table)
    if (From == T.From && To == T.To)
      return T.Factor;
  return 1;
}

int ParseResolution(const QString &Text, bool &Valid) {
  const int V = Text.trimmed().toInt(&Valid);
  return Valid ? V : 0;
}

int ConversionResolution(const QString &Text) {
  bool Valid = false;
  const int V = ParseResolution(Text, Valid);
  return Valid && V > 0 ? V : 300;
}

QStringList StandardSizeEntries() {
  return {QStringLiteral("Screen Size"), QStringLiteral("120 x 90"),    QStringLiteral("160 x 120"),
          QStringLiteral("200 x 150"),   QStringLiteral("320 x 240"),   QStringLiteral("400 x 300"),
          QStringLiteral("640 x 480"),   QStringLiteral("800 x 600"),   QStringLiteral("1024 x 600"),
          QStringLiteral("1024 x 768"),  QStringLiteral("1200 x 900"),  QStringLiteral("1280 x 800"),
          QStringLiteral("1280 x 1024"), QStringLiteral("1366 x 768"),  QStringLiteral("1440 x 900"),
          QStringLiteral("1600 x 1200"), QStringLiteral("1920 x 1080"), QStringLiteral("2048 x 1536"),
          QStringLiteral("2272 x 1704"), QStringLiteral("50%"),         QStringLiteral("200%")};
}

QSize ParseSizeEntry(const QString &Entry, QSize Default) {
  const qsizetype X = Entry.indexOf(u'x');
  if (X < 0)
    return {0, 0};
  bool Ok = false;
  // A failed toInt leaves 0, so each side takes its own default: "abc x 600" with a default of 800
  // x 600 gives 800 x 600.
  int W = Entry.left(X).trimmed().toInt(&Ok);
  if (!Ok)
    W = Default.width();
  int H = Entry.mid(X + 1).trimmed().toInt(&Ok);
  if (!Ok)
    H = Default.height();
  return {W, H};
}

QString TurnSizeEntry(const QString &Entry, int W0, int H0) {
  if (!Entry.contains(u'x'))
    return Entry;
  const QSize S = ParseSizeEntry(Entry, {800, 600});
  // A square counts as landscape on both sides of the test. For a 600 x 900 image "1024 x 768"
  // becomes "768 x 1024".
  const bool Portrait = W0 < H0, EntryPortrait = S.width() < S.height();
  if (Portrait == EntryPortrait)
    return Entry;
  return QStringLiteral("%1 x %2").arg(S.height()).arg(S.width());
}

int RoundEven(double Value) {
  return int(std::nearbyint(Value));
}

QSize FitSizeToImage(QSize Box, int W0, int H0) {
  // Raising the sides to 2 keeps the divisions below away from zero.
  const double C = std::max(W0, 2), H = std::max(H0, 2);
  int W = Box.width(), Ht = Box.height();
  // The side that limits the image stays and the other follows. Box 800 x 600 and image 3000 x
  // 2000: 0.267 is below 0.3, so the width stays 800 and the height becomes 533.
  if (W / C > Ht / H)
    W = RoundEven(C * Ht / H);
  else
    Ht = RoundEven(H * W / C);
  return {std::max(W, 5), std::max(Ht, 5)};
}

QSize StandardSize(int Index, const QString &Entry, int W0, int H0, QSize Screen, bool KeepAspect) {
  QSize S;
  if (Index == 0)
    S = Screen;
  else if (Entry == u"50%")
    S = {RoundEven(W0 * 0.5), RoundEven(H0 * 0.5)};
  else if (Entry == u"200%")
    S = {2 * W0, 2 * H0};
  else
    S = ParseSizeEntry(Entry, {800, 600});
  return KeepAspect ? FitSizeToImage(S, W0, H0) : S;
}

QString SizeText(int W, int H) {
  return QStringLiteral("%1 x %2").arg(W).arg(H);
}

QString MegapixelText(int W, int H) {
  // Going to double before multiplying keeps large sizes from overflowing an int.
  return QString::number(double(W) * H / 1000000, 'f', 2) + QStringLiteral("MP");
}
