#pragma once
// TInfoPanel: the viewer's information panel (file texts, EXIF grid, histogram page, JPEG
// comment), the floating image properties window that holds it outside full screen, what is
// drawn over the shown image (caption, page, video hint, tag box, reference lines), editing the
// JPEG comment and the map placemark of the EXIF position.
// Owns: the panel's widgets and their state, the properties window, the overlay caption.
// Calls: the viewer and the list through the hub (FrameRooms.h), the app services for the
// settings, messages and modal forms. Tells: the viewer sets the caption and marks the grid
// stale; the others read the panel's widgets and state through the readers below.
// GUI thread only.

#include <cstdint>
#include <memory>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/base/Colors.h"
#include "viewer/ViewerDocument.h"

class QAction;
class QComboBox;
class QLabel;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;
class TFrameRooms;
class THistogramBox;
class TImgProc;
class TIOParamsVals;
class TPxBitmap;

class TInfoPanel : public QObject {
public:
  explicit TInfoPanel(TFrameRooms &R);
  ~TInfoPanel() override;

  // ---- The panel (InfoPanel.cpp)
  // Builds the panel's widgets, pages and the scroll-bar menu item, and takes the view's
  // back-buffer drawing (called by the viewer's build).
  void BuildInfoPanel();
  // The full-screen thumbnail panel as the panel's placement sees it (hidden without the window).
  bool FullScreenThumbsShown() const;
  void UpdateFileInfoPanel();
  void UpdateEXIFTableTimerTimer(QObject *Sender);
  void ShowInfoPanelInFullScreen(bool Show);
  bool InfoPanelSlidIn() const;
  // Sets the full-screen window's "Image Properties" toggle without running its handler.
  void SetProWinToggle(bool On);
  // Toggles the information panel; Sender the histogram item (Histogram1Click) opens its page.
  void Properties1Click(QObject *Sender = nullptr);
  void Histogram1Click();
  void Histogram3Click();
  void EXIF_IPTC_PageChange(QObject *Sender);
  void DrawHistogram();
  void BntNumOfColorsClick();
  void GridClick();
  void Info_FileNameClick();
  void Info_FolderNameClick();
  void FileProperties1Click();
  void ScrollBarinFullScreenMenuClick();
  QString InfoPanelText(TViewerDocument::TInfoText Which) const;
  QString ExifGridValue(int Row) const;

  // ---- EXIF grid (InfoPanelExifGrid.cpp)
  void FillExifGrid();
  // The EXIF grid's labels, rows 0 to 14 (S38 to S51 and S53 of the second text collection).
  QStringList ExifLabels() const;
  QString GetExifSummaryText(TIOParamsVals &Params, bool OmitIdentity);
  // The grid is refilled when it next comes into sight.
  void MarkExifGridStale() { FExifGridStale = true; }
  bool ExifGridStale() const { return FExifGridStale; }
  // The EXIF position in decimal degrees, negative south and west.
  double GpsLatitude() const { return FGpsLatitude; }
  double GpsLongitude() const { return FGpsLongitude; }

  // ---- Overlays (InfoPanelOverlays.cpp)
  void ImgDrawBackBuffer(QObject *Sender);
  bool DrawFullScreenCaption(QPainter &P, int ViewW, int ViewH, int &Y);
  // The caption with the zoom appended; empty when there is neither a caption nor an image.
  QString OverlayCaptionText() const;
  // Fills the caption tile's colour and alpha where they differ from what it holds.
  void FillCaptionTile(TColor Color, int Opacity);
  // The caption the viewer made for the shown file (empty: none).
  const QString &OverlayCaption() const { return FOverlayCaption; }
  void SetOverlayCaption(const QString &Caption) { FOverlayCaption = Caption; }
  // The rotate dialog's reference lines, fractions of the image size.
  void SetGuideLines(double X, double Y) { FGuideX = X, FGuideY = Y; }
  double GuideX() const { return FGuideX; }
  double GuideY() const { return FGuideY; }
  // The caption's background tile (10 x 10 with alpha) and its refills of the colour and alpha.
  const QImage &CaptionBackground() const { return FCaptionBackground; }
  int CaptionTileFills() const { return FCaptionTileFills; }
  int CaptionTileAlphaFills() const { return FCaptionTileAlphaFills; }

  // ---- JPEG comment editing (InfoPanelComment.cpp)
  // Routes the memo's double-clicks and keys to the two handlers below (called by BuildInfoPanel).
  void BindCommentEditing();
  // Opens the comment editor modally on the shown file (when it exists).
  void Info_DescriptionDblClick();
  // The information panel's comment memo: T opens the editor; true when the key was taken.
  bool Info_DescriptionKeyDown(int Key, Qt::KeyboardModifiers Modifiers);
  void Comment1Click();
  // Writes NewText as the shown JPEG's comment; false when nothing was to be written or the write
  // failed (the text then goes to the clipboard and S22 is shown).
  bool SaveJpegComment(const QString &NewText);
  bool CommentEditorOpen() const { return FCommentEditorOpen; }

  // ---- Placemark (InfoPanelPlacemark.cpp)
  // The one-placemark KML text for an image at a position in decimal degrees (UTF-8, "\n" line
  // ends; names escaped, the image as a file:// URL).
  static QByteArray PlacemarkText(const QString &FileName, double Latitude, double Longitude);
  void BntGEClick();
  // Placemark files written this run (0600 files in the private runtime folder).
  const QStringList &TempKmlFiles() const { return FTempKmlFiles; }
  void DeleteTempKmlFiles();

  // ---- The panel's widgets (built by BuildInfoPanel)
  QWidget *ImageInfoPanel() const { return FImageInfoPanel; }
  QWidget *PropertiesWindow() const { return FPropertiesWindow.data(); }
  QLabel *Info_FileName() const { return FInfo_FileName; }
  QLabel *Info_FolderName() const { return FInfo_FolderName; }
  QLabel *Info_Type() const { return FInfo_Type; }
  QLabel *Info_Size() const { return FInfo_Size; }
  QLabel *Info_Attributes() const { return FInfo_Attributes; }
  QLabel *Info_PrintSize() const { return FInfo_PrintSize; }
  QLabel *LBL_OldColors() const { return FLBL_OldColors; }
  QPlainTextEdit *Info_Description() const { return FInfo_Description; }
  QTabWidget *EXIF_IPTC_Page() const { return FEXIF_IPTC_Page; }
  QTableWidget *Grid() const { return FGrid; }
  QWidget *GEPanel() const { return FGEPanel; }
  QPushButton *BntNumOfColors() const { return FBntNumOfColors; }
  THistogramBox *HistogramBox() const { return FHistogramBox; }
  QAction *ScrollBarinFullScreenMenu() const { return FScrollBarinFullScreenMenu; }

private:
  TFrameRooms &R;
  QWidget *FImageInfoPanel = nullptr, *FHistogramPage = nullptr;
  QWidget *FFileAndAttributesPanel = nullptr, *FEXIFExPanel = nullptr, *FGEPanel = nullptr;
  QLabel *FInfo_FileName = nullptr, *FInfo_FolderName = nullptr, *FInfo_Type = nullptr, *FInfo_Size = nullptr,
         *FInfo_DateTime = nullptr, *FInfo_Attributes = nullptr, *FInfo_PrintSize = nullptr,
         *FLBL_OldColors = nullptr;
  QComboBox *FHistChannel = nullptr;
  THistogramBox *FHistogramBox = nullptr;
  std::unique_ptr<TPxBitmap> FHistogramCopy; // the histogram's working copy and its engine
  std::unique_ptr<TImgProc> FHistogramProc;
  QPushButton *FBntSetDPI = nullptr, *FBntGE = nullptr, *FBntNumOfColors = nullptr;
  QTabWidget *FEXIF_IPTC_Page = nullptr;
  QTableWidget *FGrid = nullptr;
  QPlainTextEdit *FInfo_Description = nullptr;
  QAction *FScrollBarinFullScreenMenu = nullptr;
  QPointer<QWidget> FPropertiesWindow;
  bool FExifGridStale = false;
  bool FCommentEditorOpen = false;
  QString FOverlayCaption;
  double FGpsLatitude = 0, FGpsLongitude = 0;
  double FGuideX = 0, FGuideY = 0;
  QImage FCaptionBackground;
  int64_t FCaptionTileColor = -1, FCaptionTileOpacity = -1;
  int FCaptionTileFills = 0, FCaptionTileAlphaFills = 0;
  QStringList FTempKmlFiles;

};
