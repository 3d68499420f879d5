#pragma once
// TCSOptions: every setting of the contact-sheet builder, a component stream of these 57
// properties in this order (the stored names keep their spelling). Stored as "TWCSOptions.db"
// in the settings folder and as ".cssf" files. No widgets; one thread at a time.

#include <memory>

#include <QString>

#include "platform/base/Colors.h"
#include "platform/base/Component.h"
#include "platform/base/FontStyles.h"

class TCSOptions : public TComponent {
  Q_OBJECT
  Q_PROPERTY(qint32 SheetWidth MEMBER SheetWidth)
  Q_PROPERTY(qint32 SheetHeight MEMBER SheetHeight)
  Q_PROPERTY(qint32 MarginL MEMBER MarginL)
  Q_PROPERTY(qint32 MarginR MEMBER MarginR)
  Q_PROPERTY(qint32 MarginT MEMBER MarginT)
  Q_PROPERTY(qint32 MarginB MEMBER MarginB)
  Q_PROPERTY(TColor SheetBackground MEMBER SheetBackground)
  Q_PROPERTY(qint32 DPI MEMBER DPI)
  Q_PROPERTY(bool SeparatePerFolder MEMBER SeparatePerFolder)
  Q_PROPERTY(qint32 ThumbCols MEMBER ThumbCols)
  Q_PROPERTY(qint32 ThumbRows MEMBER ThumbRows)
  Q_PROPERTY(qint32 ThumbSpacingH MEMBER ThumbSpacingH)
  Q_PROPERTY(qint32 ThumbSpacingV MEMBER ThumbSpacingV)
  Q_PROPERTY(qint32 ThumbBackground MEMBER ThumbBackground)
  Q_PROPERTY(qint32 BorderShape MEMBER BorderShape)
  Q_PROPERTY(qint32 BorderWidth MEMBER BorderWidth)
  Q_PROPERTY(qint32 BorderColor MEMBER BorderColor)
  Q_PROPERTY(bool ThumbShadow MEMBER ThumbShadow)
  Q_PROPERTY(qint32 ThumbLayout MEMBER ThumbLayout)
  Q_PROPERTY(qint32 CaptionHeight MEMBER CaptionHeight)
  Q_PROPERTY(qint32 CaptionWidth MEMBER CaptionWidth)
  Q_PROPERTY(bool RowMajorOrder MEMBER RowMajorOrder)
  Q_PROPERTY(qint32 AutoRotate MEMBER AutoRotate)
  Q_PROPERTY(QString HeaderLeft MEMBER HeaderLeft)
  Q_PROPERTY(QString HeaderCenter MEMBER HeaderCenter)
  Q_PROPERTY(QString HeaderRight MEMBER HeaderRight)
  Q_PROPERTY(QString HeaderFontName MEMBER HeaderFontName)
  Q_PROPERTY(TFontStyles HearderFontStyle MEMBER HearderFontStyle)
  Q_PROPERTY(qint32 HeaderFontSize MEMBER HeaderFontSize)
  Q_PROPERTY(TColor HeaderFontColor MEMBER HeaderFontColor)
  Q_PROPERTY(qint32 SpaceBelowHeader MEMBER SpaceBelowHeader)
  Q_PROPERTY(QString CaptionText MEMBER CaptionText)
  Q_PROPERTY(QString CaptionFontName MEMBER CaptionFontName)
  Q_PROPERTY(TFontStyles CaptionFontStyle MEMBER CaptionFontStyle)
  Q_PROPERTY(qint32 CaptionFontSize MEMBER CaptionFontSize)
  Q_PROPERTY(TColor CaptionFontColor MEMBER CaptionFontColor)
  Q_PROPERTY(bool CaptionCenter MEMBER CaptionCenter)
  Q_PROPERTY(QString FooterLeft MEMBER FooterLeft)
  Q_PROPERTY(QString FooterCenter MEMBER FooterCenter)
  Q_PROPERTY(QString FooterRight MEMBER FooterRight)
  Q_PROPERTY(QString FooterFontName MEMBER FooterFontName)
  Q_PROPERTY(TFontStyles FooterFontStyle MEMBER FooterFontStyle)
  Q_PROPERTY(qint32 FooterFontSize MEMBER FooterFontSize)
  Q_PROPERTY(TColor FooterFontColor MEMBER FooterFontColor)
  Q_PROPERTY(qint32 SapceAboveFooter MEMBER SapceAboveFooter)
  Q_PROPERTY(bool OutputCreate MEMBER OutputCreate)
  Q_PROPERTY(qint32 OutputFormat MEMBER OutputFormat)
  Q_PROPERTY(qint32 JpegQuality MEMBER JpegQuality)
  Q_PROPERTY(QString OutputFolder MEMBER OutputFolder)
  Q_PROPERTY(bool OutputInSameFolder MEMBER OutputInSameFolder)
  Q_PROPERTY(QString Filename MEMBER Filename)
  Q_PROPERTY(bool OpenWhenDone MEMBER OpenWhenDone)
  Q_PROPERTY(bool UnitIsInch MEMBER UnitIsInch)
  Q_PROPERTY(bool FitToWindow MEMBER FitToWindow)
  Q_PROPERTY(bool LoadThumbnails MEMBER LoadThumbnails)
  Q_PROPERTY(bool PrintAll MEMBER PrintAll)
  Q_PROPERTY(bool FitToPrintPage MEMBER FitToPrintPage)

public:
  explicit TCSOptions(QObject *AOwner = nullptr);

  // Registers the class for streaming (repeating is harmless).
  static void Register();
  // A fresh object with the default texts: header centre "($3)", caption "($C2)" and
  // FooterRight (the window's page text, "Page: ($1) / ($2)" in English).
  static std::unique_ptr<TCSOptions> CreateDefault(const QString &FooterRight);
  // The range check: a value outside its range takes its replacement value.
  void Validate();
  // Every property copied from Source.
  void AssignFrom(const TCSOptions &Source);

  qint32 SheetWidth = 1275;
  qint32 SheetHeight = 1650;
  qint32 MarginL = 30;
  qint32 MarginR = 30;
  qint32 MarginT = 30;
  qint32 MarginB = 30;
  TColor SheetBackground = clWhite;
  qint32 DPI = 150;
  bool SeparatePerFolder = false;
  qint32 ThumbCols = 6;
  qint32 ThumbRows = 8;
  qint32 ThumbSpacingH = 30;
  qint32 ThumbSpacingV = 10;
  qint32 ThumbBackground = qint32(clWhite);
  qint32 BorderShape = 1;
  qint32 BorderWidth = 1;
  qint32 BorderColor = qint32(RGB(128, 128, 128));
  bool ThumbShadow = true;
  qint32 ThumbLayout = 1;
  qint32 CaptionHeight = 45;
  qint32 CaptionWidth = 120;
  bool RowMajorOrder = true;
  qint32 AutoRotate = 1;
  QString HeaderLeft;
  QString HeaderCenter;
  QString HeaderRight;
  QString HeaderFontName = QStringLiteral("Arial");
  TFontStyles HearderFontStyle = TFontStyles(fsBold);
  qint32 HeaderFontSize = 28;
  TColor HeaderFontColor = 0;
  qint32 SpaceBelowHeader = 10;
  QString CaptionText;
  QString CaptionFontName = QStringLiteral("Arial");
  TFontStyles CaptionFontStyle;
  qint32 CaptionFontSize = 12;
  TColor CaptionFontColor = 0;
  bool CaptionCenter = true;
  QString FooterLeft;
  QString FooterCenter;
  QString FooterRight;
  QString FooterFontName = QStringLiteral("Arial");
  TFontStyles FooterFontStyle = TFontStyles(fsItalic);
  qint32 FooterFontSize = 12;
  TColor FooterFontColor = 0;
  qint32 SapceAboveFooter = 5;
  bool OutputCreate = true;
  qint32 OutputFormat = 0;
  qint32 JpegQuality = 90;
  QString OutputFolder;
  bool OutputInSameFolder = false;
  QString Filename = QStringLiteral("ContactSheet_###");
  bool OpenWhenDone = true;
  bool UnitIsInch = true;
  bool FitToWindow = false;
  bool LoadThumbnails = true;
  bool PrintAll = true;
  bool FitToPrintPage = true;
};

// The default options file's name.
inline constexpr const char *CSOptionsFileName = "TWCSOptions.db";

// The default options file to read: the settings folder's when it exists, else the program
// folder's. Folders end in "/".
QString CSOptionsReadPath(const QString &ConfigFolder, const QString &ExeFolder);
// The object of a component-stream file, or nullptr when the file is missing, unreadable,
// truncated or holds another class. Never raises.
std::unique_ptr<TCSOptions> ReadCSOptionsFile(const QString &FileName);
// Writes the object atomically; false on any error (the old file then stays whole).
bool WriteCSOptionsFile(const QString &FileName, const TCSOptions &Options);
