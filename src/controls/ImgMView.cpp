/*
 * Draws a scrolling strip or grid of thumbnails and keeps its entries, selection and scroll ranges
 * in step. SetImage stores a picture in FList; the first paint that needs it puts a reduced copy
 * in FCache, which later paints read back until DropCache discards it. Inserting, deleting, moving
 * and swapping entries end in Notify, which tells the registered callbacks, recomputes the scroll
 * bars and then calls OnViewChange. Entries hold bare pointers into the two lists, so DropPicture
 * has to run before an entry is erased.
 */
#include "controls/ImgMView.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QWheelEvent>

#include "formats/pxmio/pxmio.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxGeometry.h"
#include "imagecore/PxVirtualImageList.h"
#include "imagecore/Resample.h"
#include "controls/Placeholders.h"

namespace {

// A pxRGB24 bitmap (B, G, R rows) as a QImage.
QImage ToImage(TPxBitmap &B) {
  // Format_BGR888 has the same byte order as the source rows, so no channels are swapped. QImage
  // pads its lines to 4 bytes, hence the copy row by row: 5 pixels fill 15 bytes of a 16-byte
  // line.
  QImage I(B.GetWidth(), B.GetHeight(), QImage::Format_BGR888);
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    std::memcpy(I.scanLine(Y), B.GetScanline(Y), size_t(B.GetWidth()) * 3);
  return I;
}

// Source reduced to fit W x H (never enlarged), as pxRGB24.
std::unique_ptr<TPxBitmap> Reduced(TPxBitmap *Source, int W, int H) {
  auto R = std::make_unique<TPxBitmap>();
  int NW = Source->GetWidth(), NH = Source->GetHeight();
  // A 50 x 40 picture in a 120 x 120 box skips the fit and keeps its size.
  if (NW > W || NH > H)
    FitKeepingAspect(Source->GetWidth(), Source->GetHeight(), W, H, NW, NH);
  TPxBitmap Colour;
  TPxBitmap *From = Source;
  // The conversion works on a local copy, so the caller's bitmap keeps its format and alpha
  // channel.
  if (Source->GetPixelFormat() != pxRGB24) {
    Colour.Assign(Source);
    Colour.RemoveAlphaChannel();
    Colour.SetPixelFormat(pxRGB24);
    From = &Colour;
  }
  R->Allocate(NW, NH, pxRGB24);
  if (NW == From->GetWidth() && NH == From->GetHeight())
    R->Assign(From);
  else
    ResampleRGB24(From, R.get(), rfFastLinear);
  // An RGB24 source skips the conversion above and with it the alpha removal, so the result is
  // stripped here as well.
  R->RemoveAlphaChannel();
  return R;
}

} // namespace

TImgMView::TImgMView(QWidget *Parent)
    : QAbstractScrollArea(Parent), SelectionColor(QApplication::palette().color(QPalette::Highlight)),
      FList(std::make_unique<TPxVirtualImageList>(QStringLiteral("ILIST"))),
      FCache(std::make_unique<TPxVirtualImageList>(QStringLiteral("ICACHE"))) {
  setFocusPolicy(Qt::StrongFocus);
  setObjectName(QStringLiteral("ImgMView"));
  FMIO = new TImgMIO(this);
  FMIO->SetAttachedMView(this);
  // Without entries both ranges come out as 0 to 0.
  UpdateScrollBars();
}

TImgMView::~TImgMView() {
  // Iterates over a copy, as a listener may call RemoveMViewChange from inside its callback and
  // change FCallbacks. Kind 0 with both indexes -1 is sent only from here and tells listeners to
  // let go of the view.
  const auto Callbacks = FCallbacks;
  for (const auto &C : Callbacks)
    C.second(0, -1, -1);
  FCallbacks.clear();
}

void TImgMView::SetGridWidth(int Columns) {
  FGridWidth = std::max(0, Columns);
  LayoutChanged();
}

// The cached drawings were made for the old thumbnail size and are dropped to be drawn again. The
// stored pictures stay as they are: after ThumbWidth and ThumbHeight go from 120 to 200, a picture
// stored as a thumbnail keeps its smaller size until SetImage is called again.
void TImgMView::LayoutChanged() {
  for (TEntry &E : FEntries)
    DropCache(E);
  UpdateScrollBars();
  viewport()->update();
}

int TImgMView::Columns() const {
  // In the single row every entry has its own column; the minimum of 1 keeps the divisions in
  // CellRect and UpdateScrollBars valid for an empty strip.
  return FGridWidth > 0 ? FGridWidth : std::max(1, ImageCountConst());
}

int TImgMView::ImageCountConst() const {
  return static_cast<int>(FEntries.size());
}

QRect TImgMView::CellRect(int Index) const {
  const int C = Columns();
  // With 3 columns entry 7 is in column 1, row 2; at the default sizes a cell is 130 x 161, so it
  // starts at (130, 322) less the scroll positions.
  return QRect(Index % C * CellWidth() - horizontalScrollBar()->value(),
               Index / C * CellHeight() - verticalScrollBar()->value(), CellWidth(), CellHeight());
}

int TImgMView::ImageAt(const QPoint &Pos) const {
  for (int I = 0; I < ImageCountConst(); ++I)
    if (CellRect(I).contains(Pos))
      return I;
  return -1;
}

void TImgMView::UpdateScrollBars() {
  const int N = ImageCountConst();
  const int C = Columns();
  // Rounds up, so 7 entries in 3 columns take 3 rows.
  const int Rows = N == 0 ? 0 : (N + C - 1) / C;
  const int W = (FGridWidth > 0 ? std::min(N, C) : N) * CellWidth();
  const int H = Rows * CellHeight();
  horizontalScrollBar()->setRange(0, std::max(0, W - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(CellWidth() / 4);
  verticalScrollBar()->setRange(0, std::max(0, H - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(CellHeight() / 4);
}

// Called once FEntries and FSelected hold their new state, so listeners can query the view. The
// kinds are 1 insert, 2 delete, 3 move and 4 swap. The callbacks are copied first because a
// listener may register or remove one while being called.
void TImgMView::Notify(int Kind, int Index, int Index2) {
  const auto Callbacks = FCallbacks;
  for (const auto &C : Callbacks)
    C.second(Kind, Index, Index2);
  UpdateScrollBars();
  viewport()->update();
  if (OnViewChange)
    OnViewChange(this);
}

int TImgMView::InsertImage(int Index) {
  // An index out of range is moved to the nearest end, so the caller has to go on with the
  // returned index.
  Index = std::clamp(Index, 0, ImageCount());
  FEntries.insert(FEntries.begin() + Index, TEntry());
  // The selection stays on the same entry: with 2 selected, an insert at 2 makes it 3. No
  // selection (-1) is below any clamped index and stays.
  if (FSelected >= Index)
    ++FSelected;
  Notify(1, Index, Index);
  return Index;
}

void TImgMView::DropCache(TEntry &E) {
  TPxVirtualImage *C = E.Cache;
  // Cleared before the delete, so that an exception cannot leave the entry pointing at a deleted
  // picture.
  E.Cache = nullptr;
  try {
    if (C)
      FCache->DeleteImage(C);
  } catch (const std::exception &) {
    // The cached drawing is made again when needed.
  }
}

void TImgMView::DropPicture(TEntry &E) {
  // The cached drawing is derived from the picture and goes with it; name, page count, progress
  // and the Failed flag stay.
  DropCache(E);
  TPxVirtualImage *I = E.Image;
  E.Image = nullptr;
  try {
    if (I)
      FList->DeleteImage(I);
  } catch (const std::exception &) {
    // Resizing the emptied file failed; the next picture makes it anew.
  }
}

void TImgMView::DeleteImage(int Index) {
  if (Index < 0 || Index >= ImageCount())
    return;
  // TEntry has no destructor that frees its list pictures, so they are released before the erase.
  DropPicture(FEntries[size_t(Index)]);
  FEntries.erase(FEntries.begin() + Index);
  // The entry that moves into the gap becomes selected, or the new last one: deleting 3 of 4
  // entries' last index 3 selects 2, and deleting the only entry gives -1.
  if (FSelected == Index)
    FSelected = std::min(Index, ImageCount() - 1);
  else if (FSelected > Index)
    --FSelected;
  Notify(2, Index, Index);
}

void TImgMView::MoveImage(int Index, int NewIndex) {
  if (Index < 0 || Index >= ImageCount() || NewIndex < 0 || Index == NewIndex)
    return;
  // NewIndex is the position after the move: B from 1 to 3 in A B C D gives A C D B. Larger values
  // mean the last place.
  NewIndex = std::min(NewIndex, ImageCount() - 1);
  TEntry E = FEntries[size_t(Index)];
  FEntries.erase(FEntries.begin() + Index);
  FEntries.insert(FEntries.begin() + NewIndex, E);
  if (FSelected == Index)
    FSelected = NewIndex;
  Notify(3, Index, NewIndex);
}

void TImgMView::SwapImages(int Index1, int Index2) {
  if (Index1 < 0 || Index2 < 0 || Index1 >= ImageCount() || Index2 >= ImageCount() || Index1 == Index2)
    return;
  std::swap(FEntries[size_t(Index1)], FEntries[size_t(Index2)]);
  Notify(4, Index1, Index2);
}

void TImgMView::Clear() {
  // Deleting from the end shifts no other entry; listeners get one kind 2 notice for each.
  while (ImageCount() > 0)
    DeleteImage(ImageCount() - 1);
  FSelected = -1;
}

void TImgMView::SetImage(int Index, TPxBitmap *Bitmap) {
  if (Index < 0 || Index >= ImageCount() || !Bitmap)
    return;
  TEntry &E = FEntries[size_t(Index)];
  try {
    // The old picture goes before the new one is stored, and Failed is reset so that a good
    // picture clears an earlier failure.
    DropPicture(E);
    E.Failed = false;
    if (StoreType == ityThumbnail) {
      std::unique_ptr<TPxBitmap> Small = Reduced(Bitmap, ThumbWidth, ThumbHeight);
      E.Image = FList->AddBitmap(Small.get());
      // The list holds only the reduced picture, so the full size is recorded beside it.
      FList->SetOrigWidth(E.Image, Bitmap->GetWidth());
      FList->SetOrigHeight(E.Image, Bitmap->GetHeight());
    } else {
      E.Image = FList->AddBitmap(Bitmap);
    }
  } catch (const std::exception &) {
    E.Image = nullptr;
    E.Failed = true; // the list's file could not take it
  }
  viewport()->update(CellRect(Index));
}

// The caller owns the returned copy. With StoreType ityThumbnail it is the reduced picture, not
// the full one; an entry without a picture gives nullptr.
std::unique_ptr<TPxBitmap> TImgMView::ImageCopy(int Index) {
  if (Index < 0 || Index >= ImageCount() || !FEntries[size_t(Index)].Image)
    return nullptr;
  auto B = std::make_unique<TPxBitmap>();
  FList->CopyToBitmap(FEntries[size_t(Index)].Image, B.get());
  return B;
}

void TImgMView::SetImageFileName(int Index, const QString &Name) {
  if (Index >= 0 && Index < ImageCount()) {
    FEntries[size_t(Index)].FileName = Name;
    viewport()->update(CellRect(Index));
  }
}

QString TImgMView::ImageFileName(int Index) const {
  return Index >= 0 && Index < ImageCountConst() ? FEntries[size_t(Index)].FileName : QString();
}

void TImgMView::SetImagePageCount(int Index, int Count) {
  if (Index >= 0 && Index < ImageCount()) {
    FEntries[size_t(Index)].PageCount = Count;
    viewport()->update(CellRect(Index));
  }
}

int TImgMView::ImagePageCount(int Index) const {
  return Index >= 0 && Index < ImageCountConst() ? FEntries[size_t(Index)].PageCount : 0;
}

void TImgMView::SetImageProgress(int Index, int Percent) {
  if (Index >= 0 && Index < ImageCount()) {
    // DrawCell shows the bar only from 1 to 99, so both 0 and 100 hide it.
    FEntries[size_t(Index)].Progress = std::clamp(Percent, 0, 100);
    viewport()->update(CellRect(Index));
  }
}

int TImgMView::ImageProgress(int Index) const {
  return Index >= 0 && Index < ImageCountConst() ? FEntries[size_t(Index)].Progress : 0;
}

void TImgMView::SetImageFailed(int Index) {
  if (Index < 0 || Index >= ImageCount())
    return;
  TEntry &E = FEntries[size_t(Index)];
  // Without a picture Thumbnail returns a null image, which is what leads DrawCell to the
  // bad-image branch.
  DropPicture(E);
  E.Failed = true;
  viewport()->update(CellRect(Index));
}

bool TImgMView::ImageFailed(int Index) const {
  return Index >= 0 && Index < ImageCountConst() && FEntries[size_t(Index)].Failed;
}

void TImgMView::SetSelectedImage(int Index) {
  // An index out of range clears the selection. Selecting the current entry again returns below
  // without an event.
  Index = Index < 0 || Index >= ImageCount() ? -1 : Index;
  if (Index == FSelected)
    return;
  FSelected = Index;
  if (Index >= 0) {
    // The cell is in viewport coordinates, so its overshoot is the distance to scroll: a left edge
    // of -40 scrolls back 40, a right edge of 530 in a viewport 500 wide scrolls on by 31.
    const QRect R = CellRect(Index);
    if (R.left() < 0 || R.right() >= viewport()->width())
      horizontalScrollBar()->setValue(horizontalScrollBar()->value() + (R.left() < 0 ? R.left() : R.right() - viewport()->width() + 1));
    if (R.top() < 0 || R.bottom() >= viewport()->height())
      verticalScrollBar()->setValue(verticalScrollBar()->value() + (R.top() < 0 ? R.top() : R.bottom() - viewport()->height() + 1));
  }
  viewport()->update();
  if (OnImageSelect)
    OnImageSelect(this, Index);
}

int TImgMView::MappedImages() const {
  return FList->MappedCount();
}

int TImgMView::RegisterMViewChange(TMViewChange Callback) {
  FCallbacks.emplace_back(FNextHandle, std::move(Callback));
  // The counter only rises, so a removed handle is not given out again.
  return FNextHandle++;
}

void TImgMView::RemoveMViewChange(int Handle) {
  FCallbacks.erase(std::remove_if(FCallbacks.begin(), FCallbacks.end(),
                                  [Handle](const auto &C) { return C.first == Handle; }),
                   FCallbacks.end());
}

QImage TImgMView::Thumbnail(TEntry &E) {
  if (!E.Image)
    return QImage();
  try {
    if (!E.Cache) {
      // The bitmap has to be handed back with ReleaseBitmap on both ways out, which is why the
      // inner handler releases it and rethrows to the outer one.
      TPxBitmap *Full = FList->GetBitmap(E.Image);
      std::unique_ptr<TPxBitmap> Small;
      try {
        Small = Reduced(Full, ThumbWidth, ThumbHeight);
      } catch (...) {
        FList->ReleaseBitmap(Full, false);
        throw;
      }
      FList->ReleaseBitmap(Full, false);
      E.Cache = FCache->AddBitmap(Small.get());
    }
    TPxBitmap B;
    FCache->CopyToBitmap(E.Cache, &B);
    return ToImage(B);
  } catch (const std::exception &) {
    // The picture itself is kept, so the next paint tries again.
    E.Failed = true;
    return QImage();
  }
}

void TImgMView::DrawCell(QPainter &P, int Index, const QRect &Cell) {
  TEntry &E = FEntries[size_t(Index)];
  const QRect Thumb(Cell.left() + HorizBorder, Cell.top() + VertBorder + UpperGap, ThumbWidth, ThumbHeight);
  P.fillRect(Thumb, ThumbnailsBackground);
  const QImage I = Thumbnail(E);
  if (!I.isNull()) {
    const QPoint At(Thumb.left() + (ThumbWidth - I.width()) / 2, Thumb.top() + (ThumbHeight - I.height()) / 2);
    P.drawImage(At, I);
  } else if (E.Failed) {
    // Made at the first failed cell and then shared by all strips.
    static const QImage Bad = [] {
      std::unique_ptr<TPxBitmap> B = MakeBadImagePicture();
      return ToImage(*B);
    }();
    P.drawImage(QPoint(Thumb.left() + (ThumbWidth - Bad.width()) / 2, Thumb.top() + (ThumbHeight - Bad.height()) / 2),
                Bad);
  }
  P.setPen(ThumbnailsBorderColor);
  P.setBrush(Qt::NoBrush);
  // A one-pixel outline is drawn one pixel beyond the rectangle's right and bottom, hence the -1.
  P.drawRect(Thumb.adjusted(0, 0, -1, -1));
  if (E.Progress > 0 && E.Progress < 100) {
    // At 50 percent and a thumbnail width of 120 the bar is 112 * 50 / 100 = 56 pixels long.
    const QRect Bar(Thumb.left() + 4, Thumb.bottom() - 8, (ThumbWidth - 8) * E.Progress / 100, 5);
    P.fillRect(Bar, palette().color(QPalette::Highlight));
  }
  if (Index == FSelected) {
    QPen Pen(SelectionColor, SelectionWidth);
    Pen.setJoinStyle(Qt::MiterJoin);
    P.setPen(Pen);
    // The pen is centred on its line, so a width of 6 moves the line out by 3 left and up and by 2
    // right and down, mostly clear of the thumbnail.
    const int H = SelectionWidth / 2;
    P.drawRect(Thumb.adjusted(-H, -H, H - 1, H - 1));
  }
  QString Text = ShowFileNames ? E.FileName.section(QLatin1Char('/'), -1) : QString();
  if (ShowFileNames && E.PageCount > 1)
    Text += QStringLiteral(" [%1]").arg(E.PageCount);
  if (!Text.isEmpty()) {
    P.setPen(palette().color(QPalette::Text));
    const QRect Name(Cell.left() + 2, Thumb.bottom() + VertBorder + 1, Cell.width() - 4, BottomGap - VertBorder);
    P.drawText(Name, Qt::AlignHCenter | Qt::AlignTop,
               P.fontMetrics().elidedText(Text, Qt::ElideMiddle, Name.width()));
  }
  if (OnImageDraw)
    OnImageDraw(this, Index, P, Cell);
}

void TImgMView::paintEvent(QPaintEvent *) {
  QPainter P(viewport());
  P.fillRect(viewport()->rect(), Background);
  for (int I = 0; I < ImageCount(); ++I) {
    const QRect Cell = CellRect(I);
    // Thumbnails are made only for cells in sight, which keeps a long strip from loading all its
    // pictures.
    if (Cell.intersects(viewport()->rect()))
      DrawCell(P, I, Cell);
  }
}

void TImgMView::resizeEvent(QResizeEvent *Event) {
  QAbstractScrollArea::resizeEvent(Event);
  UpdateScrollBars();
}

void TImgMView::mousePressEvent(QMouseEvent *Event) {
  if (Event->button() == Qt::LeftButton) {
    const int I = ImageAt(Event->position().toPoint());
    if (I >= 0)
      SetSelectedImage(I);
  }
  QAbstractScrollArea::mousePressEvent(Event);
}

void TImgMView::mouseDoubleClickEvent(QMouseEvent *Event) {
  const int I = ImageAt(Event->position().toPoint());
  if (I >= 0 && OnImageDblClick)
    OnImageDblClick(this, I);
}

void TImgMView::keyPressEvent(QKeyEvent *Event) {
  if (OnKeyDown && OnKeyDown(this, Event))
    return;
  // Left and Right run through the entries in order, across row ends. Up and Down work only in a
  // grid and stay put without a cell to go to: with 3 columns and 8 entries, Down from 6 would
  // reach 9 and is ignored.
  const int C = FGridWidth > 0 ? FGridWidth : ImageCount();
  int I = FSelected;
  switch (Event->key()) {
  case Qt::Key_Left: I = std::max(0, I - 1); break;
  case Qt::Key_Right: I = std::min(ImageCount() - 1, I + 1); break;
  case Qt::Key_Up: I = FGridWidth > 0 && I >= C ? I - C : I; break;
  case Qt::Key_Down: I = FGridWidth > 0 && I + C < ImageCount() ? I + C : I; break;
  case Qt::Key_Home: I = 0; break;
  case Qt::Key_End: I = ImageCount() - 1; break;
  default: QAbstractScrollArea::keyPressEvent(Event); return;
  }
  SetSelectedImage(I);
}

void TImgMView::wheelEvent(QWheelEvent *Event) {
  QScrollBar *Bar = FGridWidth > 0 ? verticalScrollBar() : horizontalScrollBar();
  // One wheel notch is 120 units. With WheelStep 0 two notches down a grid of 161-pixel cells
  // scroll 161 pixels; the scroll bar itself limits the value to its range.
  const int Notches = Event->angleDelta().y() / 120;
  Bar->setValue(Bar->value() - (WheelStep > 0 ? Notches * WheelStep : Notches * CellHeight() / 2));
  Event->accept();
}
