#pragma once
// TThumbnailDelegate: paints the thumbnail view's cells from their TMyMCThumbnail records:
// frame by state, the picture centred in its box, tag box, page badge, information label and
// the caption cut to the cell. Also the per-size cell metrics. GUI thread.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QStyledItemDelegate>

#include "controls/ThumbPictures.h"

class QFontMetrics;
class TMyMCThumbnail;
class TPxBitmap;

// What the painter reads of the settings and the frame.
struct TThumbCellSettings {
  int ThumbnailWidth = 120;
  int ThumbnailHeight = 90;
  int ThumbnailBorder = 2; // 0 none, 1 rectangle, 2 rounded
  QColor BorderColor{0xA0, 0xA0, 0xA0};
  QColor SelectedBorderColor{0x31, 0x6A, 0xC5};
  QColor DragIndicatorColor{0xEC, 0x4C, 0x13};
  QColor SizeLabelColor{0x50, 0x50, 0x50};
  QColor TagColor{0xFF, 0x00, 0x80};
  QColor ListColor{0xF4, 0xF3, 0xEA};
  QColor TextColor{Qt::black};
  bool EnableImageTagging = false;
  bool HideFileNames = false;
  int DropIndex = -1; // the row under a drag, -1 none
  bool DropBefore = false;
  bool Editing = false; // a caption is being edited in place
  // The full-screen strip's cells: the picture box inset like its top, the captions cut to the
  // cell less 5 from the item's name (StripCaption), cells from 20 pixels wide.
  bool StripCells = false;
};

// The cell geometry of one thumbnail size; Known is false for widths outside the table.
struct TThumbCellMetrics {
  bool Known = false;
  QSize Spacing;   // icon spacing (the grid), vertical already less 12 without captions
  QSize ImageList; // the icon box
  int FullScreenAdd = 0;
  QSize Sample;          // folder-thumbnail sample size
  QPoint SamplePos[4];   // the four samples' top-left corners
  int ThumbYOffset = 0;  // added to the picture's y
};
TThumbCellMetrics ThumbCellMetrics(int ThumbnailWidth, bool ShowFileName);
// Thumbnail size of an index: 0 60x45, 1 80x60, 2 120x90, 3 160x120, 4 200x150; others as 2.
QSize ThumbnailSizeOfIndex(int Index);

// Caption cut to Width: whole when its width is at most Width - 1, else the longest prefix p
// (grown one character at a time) with p + next character + "..." within Width - 1, then
// p + "..." (empty when p is empty).
QString CutCaption(const QString &Caption, const QFontMetrics &Metrics, int Width);

// The picture of a thumbnail as a QImage; moves a bitmap stored elsewhere into its platform
// bitmap once, so later paints draw without a conversion.
const QImage &ThumbnailImage(TPxBitmap &Thumbnail);

class TThumbnailDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  explicit TThumbnailDelegate(QObject *Parent = nullptr);

  const TThumbCellSettings &Settings() const { return FSettings; }
  void SetSettings(const TThumbCellSettings &Settings);
  // The cell (grid) size of the current settings.
  QSize CellSize() const;
  // The icon box of the cell whose rectangle is Cell: its top-left corner, the grid's width and
  // the picture box's height plus 4.
  QRect IconRect(const QRect &Cell) const;
  // Whether the view asks for tips (the frame's floating-hint setting).
  bool ShowTips = true;

  void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
  QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
  bool helpEvent(QHelpEvent *Event, QAbstractItemView *View, const QStyleOptionViewItem &Option,
                 const QModelIndex &Index) override;

  // Paints one cell whose top-left corner is Cell's; the caption in ListFont. The picture comes
  // from Pictures (the list's; none: the delegate's own).
  void DrawThumbnailItem(QPainter &P, const QRect &Cell, TMyMCThumbnail &R, int Row, bool Focused,
                         bool Selected, const QFont &ListFont, TThumbPictures *Pictures = nullptr) const;
  // Draws the "N P" badge into the label bitmap; its text width (0 without pages).
  int DrawPageCountBadge(const TMyMCThumbnail &R) const;
  // Draws the dimensions and type, or the folder name, into the label bitmap.
  void DrawItemInfoLabel(const TMyMCThumbnail &R, bool DropHighlight) const;
  // The label bitmap (120 x 14; the label rows are the top 12).
  const QImage &LabelBitmap() const { return FLabel; }

private:
  QFont LabelFont(int PointSize, bool Bold = false) const;

  TThumbCellSettings FSettings;
  mutable QImage FLabel;
  mutable TThumbPictures FOwnPictures;
};
