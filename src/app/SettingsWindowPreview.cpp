// The Thumbnail page's live cell preview, the four colour schemes and each page's Reset.

#include "SettingsWindow.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "app/MainWin.h"
#include "platform/base/AppPaths.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow_p.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "viewer/Viewer.h"
#include "controls/MyMCThumbnail.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Bitmap.h"
#include "platform/Graphics.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"

namespace {

struct TCellMetrics {
  int CellWidth, CellHeight, ThumbWidth, ThumbHeight, PictureTop;
};

// The index comes straight from the size list. Rows 0 to 3 are taken as they are, and any other
// value, including the -1 of a list with no selection, gets the largest row. So index 2 gives a
// 138x124 cell with a 120x90 picture, and index 4 gives 218x184 with 200x150.
TCellMetrics CellMetrics(int SizeIndex) {
  static const TCellMetrics Table[] = {
      {78, 64, 60, 45, 5}, {98, 91, 80, 60, 6}, {138, 124, 120, 90, 8}, {178, 154, 160, 120, 8}, {218, 184, 200, 150, 8}};
  return Table[SizeIndex >= 0 && SizeIndex <= 3 ? SizeIndex : 4];
}

// A small landscape drawn in code, for a browser without its sample picture.
QImage DrawnSample() {
  // The drawing is 4:3, as is each thumbnail size in the table (60x45 up to 200x150), so the
  // resample in ThumbnailBoxPaint does not distort it.
  QImage Image(160, 120, QImage::Format_RGB32);
  QPainter P(&Image);
  QLinearGradient Sky(0, 0, 0, 80);
  Sky.setColorAt(0, QColor(70, 130, 200));
  Sky.setColorAt(1, QColor(190, 220, 245));
  P.fillRect(Image.rect(), Sky);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(250, 220, 90));
  P.drawEllipse(QPointF(120, 28), 12, 12);
  QPainterPath Hills;
  Hills.moveTo(0, 85);
  Hills.cubicTo(40, 60, 80, 95, 160, 70);
  Hills.lineTo(160, 120);
  Hills.lineTo(0, 120);
  Hills.closeSubpath();
  P.setBrush(QColor(70, 140, 70));
  P.drawPath(Hills);
  return Image;
}

// The order of Panels must match the order of the colours in C. A negative entry leaves its panel
// as the user set it, while 0, which is black, is applied.
void SetScheme(TSettingsWindow &W, const TColor (&C)[9], bool Hot) {
  TColorPanel *const Panels[] = {W.BrowserBKColor,    W.BrowserTextColor,  W.BorderColor,
                                 W.SelectedBorderColor, W.SizeLabelColor,  W.DragIndicatorColor,
                                 W.TagColor,          W.FolderTreeBKColor, W.FolderTreeTextColor};
  for (int I = 0; I < 9; ++I)
    if (C[I] >= 0)
      Panels[I]->SetColor(C[I]);
  W.HotTrack->setChecked(Hot);
}

} // namespace

// Marks the layout as changed and asks for a repaint. The box may not exist yet, so the flag is
// set either way and only the repaint depends on the box.
void TSettingsWindow::PreviewChanged() {
  FLayoutChanged = true;
  if (ThumbnailBox)
    ThumbnailBox->update();
}

// Runs the same painting code into an image of the box's size, so the result matches the screen.
// ThumbnailBox must exist. Before the window counts as shown, the painter returns at once and the
// image stays black.
QImage TSettingsWindow::PreviewImage() {
  QImage Image(ThumbnailBox->size(), QImage::Format_RGB32);
  Image.fill(Qt::black);
  QPainter P(&Image);
  ThumbnailBoxPaint(P);
  return Image;
}

// Draws the sample cell from the current state of the page's controls, not from saved settings, so
// each change shows at the next repaint. The numbered steps run from back to front: background,
// frame, picture, tag box, size label, file name.
void TSettingsWindow::ThumbnailBoxPaint(QPainter &P) {
  if (!FShown)
    return;
  // An exception must not leave a paint handler, so a failed step ends the drawing and keeps what
  // was painted before it.
  try {
    const TCellMetrics M = CellMetrics(ThumbnailSizeListBox->currentIndex());
    // 1. The sample picture at the thumbnail size, made again only when the size changes.
    if (FSampleThumbWidth != M.ThumbWidth || FSampleThumb.isNull()) {
      // The application's sample picture is used when the window has a frame and that picture is
      // loaded. Otherwise the drawn landscape stands in.
      QImage Source = Frame() && !Frame()->Rooms().App().GetSampleJPEGImage1().isNull() ? Frame()->Rooms().App().GetSampleJPEGImage1() : DrawnSample();
      TBitmap Platform;
      Platform.SetImage(Source.convertToFormat(QImage::Format_BGR888));
      TPxBitmap Picture;
      Picture.Assign(&Platform);
      TImgProc Proc;
      Proc.SetAttachedBitmap(&Picture);
      Proc.Resample(M.ThumbWidth, M.ThumbHeight, rfLinear);
      TBitmap Out;
      Picture.CopyToTBitmap(&Out);
      FSampleThumb = Out.Image().convertToFormat(QImage::Format_RGB32);
      // The width is enough to identify the size, because each table row has a different one. It
      // is stored last, so a resample that throws is tried again at the next paint.
      FSampleThumbWidth = M.ThumbWidth;
    }
    // 2.
    const QSize Box = ThumbnailBox->size();
    // Centres the cell in the box. In a 230x200 box the 138x124 cell starts at (46, 38), and the
    // largest cell, 218x184, at (6, 8). HitTagBox repeats this sum and must change with it.
    const int Left = (Box.width() - M.CellWidth) / 2, Top = (Box.height() - M.CellHeight) / 2;
    const QRect Cell(Left, Top, M.CellWidth, M.CellHeight);
    const QRect Inset = Cell.adjusted(4, 4, -4, -4);
    const QColor Back = ToQColor(BrowserBKColor->Color());
    // The whole box has to be filled, because the preview widget is marked opaque and Qt does not
    // clear it before painting.
    P.fillRect(QRect(QPoint(0, 0), Box), Back);
    // 3.
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setBrush(Back);
    const int Shape = ThumbNailBorder->currentIndex();
    // Selection replaces the normal border: its 5 pixel frame is drawn for every border choice,
    // square for 1 and rounded for the rest. An unselected cell gets a frame only for choices 1
    // and 2.
    if (FPreviewSelected) {
      P.setPen(QPen(ToQColor(SelectedBorderColor->Color()), 5));
      if (Shape == 1)
        P.drawRect(Inset);
      else
        P.drawRoundedRect(Inset, 3, 3);
    } else if (Shape == 1 || Shape == 2) {
      // With a 1 pixel pen Qt's outline reaches one pixel past the rectangle's width and height,
      // so the rectangles below are made one smaller to stay inside Inset.
      P.setPen(QPen(ToQColor(BorderColor->Color()), 1));
      if (Shape == 1)
        P.drawRect(Inset.adjusted(0, 0, -1, -1));
      else
        P.drawRoundedRect(Inset.adjusted(0, 0, -1, -1), 8, 8);
    }
    // 4.
    P.drawImage(Left + 5 + (M.ThumbWidth - FSampleThumb.width()) / 2,
                Top + (M.ThumbHeight - FSampleThumb.height()) / 2 + M.PictureTop, FSampleThumb);
    // 5.
    const bool Tagging = ChkEnableImageTagging->isChecked();
    // This is one row past the cell, unlike QRect::bottom(), which gives the last row inside it.
    const int Bottom = Cell.top() + Cell.height();
    if (Tagging && !FSample->IsFolder && M.ThumbWidth >= 80) {
      // The two corner points are both included, which makes the box 12x12 pixels. The fill for a
      // tagged picture is moved in by 2 on each side, giving 8x8 with a 1 pixel gap inside the
      // outline.
      const QRect Tag(QPoint(Left + 5, Bottom - 16), QPoint(Left + 16, Bottom - 5));
      P.setBrush(Qt::NoBrush);
      P.setPen(QPen(ToQColor(BorderColor->Color()), 1));
      P.drawRect(Tag.adjusted(0, 0, -1, -1));
      if (FSample->IsTagged)
        P.fillRect(Tag.adjusted(2, 2, -2, -2), ToQColor(TagColor->Color()));
    }
    // 6.
    if (M.ThumbWidth >= 80) {
      const int RowTop = Top + M.ThumbHeight + 9;
      // The label is redrawn at each paint, since its colours and the tagging option may have
      // changed. The code below copies only part of it to the cell.
      DrawSizeLabel(*FSample);
      if (M.ThumbWidth == 80) {
        QFont Font(QStringLiteral("Verdana"));
        Font.setPointSize(7);
        // The smallest labelled cell has room for the dimensions only, so the label is cropped to
        // their measured width, which leaves out the file type at its right end. The 5 extra
        // pixels cover the 2 pixel indent of the text and a little space after it. With tagging
        // on, the label moves 7 pixels right to make room for the tag box.
        const int Width = QFontMetrics(Font).horizontalAdvance(QStringLiteral("%1x%2").arg(FSample->ImageWidth)
                                                                    .arg(FSample->ImageHeight)) + 5;
        P.drawImage(QPoint(Left + (85 - Width) / 2 + (Tagging ? 7 : 0), RowTop - 2), FSizeLabel,
                    QRect(0, 0, Width, 12));
      } else {
        const int X = M.ThumbWidth == 120 ? (Tagging ? 18 : 5) : M.ThumbWidth == 160 ? (Tagging ? 33 : 25)
                                                                                   : (Tagging ? 50 : 45);
        // The 105 pixel crop used with tagging must agree with the right edge DrawSizeLabel gives
        // the file type, or the type would be cut off.
        P.drawImage(QPoint(Left + X, RowTop), FSizeLabel, QRect(0, 0, Tagging ? 105 : 120, 12));
      }
    }
    // 7.
    if (ChkShowThumbFilename->isChecked()) {
      QFont Font(QStringLiteral("Verdana"));
      Font.setPointSize(8);
      P.setFont(Font);
      P.setPen(ToQColor(BrowserTextColor->Color()));
      const QRect Text(Inset.left(), Inset.top() + Inset.height() + 2, Inset.width(), 25);
      // The clip is only for the file name, so the painter's state is saved here and restored
      // after the text.
      P.save();
      P.setClipRect(Text);
      const int W = P.fontMetrics().horizontalAdvance(FSample->FileName);
      // A short name is centred, while one too wide starts at the left edge and loses its end, not
      // its beginning. In a 130 pixel wide area a 90 pixel name starts 20 pixels in, and a 170
      // pixel name would start at -20 and is held at 0.
      const int X = std::max(Text.left(), Text.left() + (Text.width() - W) / 2);
      P.drawText(QRect(X, Text.top(), Text.right() - X + 1, Text.height()), Qt::AlignLeft | Qt::AlignTop,
                 FSample->FileName);
      P.restore();
    }
  } catch (...) {
  }
}

// Draws into the shared FSizeLabel image, wiping the previous label first. A picture gets its
// dimensions at the left and its type at the right, and a folder gets its centred name.
void TSettingsWindow::DrawSizeLabel(const TMyMCThumbnail &R) {
  FSizeLabel.fill(ToQColor(BrowserBKColor->Color()));
  QPainter P(&FSizeLabel);
  P.setPen(ToQColor(SizeLabelColor->Color()));
  QFont Font(QStringLiteral("Verdana"));
  if (!R.IsFolder) {
    Font.setPointSize(7);
    P.setFont(Font);
    if (R.ImageWidth <= 0 || R.ImageHeight <= 0) {
      P.drawText(QRect(0, 0, 115, 12), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("N/A"));
    } else {
      P.drawText(QRect(2, 0, 80, 12), Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("%1x%2").arg(R.ImageWidth).arg(R.ImageHeight));
      QString Type = QStringLiteral(" ");
      // ImageType is an index into the viewer's list of type names. Without a frame, or with an
      // index outside that list, the type stays blank.
      if (Frame() && R.ImageType >= 0 && R.ImageType < Frame()->Rooms().View().GetFileTypeNames().size())
        Type = Frame()->Rooms().View().GetFileTypeNames()[R.ImageType];
      const int End = ChkEnableImageTagging->isChecked() ? 105 : 115;
      P.drawText(QRect(0, 0, End, 12), Qt::AlignRight | Qt::AlignVCenter, Type);
    }
  } else {
    Font.setPointSize(8);
    P.setFont(Font);
    P.drawText(QRect(0, 0, 120, 12), Qt::AlignCenter, R.DisplayName.isEmpty() ? R.FileName : R.DisplayName);
  }
}

// Tells whether a point of the preview box counts as a click on the tag box. The area is larger
// than the drawn box: in a 230x200 preview with the 138x124 cell it covers x 50 to 70 and y 135 to
// 158, while the box itself is at x 51 to 62 and y 146 to 157.
bool TSettingsWindow::HitTagBox(int X, int Y) const {
  if (!ChkEnableImageTagging->isChecked())
    return false;
  const TCellMetrics M = CellMetrics(ThumbnailSizeListBox->currentIndex());
  const int E = (ThumbnailBox->width() - M.CellWidth) / 2, F = (ThumbnailBox->height() - M.CellHeight) / 2;
  const int B = F + M.CellHeight - 4;
  // EasyTag widens the area along the same rows to nearly the whole cell width, x 50 to 165 in
  // that example.
  if (EasyTag->isChecked() && X >= E + 4 && X <= E + M.CellWidth - 19 && Y >= F + M.CellHeight - 27 && Y <= B)
    return true;
  return X >= E + 4 && X <= E + 24 && Y >= B - 23 && Y <= B;
}

void TSettingsWindow::ThumbnailBoxMouseMove(int X, int Y, bool ButtonDown) {
  // The cursor is left alone during a drag and follows the tag area only while no button is held.
  if (ButtonDown)
    return;
  ThumbnailBox->setCursor(HitTagBox(X, Y) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// A click changes only the sample: its tag inside the tag area, its selection elsewhere. It
// therefore repaints directly and does not go through PreviewChanged, which would mark the layout
// as changed.
void TSettingsWindow::ThumbnailBoxMouseDown(int X, int Y) {
  if (HitTagBox(X, Y))
    FSample->IsTagged = !FSample->IsTagged;
  else
    FPreviewSelected = !FPreviewSelected;
  ThumbnailBox->update();
}

void TSettingsWindow::BrowserBKColorClick(TColorPanel *Panel) {
  if (!PickPanelColor(Panel))
    return;
  // A new browser background is copied to the folder tree. The reverse does not happen, so the
  // tree can still be given its own colour afterwards.
  if (Panel == BrowserBKColor)
    FolderTreeBKColor->SetColor(BrowserBKColor->Color());
  PreviewChanged();
}

void TSettingsWindow::LayoutColorSchemeChange() {
  const int Scheme = LayoutColorScheme->currentIndex();
  // Entry 0 is the resting position and selects no scheme. This check also ends the call if
  // setting the list back to 0 below triggers this handler again.
  if (Scheme <= 0)
    return;
  ThumbNailBorder->setCurrentIndex(2);
  ChkShowThumbFilename->setChecked(true);
  // Background, text, border, selected border, size label, drag indicator, tag, tree, tree text.
  static const TColor Schemes[4][9] = {
      {clWhite, clBlack, 0xC0C0C0, RGB(49, 106, 197), RGB(80, 80, 80), RGB(236, 76, 19), 0x8000FF, clWhite,
       clBlack},
      {RGB(244, 243, 234), clBlack, RGB(160, 160, 160), RGB(49, 106, 197), RGB(80, 80, 80), RGB(236, 76, 19),
       0x8000FF, RGB(244, 243, 234), clBlack},
      {RGB(85, 85, 85), RGB(230, 230, 230), RGB(192, 192, 192), RGB(238, 88, 38), RGB(220, 220, 220),
       RGB(0, 230, 0), 0x8000FF, RGB(85, 85, 85), RGB(230, 230, 230)},
      {RGB(53, 53, 53), RGB(220, 220, 220), RGB(192, 192, 192), RGB(238, 88, 38), RGB(210, 210, 210),
       RGB(0, 230, 0), 0x8000FF, RGB(53, 53, 53), RGB(220, 220, 220)}};
  // Entry 0 has no row, so scheme 1 uses row 0. Hot tracking goes on for the two light schemes and
  // off for the two dark ones.
  SetScheme(*this, Schemes[Scheme - 1], Scheme <= 2);
  PreviewChanged();
  // The list works as a command, not as a stored choice. Returning to 0 lets the same scheme be
  // picked again after single colours were edited.
  LayoutColorScheme->setCurrentIndex(0);
}

// Puts the controls of the page in view back to their defaults and leaves the other pages as they
// are. A page without a case here is not changed.
void TSettingsWindow::BntResetClick() {
  try {
    switch (Pages->currentIndex()) {
    case pgViewer:
      startFolderList->setCurrentIndex(1);
      NormalScreenBKColor->SetColor(Settings().SkinNo == 10 ? clBlack : TColor(0xC8C8C8));
      FullScreenBKColor->SetColor(clBlack);
      ChkDisplayFilename->setChecked(true);
      ChkFilenameBold->setChecked(false);
      FilenameFontColor->SetColor(RGB(0, 255, 0));
      ChkFilenameInFullTransparent->setChecked(false);
      FilenameBKColor->SetColor(clBlack);
      FilenamePos->setCurrentIndex(0);
      FilenameInFullOpacity->setValue(30);
      ChkRepeatMode->setChecked(false);
      ChkAutoOrientation->setChecked(true);
      ChkAutoLoadInCropBoard->setChecked(true);
      ChkAutoHideCursor->setChecked(true);
      ChkNoHourglassCursorInFullScreen->setChecked(false);
      OpenImagesIn->setCurrentIndex(1);
      ChkSmoothMode->setChecked(true);
      ZoomFilterList->setCurrentIndex(0);
      ChkOverwriteConfirm->setChecked(true);
      ChkConfirmOnESCExit->setChecked(true);
      ArrowKeysList->setCurrentIndex(0);
      MouseWheelList->setCurrentIndex(0);
      DragBehavior->setCurrentIndex(0);
      SingleFileDeletionList->setCurrentIndex(0);
      ChkLeftRight->setChecked(false);
      ChkClickForNext->setCurrentIndex(1);
      ChkShowWinTaskBar->setChecked(false);
      DefaultBrowserStyleList->setCurrentIndex(2);
      FoldersInBrowser->setCurrentIndex(0);
      DefaultUnit->setCurrentIndex(0);
      LaunchMode->setCurrentIndex(1);
      ChkShowHiddenFiles->setChecked(false);
      ChkResetImagePosition->setChecked(true);
      break;
    case pgThumbnail: {
      ThumbnailSizeListBox->setCurrentIndex(2);
      ThumbNailBorder->setCurrentIndex(2);
      ChkShowThumbFilename->setChecked(true);
      HotTrack->setChecked(true);
      // These are the colours of the second scheme, except for the -1 that makes SetScheme keep
      // the user's tag colour.
      const TColor Bright[9] = {RGB(244, 243, 234), clBlack, RGB(160, 160, 160), RGB(49, 106, 197), RGB(80, 80, 80),
                                RGB(236, 76, 19),   -1,      RGB(244, 243, 234), clBlack};
      SetScheme(*this, Bright, true);
      PreviewChanged();
      const QString Default = CacheFolder();
      // The database folder is not reset silently. The question appears only when the database is
      // in use and its folder differs from the default, and any answer but Yes keeps the path.
      if (ChkUseThumbnailDatabase->isChecked() && !IsSameFolder(DBPath->text().trimmed(), Default)) {
        const QString Text = FillMessageArgs(Msg(7), DBPath->text(), Default);
        if (TMessager().MessageDlg(Text, mtConfirmation, mbYesNo) == mrYes)
          DBPath->setText(Default);
      }
      break;
    }
    case pgMagnifier:
      MagnifierCombox->setCurrentIndex(2);
      MagnifierSizeCombox->setCurrentIndex(9);
      MagnifierShapeComboBox->setCurrentIndex(2);
      MagnifierBackground->SetColor(RGB(128, 128, 128));
      ChkMagnifierSmooth->setChecked(true);
      break;
    case pgJPEG:
      BrightSlide->setValue(90);
      ChkUseOriginalJPEGQuality->setChecked(true);
      JPEGSubSampling->setCurrentIndex(2);
      ChkJPEGHuffman->setChecked(true);
      break;
    case pgRAW:
      CanonViewSizeList->setCurrentIndex(0);
      ProcessRawList->setCurrentIndex(2);
      ChkRawHightQuality->setChecked(false);
      ChkRawAutoWhite->setChecked(false);
      ChkRawCameraWhite->setChecked(true);
      RawBrightness->setValue(1.0);
      break;
    case pgCMS: ChkUseCMS->setChecked(false); break;
    default: break;
    }
  } catch (...) {
  }
}
