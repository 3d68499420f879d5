#pragma once
// The camera-RAW loads that need no frame: worker threads (thumbnails) and the batch call them
// on their own engines. They read through the RAW plug-in only once the frame registered it
// (RawPluginReady); before that they leave a 1 x 1 image and report false.

#include <atomic>

#include <QString>
#include <QStringList>

class TImgIO;
class TIOParamsVals;

// Set by TMainFrame::RegisterRawPlugin on the GUI thread; read anywhere.
extern std::atomic<bool> RawPluginReady;

// The RAW settings as the plug-in's parameters take them.
struct TRawOptions {
  double Gamma = 0.6, Bright = 1, Red = 1, Blue = 1;
  bool Quick = true, AutoWhite = false, CameraWhite = false;
  // S: the program settings (a template, so this unit stays below them).
  template <class TSettings> static TRawOptions FromSettings(const TSettings &S) {
    TRawOptions O;
    O.Gamma = S.RawGamma / 1000.0;
    O.Bright = S.RawBrightness / 1000.0;
    O.Red = S.RawRed / 1000.0;
    O.Blue = S.RawBlue / 1000.0;
    O.Quick = S.RawQuick;
    O.AutoWhite = S.RawAutoWhite;
    O.CameraWhite = S.RawCameraWhite;
    return O;
  }
};

// Gamma, brightness, red and blue scales and both white balances into P.
void ApplyRawOptions(TIOParamsVals &P, const TRawOptions &O);
// A RAW file into IO's bitmap for thumbnails, fitted loads and batch: the embedded preview when
// there is one, else the image developed at half size (".CR2": its TIFF image); turned upright
// by the EXIF orientation 6 or 8. Width and Height: the image's size. False without the plug-in.
bool LoadRawIntoIO(const QString &FileName, TImgIO *IO, const TRawOptions &O, int &Width, int &Height);
// The EXIF group of Source into Target.
void CopyExifGroup(const TIOParamsVals &Source, TIOParamsVals &Target);
// The RAW file's EXIF values missing in Raw taken from Developed (dates when Raw's date taken
// has no ":"), then Raw's EXIF group into Target; only Raw with EXIF: all of Raw's parameters.
// A "DCRAW" software text (any case) in Target is emptied.
void MergeDevelopedExif(TIOParamsVals &Raw, const TIOParamsVals &Developed, TIOParamsVals &Target);
// The RAW developer's run: the tool (twplugin03), whether it may run, its time limit, the
// folder for the private temporary folder, and the RAW settings its command line takes.
struct TRawDeveloper {
  QString Tool;
  bool Allowed = false;
  int TimeoutMs = 120000;
  QString TempFolder;
  TRawOptions Options;
};
// The developer's arguments for a copy at RawCopy ("." decimals whatever the locale).
QStringList RawDeveloperArguments(const TRawOptions &O, bool HalfSize, const QString &RawCopy);
// The loaders by RAW view size (0 preview or plug-in read, 1 and 2 the developer at half and full
// size) on an engine; an empty bitmap when nothing could be read.
void DevelopRawIntoIO(TImgIO *IO, const QString &FileName, bool HalfSize, const TRawDeveloper &D);
void LoadRawFileIntoIO(TImgIO *IO, const QString &FileName, int ViewSize, const TRawDeveloper &D);
void LoadCr2FileIntoIO(TImgIO *IO, const QString &FileName, int ViewSize, const TRawDeveloper &D);
void LoadCrwFileIntoIO(TImgIO *IO, const QString &FileName, int ViewSize, const TRawDeveloper &D);
// The upper-case extension with its dot.
QString RawUpperExtension(const QString &FileName);
