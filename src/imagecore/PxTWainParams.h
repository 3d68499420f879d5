#pragma once
// TPxTWainParams: what an acquisition asks of the scanner (SANE) and what it last answered.
// Owned by the I/O component that acquires. The lists are filled from the open scanner by
// ReadCapabilities (Acquire does so when they are empty); an acquisition then sets the scanner
// to their CurrentValue. Not thread-safe: one acquisition at a time.

#include <cstdint>

#include <QMap>
#include <QString>
#include <QStringList>

#include "imagecore/PxList.h"

class TSaneScanner;

// Pixel types of PixelType.
enum : int32_t { pxtLineart = 0, pxtGray = 1, pxtColor = 2 };

class TPxTWainParams {
public:
  // The scanners found (device names, and "vendor model" texts) and the one used (outside the
  // list: the first).
  QStringList SourceList;
  QStringList SourceDescriptions;
  int SelectedSource = -1;
  // The device name of the scanner the capabilities were read from (kept with the settings).
  QString ProductName;
  // Offered pixel types (from the scanner's "mode", Lineart also through a depth of 1) and the
  // chosen one.
  TPxIntegerList PixelType;
  // Offered resolutions in DPI: the word list, or the range (RangeMin..RangeMax by RangeStep)
  // with the usual values inside it as items; CurrentValue is the chosen one.
  TPxDoubleList XResolution, YResolution;
  // Further scanner options by SANE name, set after the ones above ("yes"/"no", numbers, texts).
  QMap<QString, QString> Options;
  // The last acquisition's status (0 fine) and its text; cleared before each acquisition.
  int LastStatus = 0;
  QString LastStatusText;

  // Fills SourceList from the scanners SANE finds (slow: not on the GUI thread). False with
  // LastStatusText when there is none.
  bool FillSourceList();
  // The device the acquisition uses, or empty.
  QString SelectedDevice() const;
  // Reads PixelType, XResolution and YResolution from the open scanner; ProductName := Device.
  void ReadCapabilities(TSaneScanner &Scanner, const QString &Device);
  // Sets the scanner to the chosen values and Options; false with Error.
  bool Apply(TSaneScanner &Scanner, QString &Error) const;
};
