#pragma once
// TImgMView: the multi-image strip. A scroll area of entries (picture, file name, page count,
// progress) laid out in GridWidth columns (0: one scrolling row). Pictures live in a
// disk-cached image list "ILIST" (reduced to the thumbnail size when StoreType is
// ityThumbnail); drawn thumbnails are cached in a second list "ICACHE", so only a few pictures
// are in memory at once. A picture that cannot be stored marks its entry failed (drawn with a
// cross) instead of raising. User-interface thread only.

#include <functional>
#include <memory>
#include <vector>

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>

#include "imagecore/IOAttachedMView.h"

class QKeyEvent;
class TImgMIO;
class TPxBitmap;
class TPxVirtualImageList;
struct TPxVirtualImage;

enum TImgMViewStoreType { ityRealImage, ityThumbnail };

class TImgMView : public QAbstractScrollArea, public TIOAttachedMView {
  Q_OBJECT

public:
  explicit TImgMView(QWidget *Parent = nullptr);
  ~TImgMView() override;

  // Layout and look.
  int ThumbWidth = 120, ThumbHeight = 120;
  int HorizBorder = 5, VertBorder = 3;
  int UpperGap = 5, BottomGap = 30; // above and below each thumbnail (the name goes below)
  int SelectionWidth = 6;
  QColor Background = Qt::white;
  QColor ThumbnailsBackground = QColor(226, 226, 226);
  QColor ThumbnailsBorderColor = QColor(226, 226, 226);
  QColor SelectionColor;
  TImgMViewStoreType StoreType = ityThumbnail;
  // The strip draws each file name (and page count) under its thumbnail; off when OnImageDraw
  // draws its own caption.
  bool ShowFileNames = true;
  // Pixels scrolled per wheel step; 0 is half a cell.
  int WheelStep = 0;
  int GridWidth() const { return FGridWidth; }
  void SetGridWidth(int Columns);
  // Applies changed layout fields.
  void LayoutChanged();

  // Entries.
  int ImageCount() override { return static_cast<int>(FEntries.size()); }
  int InsertImage(int Index) override;
  int AppendImage() { return InsertImage(ImageCount()); }
  void DeleteImage(int Index);
  void MoveImage(int Index, int NewIndex);
  void SwapImages(int Index1, int Index2);
  void Clear();
  void SetImage(int Index, TPxBitmap *Bitmap) override;
  std::unique_ptr<TPxBitmap> ImageCopy(int Index) override;
  void SetImageFileName(int Index, const QString &Name);
  QString ImageFileName(int Index) const;
  void SetImagePageCount(int Index, int Count);
  int ImagePageCount(int Index) const;
  void SetImageProgress(int Index, int Percent) override;
  int ImageProgress(int Index) const;
  bool ImageFailed(int Index) const;
  // Marks an entry whose file could not be read: it drops its picture and shows the list's
  // unreadable-file picture.
  void SetImageFailed(int Index);
  int SelectedImage() override { return FSelected; }
  void SetSelectedImage(int Index) override;
  // The multi-image I/O component the view owns.
  TImgMIO *MIO() const { return FMIO; }
  // The cell of an entry in viewport coordinates.
  QRect CellRect(int Index) const;
  int ImageAt(const QPoint &ViewportPos) const;
  // Pictures of the image list in memory now (at most ten).
  int MappedImages() const;

  // TIOAttachedMView.
  QObject *MViewObject() override { return this; }
  void UpdateView() override { viewport()->update(); }
  int RegisterMViewChange(TMViewChange Callback) override;
  void RemoveMViewChange(int Handle) override;

  std::function<void(TImgMView *Sender, int Index)> OnImageSelect;
  // After the thumbnail, frame and name of a cell are drawn.
  std::function<void(TImgMView *Sender, int Index, QPainter &Painter, const QRect &Cell)> OnImageDraw;
  std::function<void(TImgMView *Sender, int Index)> OnImageDblClick;
  // A key pressed on the strip; true when handled (the strip then ignores it).
  std::function<bool(TImgMView *Sender, QKeyEvent *Event)> OnKeyDown;
  // After any change of the entries.
  std::function<void(TImgMView *Sender)> OnViewChange;

protected:
  void paintEvent(QPaintEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;
  void mousePressEvent(QMouseEvent *Event) override;
  void mouseDoubleClickEvent(QMouseEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void wheelEvent(QWheelEvent *Event) override;

private:
  struct TEntry {
    TPxVirtualImage *Image = nullptr;
    TPxVirtualImage *Cache = nullptr;
    QString FileName;
    int PageCount = 1;
    int Progress = 0;
    bool Failed = false;
  };

  int CellWidth() const { return ThumbWidth + 2 * HorizBorder; }
  int CellHeight() const { return ThumbHeight + 2 * VertBorder + UpperGap + BottomGap; }
  int Columns() const;
  int ImageCountConst() const;
  void UpdateScrollBars();
  void DropCache(TEntry &E);
  void DropPicture(TEntry &E);
  // The entry's drawn thumbnail, made and cached on first use.
  QImage Thumbnail(TEntry &E);
  void DrawCell(QPainter &P, int Index, const QRect &Cell);
  void Notify(int Kind, int Index, int Index2);

  std::vector<TEntry> FEntries;
  std::unique_ptr<TPxVirtualImageList> FList;
  std::unique_ptr<TPxVirtualImageList> FCache;
  int FGridWidth = 0;
  int FSelected = -1;
  TImgMIO *FMIO = nullptr;
  std::vector<std::pair<int, TMViewChange>> FCallbacks;
  int FNextHandle = 1;
};
