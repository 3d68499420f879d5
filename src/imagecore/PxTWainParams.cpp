/*
 * Translates between a scanner's SANE options and the pixel type and resolution lists a caller
 * chooses from. FillSourceList finds the devices and SelectedDevice picks one. Once that scanner
 * is open, ReadCapabilities fills the lists from its options, and Apply later writes their current
 * values back. Both directions recognise mode names through the same helpers, so a type that was
 * offered can be found again when it is set.
 */
#include "imagecore/PxTWainParams.h"

#include <cmath>

#include "platform/SaneScanner.h"

namespace {

bool IsLineartMode(const QString &M) {
  return M.compare(QLatin1String("Lineart"), Qt::CaseInsensitive) == 0 ||
         M.compare(QLatin1String("Binary"), Qt::CaseInsensitive) == 0;
}
bool IsGrayMode(const QString &M) {
  return M.compare(QLatin1String("Gray"), Qt::CaseInsensitive) == 0 ||
         M.compare(QLatin1String("Grey"), Qt::CaseInsensitive) == 0;
}
bool IsColorMode(const QString &M) {
  return M.compare(QLatin1String("Color"), Qt::CaseInsensitive) == 0 ||
         M.compare(QLatin1String("Colour"), Qt::CaseInsensitive) == 0;
}

// Returns the scanner's own spelling, since Apply hands it back to SetOption: "Binary" stays
// "Binary" and is not turned into "Lineart". Empty when no mode matches.
QString FindMode(const QStringList &Modes, bool (*Is)(const QString &)) {
  for (const QString &M : Modes)
    if (Is(M))
      return M;
  return QString();
}

// Grey at a depth of 1 counts as Lineart, the counterpart of the fallback in Apply. A mode that
// none of the helpers knows, or an empty one, is reported as grey.
int32_t PixelTypeOfMode(const QString &Mode, const QString &Depth) {
  if (IsLineartMode(Mode) || (IsGrayMode(Mode) && Depth == QLatin1String("1")))
    return pxtLineart;
  return IsColorMode(Mode) ? pxtColor : pxtGray;
}

void ReadResolution(TSaneScanner &Scanner, const QString &Name, TPxDoubleList &List) {
  List.Clear();
  if (!Scanner.HasOption(Name))
    return;
  double Min = 0, Max = 0, Quant = 0;
  // A range has no items of its own, so usual values inside it are added for display. A range of
  // 75 to 600 yields 75, 100, 150, 200, 300, 400 and 600; 50 and 1200 are left out.
  if (Scanner.OptionRange(Name, Min, Max, Quant)) {
    List.SetRangeMin(Min);
    List.SetRangeMax(Max);
    List.SetRangeStep(Quant);
    for (const double V : {50.0, 75.0, 100.0, 150.0, 200.0, 300.0, 400.0, 600.0, 1200.0, 2400.0})
      if (V >= Min && V <= Max)
        List.Add(V);
  } else {
    for (const QString &V : Scanner.OptionChoices(Name))
      List.Add(V.toDouble());
  }
  List.SetCurrentValue(Scanner.OptionValue(Name).toDouble());
}

} // namespace

bool TPxTWainParams::FillSourceList() {
  QString Error;
  const QList<TSaneDevice> Devices = TSaneScanner::Devices(false, &Error);
  SourceList.clear();
  SourceDescriptions.clear();
  for (const TSaneDevice &D : Devices) {
    SourceList << D.Name;
    // Trimming drops the stray space when the vendor or the model is empty.
    SourceDescriptions << (D.Vendor + QLatin1Char(' ') + D.Model).trimmed();
  }
  if (SourceList.isEmpty())
    LastStatusText = Error.isEmpty() ? QStringLiteral("No scanner was found.") : Error;
  return !SourceList.isEmpty();
}

QString TPxTWainParams::SelectedDevice() const {
  if (SourceList.isEmpty())
    return QString();
  // Any index outside the list means the first scanner: with three found, both -1 and 3 select
  // item 0.
  return SourceList.value(SelectedSource >= 0 && SelectedSource < SourceList.size() ? SelectedSource : 0);
}

void TPxTWainParams::ReadCapabilities(TSaneScanner &Scanner, const QString &Device) {
  ProductName = Device;
  PixelType.Clear();
  const QStringList Modes = Scanner.OptionChoices(QStringLiteral("mode"));
  const bool Depth1 = Scanner.OptionChoices(QStringLiteral("depth")).contains(QStringLiteral("1"));
  // A depth of 1 gives Lineart only together with a grey mode, because Apply needs that mode to
  // fall back on.
  if (!FindMode(Modes, IsLineartMode).isEmpty() || (Depth1 && !FindMode(Modes, IsGrayMode).isEmpty()))
    PixelType.Add(pxtLineart);
  if (!FindMode(Modes, IsGrayMode).isEmpty())
    PixelType.Add(pxtGray);
  if (!FindMode(Modes, IsColorMode).isEmpty())
    PixelType.Add(pxtColor);
  PixelType.SetCurrentValue(
      PixelTypeOfMode(Scanner.OptionValue(QStringLiteral("mode")), Scanner.OptionValue(QStringLiteral("depth"))));
  const bool Separate = Scanner.HasOption(QStringLiteral("x-resolution"));
  ReadResolution(Scanner, Separate ? QStringLiteral("x-resolution") : QStringLiteral("resolution"), XResolution);
  if (Scanner.HasOption(QStringLiteral("y-resolution")))
    ReadResolution(Scanner, QStringLiteral("y-resolution"), YResolution);
  else
    YResolution.Assign(&XResolution);
}

bool TPxTWainParams::Apply(TSaneScanner &Scanner, QString &Error) const {
  const QStringList Modes = Scanner.OptionChoices(QStringLiteral("mode"));
  // Without offered pixel types, or on a scanner without mode choices, the mode is left as it is.
  if (PixelType.Count() > 0 && !Modes.isEmpty()) {
    QString Mode;
    bool Depth1 = false;
    switch (PixelType.CurrentValue()) {
    case pxtLineart:
      Mode = FindMode(Modes, IsLineartMode);
      if (Mode.isEmpty()) {
        Mode = FindMode(Modes, IsGrayMode);
        Depth1 = true;
      }
      break;
    case pxtColor: Mode = FindMode(Modes, IsColorMode); break;
    default: Mode = FindMode(Modes, IsGrayMode); break;
    }
    if (Mode.isEmpty()) {
      Error = QStringLiteral("The scanner offers no such pixel type.");
      return false;
    }
    // The mode goes before depth and resolution: in SANE, setting one option may change which
    // others are available. The first failure ends Apply, and options set until then keep their
    // new values.
    if (!Scanner.SetOption(QStringLiteral("mode"), Mode, Error))
      return false;
    if (Depth1 && !Scanner.SetOption(QStringLiteral("depth"), QStringLiteral("1"), Error))
      return false;
  }
  const bool Separate = Scanner.HasOption(QStringLiteral("x-resolution"));
  // A value of 0 or less, or an option the scanner lacks, counts as success and sets nothing. So a
  // scanner with a single "resolution" takes XResolution only.
  auto SetResolution = [&](const QString &Name, const TPxDoubleList &List) {
    return List.CurrentValue() <= 0 || !Scanner.HasOption(Name) ||
           Scanner.SetOption(Name, QString::number(List.CurrentValue()), Error);
  };
  if (!SetResolution(Separate ? QStringLiteral("x-resolution") : QStringLiteral("resolution"), XResolution) ||
      !SetResolution(QStringLiteral("y-resolution"), YResolution))
    return false;
  // These come last, so an entry named like an option set above overrides it.
  for (auto I = Options.cbegin(); I != Options.cend(); ++I)
    if (!Scanner.SetOption(I.key(), I.value(), Error))
      return false;
  return true;
}
