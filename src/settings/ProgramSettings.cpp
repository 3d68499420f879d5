/*
 * Works out the defaults that depend on the machine and pulls stray settings back into range. The
 * constructor takes the screen width and the operating-system class once, and the two correction
 * functions later edit the object in place. CorrectLoadedSettings turns to DefaultPaperSizes and
 * LanguageNoForLocale for values that are still empty or below 1. The width override is shared by
 * the whole process, so it has to be set before the object is constructed.
 */
#include "ProgramSettings.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>

#include "platform/base/OstrelUtils.h"

namespace {

int GScreenWidthOverride = 0;

int PrimaryScreenWidth() {
  if (GScreenWidthOverride > 0)
    return GScreenWidthOverride;
  // Qt knows its screens only through a QGuiApplication. Without one the answer is 0 for unknown,
  // which leaves Maximized false.
  if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    return 0;
  const QScreen *Screen = QGuiApplication::primaryScreen();
  return Screen ? Screen->geometry().width() : 0;
}

// Both ends are allowed. A value outside gets Fallback, not the nearest end: a JPEGQuality of 5
// becomes 90, not 10.
void Bound(qint32 &Value, qint32 Min, qint32 Max, qint32 Fallback) {
  if (Value < Min || Value > Max)
    Value = Fallback;
}

} // namespace

int DefaultSkinForOSClass(int OSClass) {
  if (OSClass >= 0 && OSClass <= 5)
    return 5;
  if (OSClass == 6)
    return 6;
  if (OSClass == 7)
    return 9;
  return 1;
}

TProgramSettings::TProgramSettings(QObject *AOwner) : TComponent(AOwner) {
  const int Width = PrimaryScreenWidth();
  Maximized = Width > 0 && Width < 1024;
  SkinNewNo = DefaultSkinForOSClass(GetOSClass());
  SkinNo = SkinNewNo;
  SmoothView2 = SkinNewNo != 5;
}

void TProgramSettings::SetDefaultScreenWidth(int Width) {
  GScreenWidthOverride = Width;
}

QString DefaultPaperSizes() {
  static const char *const Sizes[] = {
      "3:2 ratio",  "4:3 ratio",  "16:9 ratio", "640x480 pixel", "800x600 pixel", "5x3 inch",  "5x3.5 inch",
      "5x4 inch",   "6x3.5 inch", "6x4 inch",   "7x4 inch",      "7x5 inch",      "10x4 inch", "10x8 inch",
      "14x11 inch", "13x9 cm",    "15x10 cm",   "18x13 cm",      "19x13 cm",      "20x15 cm",  "27x18 cm",
      "30x20 cm",   "45x30 cm",   "60x40 cm",   "75x50 cm"};
  QString Text;
  for (const char *S : Sizes)
    Text += QLatin1String(S) + QStringLiteral("\r\n");
  return Text;
}

int LanguageNoForLocale(const QLocale &Locale) {
  const QString Name = QLocale::languageToString(Locale.language()).toUpper();
  // The script outranks the territory: Traditional Han in Singapore gives 3, although the
  // territory alone would give 2.
  if (Name.contains(QLatin1String("CHINESE"))) {
    if (Locale.script() == QLocale::SimplifiedHanScript)
      return 2;
    if (Locale.script() == QLocale::TraditionalHanScript)
      return 3;
    switch (Locale.territory()) {
    case QLocale::China:
    case QLocale::Singapore: return 2;
    case QLocale::Taiwan:
    case QLocale::HongKong:
    case QLocale::Macau: return 3;
    default: return 1;
    }
  }
  static const struct {
    const char *Word;
    int No;
  } Languages[] = {{"DANISH", 4},   {"DUTCH", 5},      {"FRENCH", 6},      {"GERMAN", 7},
                   {"ITALIAN", 8},  {"NORWEGIAN", 9},  {"POLISH", 10},     {"RUSSIAN", 11},
                   {"SPANISH", 12}, {"HUNGARIAN", 13}, {"PORTUGUESE", 14}, {"KOREAN", 15},
                   {"CZECH", 16},   {"SWEDISH", 17},   {"FINNISH", 18},    {"UKRAINIAN", 19}};
  // Matching a part of the name lets variants through, so "SWISS GERMAN" gives 7. The first hit in
  // table order wins.
  for (const auto &L : Languages)
    if (Name.contains(QLatin1String(L.Word)))
      return L.No;
  return 1;
}

void CorrectLoadedSettings(TProgramSettings &S, const QLocale &Locale) {
  S.SmoothBeforeShown = true;
  Bound(S.JPEGQuality, 10, 100, 90);
  Bound(S.MagnifierShape, 0, 2, 0);
  Bound(S.BestFitWhenOpen, 0, 5, 1);
  Bound(S.RawGamma, 100, 10000, 600);
  Bound(S.RawBrightness, 100, 10000, 850);
  Bound(S.RawRed, 100, 10000, 1000);
  Bound(S.RawBlue, 100, 10000, 1000);
  Bound(S.SS_TransitionalTime, -2, 2, 0);
  if (S.PaperSizeList.isEmpty())
    S.PaperSizeList = DefaultPaperSizes();
  if (S.ViewerZoomFilter > 1)
    S.ViewerZoomFilter = 1;
  Bound(S.MagnifierPMLimit, 4, 15, 5);
  if (S.BrowserContent != 0 && S.BrowserContent != 2)
    S.BrowserContent = 2;
  // This must follow loading, because it discards the SkinNo that was read.
  S.SkinNo = S.SkinNewNo;
  if (S.LanguageNo < 1)
    S.LanguageNo = std::max(LanguageNoForLocale(Locale), 1);
}

void CorrectSettingsForDialog(TProgramSettings &S) {
  Bound(S.MouseWheelFunction, 0, 2, 0);
  Bound(S.DragBehavior, 0, 2, 0);
  Bound(S.SingleFileDeletion, 0, 3, 0);
  Bound(S.ThumbnailBorder, 0, 2, 2);
  Bound(S.BestFitWhenOpen, 0, 5, 1);
  Bound(S.ProcessRaw, 0, 2, 2);
}
