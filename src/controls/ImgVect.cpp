// TImgVect: the object records, their attributes, pictures, selection, drawing order, units and
// the object-undo snapshots.
#include "controls/ImgVect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "controls/ImgVect_p.h"
#include "controls/PxEdit.h"
#include "controls/PxTextControl.h"
#include "formats/pxv/PxvStream.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

namespace {

// The program's icon, drawn at any size (the shared system icon the template shows).
QImage ProgramIcon(int W, int H) {
  // Positions and sizes are fractions of W and H, so the drawing scales to any size; the frame is
  // W / 32 wide but at least 1, which gives 2 at 64 pixels and 1 at 16.
  QImage Img(W, H, QImage::Format_RGB888);
  Img.fill(Qt::white);
  QPainter P(&Img);
  P.setRenderHint(QPainter::Antialiasing);
  const QRectF R(W * 0.06, H * 0.06, W * 0.88, H * 0.88);
  QLinearGradient Sky(R.topLeft(), R.bottomLeft());
  Sky.setColorAt(0, QColor(70, 130, 210));
  Sky.setColorAt(1, QColor(170, 210, 250));
  P.setPen(QPen(QColor(40, 60, 100), std::max(1.0, W / 32.0)));
  P.setBrush(Sky);
  P.drawRoundedRect(R, W * 0.12, H * 0.12);
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(255, 210, 60));
  P.drawEllipse(QPointF(W * 0.68, H * 0.32), W * 0.1, H * 0.1);
  QPainterPath Hills;
  Hills.moveTo(R.left() + 1, R.bottom() - H * 0.1);
  Hills.lineTo(W * 0.36, H * 0.45);
  Hills.lineTo(W * 0.55, H * 0.66);
  Hills.lineTo(W * 0.72, H * 0.52);
  Hills.lineTo(R.right() - 1, R.bottom() - H * 0.12);
  Hills.lineTo(R.right() - W * 0.06, R.bottom() - 1);
  Hills.lineTo(R.left() + W * 0.06, R.bottom() - 1);
  Hills.closeSubpath();
  P.setBrush(QColor(60, 140, 70));
  P.drawPath(Hills);
  return Img;
}

std::unique_ptr<TPxBitmap> BitmapOfImage(const QImage &Img) {
  auto B = std::make_unique<TPxBitmap>();
  B->SetLocation(pxInMemory);
  // Converting first gives one known layout, R, G, B in three bytes, whatever the image came in.
  // The loop then swaps red and blue, as the bitmap stores B, G, R.
  const QImage Rgb = Img.convertToFormat(QImage::Format_RGB888);
  B->Allocate(Rgb.width(), Rgb.height(), pxRGB24);
  for (int Y = 0; Y < Rgb.height(); ++Y) {
    const uint8_t *S = Rgb.constScanLine(Y);
    TPxPixelBGR24 *D = B->GetPixelRGB24Address(0, Y);
    for (int X = 0; X < Rgb.width(); ++X)
      D[X] = TPxPixelBGR24{S[3 * X + 2], S[3 * X + 1], S[3 * X]};
  }
  return B;
}

// Compares size, format and presence of alpha before the pixels, so that rows of equal length are
// compared and unlike pictures are told apart cheaply.
bool SameBitmap(TPxBitmap *A, TPxBitmap *B) {
  if (A->GetWidth() != B->GetWidth() || A->GetHeight() != B->GetHeight() ||
      A->GetPixelFormat() != B->GetPixelFormat() || A->HasAlphaChannel() != B->HasAlphaChannel())
    return false;
  const int H = A->GetHeight();
  // Bytes that hold pixels, rounded up: 10 pixels of 1 bit take 2 bytes. Padding after them is not
  // compared, as its content means nothing.
  const int64_t Bytes = (int64_t(A->GetWidth()) * A->GetBitCount() + 7) / 8;
  for (int Y = 0; Y < H; ++Y)
    if (std::memcmp(A->GetScanline(Y), B->GetScanline(Y), size_t(Bytes)) != 0)
      return false;
  if (A->HasAlphaChannel()) {
    TPxBitmap *AA = A->GetAlphaChannel(), *BA = B->GetAlphaChannel();
    for (int Y = 0; Y < H; ++Y)
      if (std::memcmp(AA->GetScanline(Y), BA->GetScanline(Y), size_t(A->GetWidth())) != 0)
        return false;
  }
  return true;
}

std::unique_ptr<TPxBitmap> CopyBitmap(TPxBitmap *Source) {
  auto B = std::make_unique<TPxBitmap>();
  B->SetLocation(pxInMemory);
  B->Assign(Source);
  return B;
}

} // namespace

// A negative lfHeight gives the character height rather than the cell height, so a pixel size of
// 16 becomes -16. Weight 700 stands for bold, and GetObjectFontStyle reads it back by the same
// limit. The colour has no place in a TLogFont, so SetObjectFont keeps it in PenColor.
TLogFont LogFontOf(const TFont &F) {
  TLogFont L;
  L.lfHeight = -F.PixelSize();
  L.lfWeight = F.Style.testFlag(fsBold) ? 700 : 400;
  L.lfItalic = F.Style.testFlag(fsItalic);
  L.lfUnderline = F.Style.testFlag(fsUnderline);
  L.lfStrikeOut = F.Style.testFlag(fsStrikeOut);
  SetLogFontFace(L, F.Name.isEmpty() ? QStringLiteral("Arial") : F.Name);
  return L;
}

TImgVect::TImgVect(QWidget *Parent) : TImgView(Parent), FRenderCache(std::make_unique<TVectRenderCache>()) {
  // Both text editors are children of the viewport, made once and hidden until needed; their keys
  // go to the same handler.
  FLineEdit = new TPxEdit(viewport());
  FLineEdit->hide();
  FLineEdit->OnKeyDown = [this](QObject *S, int &Key, TShiftState Shift) { EditorKeyDown(S, Key, Shift); };
  connect(FLineEdit, &QLineEdit::textEdited, this, [this] { PlaceTextEditor(); });
  FTextEdit = new TPxTextControl(viewport());
  FTextEdit->hide();
  FTextEdit->OnKeyDown = [this](QObject *S, int &Key, TShiftState Shift) { EditorKeyDown(S, Key, Shift); };
  // An interval of 0 fires on the next pass of the event loop, so the pending objects are finished
  // after the current event has been dealt with, and once for each start.
  FPendingTimer = new QTimer(this);
  FPendingTimer->setSingleShot(true);
  FPendingTimer->setInterval(0);
  connect(FPendingTimer, &QTimer::timeout, this, [this] { FinishPendingObjects(); });

  // The template: the defaults of a record, the canvas font in "Arial" and the program's icon.
  TFont Canvas;
  Canvas.Name = QStringLiteral("Arial");
  FTemplate.Font = LogFontOf(Canvas);
  FTemplate.PenColor = clWindowText;
  FTemplate.RulerUnit = FMUnit;
  // Handle -1 is the template, so this puts the icon into the picture table and new picture
  // objects begin with it.
  SetObjectBitmapFromIcon(-1, 32513, 64, 64);

  FHintFont.Color = clBlack;
  FHintFont.Style = fsBold;
  FHintBrush.Color = RGB(255, 255, 96);
  FHintBrush.Style = bsSolid;
  RecomputeUnits();
}

TImgVect::~TImgVect() {
  // Set before the commit, so that code reached from CommitEdit can tell that the view is going.
  // The commit itself runs here because the records and the editors still exist.
  FDestroying = true;
  if (FEditHandle >= 0)
    CommitEdit(true);
}

// ---- Records

TVectObject *TImgVect::Object(int Handle) {
  // The handle rules stay in the const overload alone; the cast only restores the access this
  // non-const view already has.
  return const_cast<TVectObject *>(static_cast<const TImgVect *>(this)->Object(Handle));
}

// Resolves a handle: -1 is the template, -2 the last slot, others an index into FObjects. The
// result is nullptr for a number out of range or a slot emptied by RemoveObject. With no objects
// -2 turns into -1 after the template test, so it gives nullptr and not the template.
const TVectObject *TImgVect::Object(int Handle) const {
  if (Handle == -1)
    return &FTemplate;
  if (Handle == -2)
    Handle = int(FObjects.size()) - 1;
  if (Handle < 0 || Handle >= int(FObjects.size()))
    return nullptr;
  return FObjects[size_t(Handle)].get();
}

// Returns the slot of a picture and counts one more reference to it. With ShareBitmaps on, a
// picture of equal content is reused, the newest slot first; otherwise a copy goes into the first
// empty slot or a new one at the end. Each call has to be matched by one ReleaseBitmapRef.
int TImgVect::AddBitmapRef(TPxBitmap *Bitmap) {
  if (ShareBitmaps)
    for (int I = int(FBitmaps.size()) - 1; I >= 0; --I)
      if (FBitmaps[size_t(I)].Bitmap && SameBitmap(FBitmaps[size_t(I)].Bitmap.get(), Bitmap)) {
        ++FBitmaps[size_t(I)].RefCount;
        return I;
      }
  auto Slot = std::find_if(FBitmaps.begin(), FBitmaps.end(), [](const TVectBitmapSlot &S) { return !S.Bitmap; });
  if (Slot == FBitmaps.end())
    Slot = FBitmaps.insert(FBitmaps.end(), TVectBitmapSlot());
  Slot->Bitmap = CopyBitmap(Bitmap);
  Slot->RefCount = 1;
  // Counts pictures put into slots; a shared reference returns earlier and leaves it alone.
  ++FBitmapGeneration;
  return int(Slot - FBitmaps.begin());
}

// An index of -1 or beyond the table is ignored, so callers may pass that of an object without a
// picture.
void TImgVect::ReleaseBitmapRef(int Index) {
  if (Index < 0 || Index >= int(FBitmaps.size()))
    return;
  TVectBitmapSlot &S = FBitmaps[size_t(Index)];
  if (--S.RefCount <= 0) {
    // The emptied slot stays in the table, because removing it would shift the indexes other
    // records hold; AddBitmapRef fills it again.
    S.Bitmap.reset();
    S.RefCount = 0;
  }
}

// The adding rule: a copy of Source on top of the drawing order. Owner is the view whose table
// Source's picture index points into (a picture of another view is copied).
int TImgVect::AddRecord(const TVectObject &Source, const TImgVect *Owner) {
  auto O = std::make_unique<TVectObject>(CopyVectObject(Source));
  if (Source.Kind == okBitmap && Source.BitmapIndex >= 0 && Owner &&
      Source.BitmapIndex < int(Owner->FBitmaps.size()) && Owner->FBitmaps[size_t(Source.BitmapIndex)].Bitmap) {
    // Within one sharing view a further reference is enough. Otherwise the picture goes through
    // AddBitmapRef; its pointer stays valid even when Owner is this view and the table grows,
    // since slots hold their pictures by pointer.
    if (Owner == this && ShareBitmaps) {
      ++FBitmaps[size_t(Source.BitmapIndex)].RefCount;
      O->BitmapIndex = Source.BitmapIndex;
    } else {
      O->BitmapIndex = AddBitmapRef(Owner->FBitmaps[size_t(Source.BitmapIndex)].Bitmap.get());
    }
  }
  // Records and the order grow in steps.
  if (FObjects.size() % 512 == 0)
    FObjects.reserve(FObjects.size() + 522);
  if (FOrder.size() % 512 == 0)
    FOrder.reserve(FOrder.size() + 522);
  // The handle is the index of the new last slot. Slots emptied in the middle are not filled
  // again, so the handles of the other objects stay as they are.
  FObjects.push_back(std::move(O));
  const int H = int(FObjects.size()) - 1;
  FOrder.push_back(H);
  return H;
}

// The new object takes the template's attributes, so whatever was set on handle -1 before is its
// default. Neither a snapshot nor OnVectorialChanged comes from here.
int TImgVect::AddNewObject() {
  const int H = AddRecord(FTemplate, this);
  Invalidate();
  return H;
}

void TImgVect::SelectionChangedEvent() {
  if (OnSelectObject)
    OnSelectObject(this);
}

void TImgVect::RemoveObject(int H) {
  if (H == -2)
    H = int(FObjects.size()) - 1;
  // The template (-1) and empty slots are turned away here, before the editor is ended or a
  // snapshot taken.
  if (H < 0 || H >= int(FObjects.size()) || !FObjects[size_t(H)])
    return;
  EndTextEdit();
  // Has to come before the first change, so that the snapshot still holds the object.
  if (ObjAutoUndo)
    TakeSnapshot();
  auto Sel = std::find(FSelection.begin(), FSelection.end(), H);
  if (Sel != FSelection.end()) {
    FSelection.erase(Sel);
    // The handler runs while the record still exists, but no longer finds it in the selection.
    SelectionChangedEvent();
  }
  if (FObjects[size_t(H)]->Kind == okBitmap)
    ReleaseBitmapRef(FObjects[size_t(H)]->BitmapIndex);
  // Only a record in the last slot shortens the list. Removing 1 of 0, 1, 2 leaves an empty slot
  // 1, and handle 2 stays valid.
  FObjects[size_t(H)].reset();
  FOrder.erase(std::remove(FOrder.begin(), FOrder.end(), H), FOrder.end());
  if (H == int(FObjects.size()) - 1)
    FObjects.pop_back();
  // The number of a removed last object can be given to the next new one, so the handles kept for
  // later steps must not outlive it.
  if (FPolyHandle == H)
    FPolyHandle = -1;
  if (FAngleHandle == H)
    FAngleHandle = -1;
  DoVectorialChanged();
  Invalidate();
}

void TImgVect::RemoveAllObjects() {
  EndTextEdit();
  if (ObjAutoUndo)
    TakeSnapshot();
  FObjects.clear();
  FOrder.clear();
  FSelection.clear();
  FPolyHandle = FAngleHandle = -1;
  // The table goes, the template's picture stays.
  std::unique_ptr<TPxBitmap> Kept;
  // The objects' references end with the objects, so the table is rebuilt with at most one
  // picture: the template's is moved out, the table cleared, and the picture put back as slot 0
  // with a count of 1.
  if (FTemplate.BitmapIndex >= 0 && FTemplate.BitmapIndex < int(FBitmaps.size()))
    Kept = std::move(FBitmaps[size_t(FTemplate.BitmapIndex)].Bitmap);
  FBitmaps.clear();
  FTemplate.BitmapIndex = -1;
  if (Kept) {
    FBitmaps.push_back(TVectBitmapSlot{std::move(Kept), 1});
    FTemplate.BitmapIndex = 0;
  }
  DoVectorialChanged();
  Invalidate();
}

// ---- Attributes

void TImgVect::Changed(int H) {
  // The template is not drawn, so a changed default needs no repaint.
  if (H == -1)
    return;
  // Where the object was and goes is composed again, when known.
  const QRect R = ObjectRepaintRect(H);
  if (R.isEmpty())
    Invalidate();
  else
    for (const QRect &Part : WithReadingObjects(R))
      InvalidateArea(Part);
}

// Makes a getter that answers None for an unknown handle; through Object it also takes -1 for the
// template and -2 for the last object.
#define TW_VECT_GET(Name, Type, Expr, None)                                                                  \
  Type TImgVect::GetObject##Name(int H) const {                                                              \
    const TVectObject *O = Object(H);                                                                        \
    return O ? Type(Expr) : None;                                                                            \
  }
// Makes a setter that ignores an unknown handle. Stmt works on O and Value and may be several
// statements split by semicolons; a comma outside brackets would end the macro argument. Changed
// comes last, so the repaint sees the new values.
#define TW_VECT_SET(Name, Type, Stmt)                                                                        \
  void TImgVect::SetObject##Name(int H, Type Value) {                                                        \
    TVectObject *O = Object(H);                                                                              \
    if (!O)                                                                                                  \
      return;                                                                                                \
    Stmt;                                                                                                    \
    Changed(H);                                                                                              \
  }

// Right and Bottom belong to the box: Left 10 and Right 19 make a width of 10. Setting Left or Top
// therefore moves the opposite edge too and keeps the size (Left 15 gives Right 24), while setting
// Width or Height moves only the right or bottom edge. Setting Text drops the character formats,
// as their indexes belong to the characters of the old text.
TW_VECT_GET(Kind, TVectObjectKind, O->Kind, okNone)
TW_VECT_GET(Left, int, O->Left, 0)
TW_VECT_GET(Top, int, O->Top, 0)
TW_VECT_GET(Width, int, O->Right - O->Left + 1, 0)
TW_VECT_GET(Height, int, O->Bottom - O->Top + 1, 0)
TW_VECT_GET(PenColor, TColor, O->PenColor, TColor())
TW_VECT_GET(PenWidth, int, O->PenWidth, 0)
TW_VECT_GET(BrushColor, TColor, O->BrushColor, TColor())
TW_VECT_GET(BrushStyle, TBrushStyle, O->BrushStyle, bsSolid)
TW_VECT_GET(StyleOption, bool, O->StyleOption, false)
TW_VECT_GET(EndStyle, int, O->EndStyle, 0)
TW_VECT_GET(Transparency, int, O->Transparency, 0)
TW_VECT_GET(UserValue1, int, O->UserValue1, 0)
TW_VECT_GET(UserValue2, int, O->UserValue2, 0)
TW_VECT_GET(Name, QString, O->Name, QString())
TW_VECT_GET(Group, int, O->Group, 0)
TW_VECT_GET(LineSpacing, int, O->LineSpacing, 0)
TW_VECT_GET(MemoBorderColor, TColor, O->MemoBorderColor, TColor())
TW_VECT_GET(Text, QString, O->Text, QString())

TW_VECT_SET(Left, int, O->Right += Value - O->Left; O->Left = Value)
TW_VECT_SET(Top, int, O->Bottom += Value - O->Top; O->Top = Value)
TW_VECT_SET(Width, int, O->Right = O->Left + Value - 1)
TW_VECT_SET(Height, int, O->Bottom = O->Top + Value - 1)
TW_VECT_SET(PenColor, TColor, O->PenColor = Value)
TW_VECT_SET(PenStyle, TPenStyle, O->PenStyle = Value)
TW_VECT_SET(PenWidth, int, O->PenWidth = Value)
TW_VECT_SET(BrushColor, TColor, O->BrushColor = Value)
TW_VECT_SET(BrushStyle, TBrushStyle, O->BrushStyle = Value)
TW_VECT_SET(StyleOption, bool, O->StyleOption = Value)
TW_VECT_SET(EndStyle, int, O->EndStyle = uint8_t(Value))
TW_VECT_SET(Transparency, int, O->Transparency = Value)
TW_VECT_SET(UserValue1, int, O->UserValue1 = Value)
TW_VECT_SET(UserValue2, int, O->UserValue2 = Value)
TW_VECT_SET(Name, const QString &, O->Name = Value)
TW_VECT_SET(Group, int, O->Group = Value)
TW_VECT_SET(TextAlign, int, O->TextAlign = uint8_t(Value))
TW_VECT_SET(LineSpacing, int, O->LineSpacing = Value)
TW_VECT_SET(MemoBorderColor, TColor, O->MemoBorderColor = Value)
TW_VECT_SET(MemoBorderStyle, TPenStyle, O->MemoBorderStyle = Value)
TW_VECT_SET(MemoFixedFormat, bool, O->FixedFormat = Value)
TW_VECT_SET(Text, const QString &, O->Text = Value; O->CharFormatIndex.clear(); O->CharFormats.clear())

#undef TW_VECT_GET
#undef TW_VECT_SET

void TImgVect::SetKindDefaults(TVectObject &O) {
  // Only kinds that show text need a font, and one already set is kept, so changing the kind back
  // and forth does not lose it.
  if ((O.Kind == okText || O.Kind == okLineLabel || O.Kind == okRuler || O.Kind == okTextBox) && !O.Font)
    O.Font = FTemplate.Font ? *FTemplate.Font : DefaultVectFont();
}

void TImgVect::SetObjectKind(int H, TVectObjectKind Kind) {
  TVectObject *O = Object(H);
  if (!O)
    return;
  O->Kind = Kind;
  SetKindDefaults(*O);
  Changed(H);
}

void TImgVect::SetObjectFont(int H, const TFont &Font) {
  TVectObject *O = Object(H);
  if (!O)
    return;
  // The logical font carries no colour, so the font's colour goes to PenColor and replaces the one
  // set there before.
  O->Font = LogFontOf(Font);
  O->PenColor = Font.Color;
  Changed(H);
}

TFontStyles TImgVect::GetObjectFontStyle(int H) const {
  const TVectObject *O = Object(H);
  if (!O || !O->Font)
    return {};
  TFontStyles S;
  // Weights from 700 up count as bold, so a font of weight 600 is reported as not bold.
  if (O->Font->lfWeight >= 700)
    S |= fsBold;
  if (O->Font->lfItalic)
    S |= fsItalic;
  if (O->Font->lfUnderline)
    S |= fsUnderline;
  if (O->Font->lfStrikeOut)
    S |= fsStrikeOut;
  return S;
}

// The pointer leads into the record itself and is valid only as long as the object exists. A
// change made through it does not pass through Changed, so the repaint is up to the caller.
TPxVSoftShadow *TImgVect::GetObjectSoftShadow(int H) {
  TVectObject *O = Object(H);
  return O ? &O->SoftShadow : nullptr;
}

// ---- Pictures

void TImgVect::SetObjectBitmap(int H, TPxBitmap *Bitmap) {
  // A null or empty bitmap leaves the object without a picture. No repaint is asked for here;
  // SetObjectBitmapFromIcon calls Changed after it.
  TVectObject *O = Object(H);
  if (!O)
    return;
  const int Old = O->BitmapIndex;
  O->BitmapIndex = -1;
  // The new reference first: an identical picture finds the old entry still alive.
  if (Bitmap && !Bitmap->IsEmpty())
    O->BitmapIndex = AddBitmapRef(Bitmap);
  // If this object held the only reference to an equal picture, the count went from 1 to 2 above
  // and returns to 1 here, without a new copy when bitmaps are shared.
  ReleaseBitmapRef(Old);
}

bool TImgVect::LoadObjectBitmap(int H, const QString &FileName) {
  // Loads into a temporary bitmap, so an aborted or empty load returns false with the object's old
  // picture untouched.
  TPxBitmap B;
  B.SetLocation(pxInMemory);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  IO.LoadFromFile(FileName);
  if (IO.AbortFlag() || B.IsEmpty())
    return false;
  SetObjectBitmap(H, &B);
  return true;
}

void TImgVect::SetObjectBitmapFromIcon(int H, int IconNumber, int Width, int Height) {
  // A size of zero or less keeps the present picture.
  if (Width <= 0 || Height <= 0)
    return;
  // The shared icon is the program's own; any other number leaves the bitmap blank.
  const QImage Img = IconNumber == 32513 ? ProgramIcon(Width, Height) : [&] {
    QImage Blank(Width, Height, QImage::Format_RGB888);
    Blank.fill(Qt::white);
    return Blank;
  }();
  const auto B = BitmapOfImage(Img);
  SetObjectBitmap(H, B.get());
  Changed(H);
}

// The picture belongs to the table and may be shared by several objects; it must not be deleted,
// and it goes when its last reference is released. Without a picture the answer is nullptr.
TPxBitmap *TImgVect::GetObjectBitmap(int H) const {
  const TVectObject *O = Object(H);
  if (!O || O->BitmapIndex < 0 || O->BitmapIndex >= int(FBitmaps.size()))
    return nullptr;
  return FBitmaps[size_t(O->BitmapIndex)].Bitmap.get();
}

// ---- Selection

void TImgVect::SelectObject(int H) {
  if (H == -2)
    H = int(FObjects.size()) - 1;
  const TVectObject *O = Object(H);
  // The test for H < 0 is needed because Object(-1) finds the template, which cannot be selected.
  // An object already selected returns here too, so no handle is in the list twice.
  if (!O || H < 0 || IsObjectSelected(H) || !(O->Options & voSelectable))
    return;
  // Added at the end, so GetSelectedObject counts in the order of selecting, not of drawing.
  FSelection.push_back(H);
  SelectionChangedEvent();
  Invalidate();
}

void TImgVect::UnselectObject(int H) {
  if (H == -2)
    H = int(FObjects.size()) - 1;
  auto It = std::find(FSelection.begin(), FSelection.end(), H);
  if (It == FSelection.end())
    return;
  FSelection.erase(It);
  SelectionChangedEvent();
  Invalidate();
}

void TImgVect::UnselectObjects() {
  // OnSelectObject is called even when nothing was selected.
  FSelection.clear();
  SelectionChangedEvent();
  Invalidate();
}

bool TImgVect::IsObjectSelected(int H) const {
  if (H == -2)
    H = int(FObjects.size()) - 1;
  return std::find(FSelection.begin(), FSelection.end(), H) != FSelection.end();
}

int TImgVect::GetSelectedObject(int N) const {
  // The 0 for an N out of range is also the handle of the first object, so N has to be kept below
  // the number of selected objects.
  return N >= 0 && N < int(FSelection.size()) ? FSelection[size_t(N)] : 0;
}

// ---- Drawing order

int TImgVect::GetObjectByIndex(int N) const {
  // Position 0 is the bottom of the drawing order, the last position the top.
  return N >= 0 && N < int(FOrder.size()) ? FOrder[size_t(N)] : -1;
}

int TImgVect::GetObjectIndex(int H) const {
  if (H == -2)
    H = int(FObjects.size()) - 1;
  auto It = std::find(FOrder.begin(), FOrder.end(), H);
  return It == FOrder.end() ? -1 : int(It - FOrder.begin());
}

// Puts H directly above Reference; a negative reference, or one that is not in the order, puts it
// on top.
void TImgVect::MoveObjectInZOrder(int H, int Reference) {
  if (H == -2)
    H = int(FObjects.size()) - 1;
  // H equal to Reference has to stop here: after the erase below the reference would not be found,
  // and the object would jump to the top.
  if (GetObjectIndex(H) < 0 || H == Reference)
    return;
  FOrder.erase(std::find(FOrder.begin(), FOrder.end(), H));
  // Looked up after the erase, which may have shifted it: in 5, 6, 7, 8 moving 5 above 7 leaves 6,
  // 7, 8, finds 7 at 1, inserts at 2 and gives 6, 7, 5, 8.
  const int R = Reference < 0 ? -1 : GetObjectIndex(Reference);
  FOrder.insert(R < 0 ? FOrder.end() : FOrder.begin() + R + 1, H);
  Invalidate();
}

// A reference that is not in the order puts the object at the bottom, like a negative one.
void TImgVect::MoveObjectBelow(int H, int Reference) {
  if (H == -2)
    H = int(FObjects.size()) - 1;
  if (GetObjectIndex(H) < 0 || H == Reference)
    return;
  FOrder.erase(std::find(FOrder.begin(), FOrder.end(), H));
  // Again looked up after the erase: in 5, 6, 7, 8 moving 8 below 6 finds 6 at 1, inserts there
  // and gives 5, 8, 6, 7.
  const int R = Reference < 0 ? -1 : GetObjectIndex(Reference);
  FOrder.insert(R < 0 ? FOrder.begin() : FOrder.begin() + R, H);
  Invalidate();
}

// ---- All objects

TRect TImgVect::GetObjectsBounds() const {
  // The start values lie the wrong way round, so without objects the result has Left greater than
  // Right, which callers can take as empty.
  TRect R(INT_MAX, INT_MAX, 0, 0);
  for (int H : FOrder) {
    // Needs no null test, as RemoveObject takes a handle out of FOrder together with its record.
    const TVectObject &O = *FObjects[size_t(H)];
    // Room for what is drawn outside the box. A pen width of 3 and a shadow offset of 5 give
    // max(15, 6, 20) = 20, so a box from 100 to 199 widens to 80 and 220; the extra 1 makes the
    // right and bottom edges exclusive.
    const int M = std::max({15, 2 * O.PenWidth, 4 * O.SoftShadow.OffsetX, 4 * O.SoftShadow.OffsetY,
                            4 * int(std::lround(O.SoftShadow.Radius))});
    const TRect B = O.OrderedBox();
    R.Left = std::min(R.Left, B.Left - M);
    R.Top = std::min(R.Top, B.Top - M);
    R.Right = std::max(R.Right, B.Right + M + 1);
    R.Bottom = std::max(R.Bottom, B.Bottom + M + 1);
  }
  return R;
}

void TImgVect::OffsetAllObjects(int DX, int DY) {
  for (auto &O : FObjects) {
    if (!O)
      continue;
    O->Left += DX;
    O->Right += DX;
    O->Top += DY;
    O->Bottom += DY;
    // An angle keeps its points apart from its box, so they move as well. An unset point is known
    // by its marker value and must keep it, or it would pass for a set one.
    if (O->Kind == okAngle)
      for (TPoint &P : O->AnglePoints)
        if (P.X != VectUnsetPoint) {
          P.X += DX;
          P.Y += DY;
        }
  }
}

void TImgVect::Assign(TImgVect *Source) {
  EndTextEdit();
  FObjects.clear();
  FOrder.clear();
  FSelection.clear();
  std::unique_ptr<TPxBitmap> Kept;
  // As in RemoveAllObjects, the template's own picture survives as slot 0; the template is not
  // taken from Source.
  if (FTemplate.BitmapIndex >= 0 && FTemplate.BitmapIndex < int(FBitmaps.size()))
    Kept = std::move(FBitmaps[size_t(FTemplate.BitmapIndex)].Bitmap);
  FBitmaps.clear();
  FTemplate.BitmapIndex = -1;
  if (Kept) {
    FBitmaps.push_back(TVectBitmapSlot{std::move(Kept), 1});
    FTemplate.BitmapIndex = 0;
  }
  if (Source && Source != this) {
    const bool Share = ShareBitmaps;
    ShareBitmaps = false; // each picture object gets its own copy of the source's picture
    // Copies in the source's drawing order, which gives new handles without gaps: objects 2 and 0,
    // drawn in that order, become 0 and 1. Handles of the source do not carry over.
    for (int H : Source->FOrder)
      AddRecord(*Source->FObjects[size_t(H)], Source);
    ShareBitmaps = Share;
    FScale = Source->FScale;
    // FUnitX and FUnitY are derived from the scale just taken over.
    RecomputeUnits();
  }
  DoVectorialChanged();
  Invalidate();
}

// ---- Changes and snapshots

void TImgVect::TakeSnapshot() {
  // An undo limit below 1 turns snapshots off.
  if (ObjUndoLimit < 1)
    return;
  auto S = std::make_unique<TMemoryStream>();
  SaveObjectsToStream(S.get());
  // Makes room by dropping the oldest: with a limit of 3 and 3 held, one goes before the new one
  // is added. The loop also catches up when the limit was lowered.
  while (!FUndo.empty() && int(FUndo.size()) >= ObjUndoLimit)
    FUndo.erase(FUndo.begin());
  FUndo.push_back(std::move(S));
}

void TImgVect::DoVectorialChanged() {
  // Reset before the event, so that the next DoBeforeVectorialChange announces a change again.
  FChangePending = false;
  if (OnVectorialChanged)
    OnVectorialChanged(this);
}

// Takes a snapshot on every call but raises the event only on the first until DoVectorialChanged
// resets the flag. Two calls followed by DoVectorialChanged make two snapshots and two events, one
// at the start and one at the end.
void TImgVect::DoBeforeVectorialChange() {
  if (ObjAutoUndo)
    TakeSnapshot();
  if (!FChangePending && OnVectorialChanged)
    OnVectorialChanged(this);
  FChangePending = true;
}

// ---- Units and properties

void TImgVect::RecomputeUnits() {
  // The factors depend on the unit, the resolution and the scale, so each setter of one of these
  // has to call this before the hint is updated.
  FUnitX = PxUnitSize(FMUnit, DpiX()) * FScale;
  FUnitY = PxUnitSize(FMUnit, DpiY()) * FScale;
}

void TImgVect::SetMUnit(TPxUnits Value) {
  FMUnit = Value;
  // Rulers made from now on take the new unit from the template; existing objects keep theirs.
  FTemplate.RulerUnit = Value;
  RecomputeUnits();
  UpdateHint(FLastMouse.X, FLastMouse.Y);
}

void TImgVect::SetFloatDigits(int Value) {
  FFloatDigits = Value;
  UpdateHint(FLastMouse.X, FLastMouse.Y);
}

void TImgVect::SetFloatPrecision(int Value) {
  FFloatPrecision = Value;
  UpdateHint(FLastMouse.X, FLastMouse.Y);
}

void TImgVect::SetZoomObjectsWidth(bool Value) {
  FZoomObjectsWidth = Value;
  Invalidate();
}

void TImgVect::SetBitmapResampleFilter(TResampleFilter Value) {
  FBitmapResampleFilter = Value;
  Invalidate();
}

void TImgVect::SetObjAntialias(bool Value) {
  if (Value == FObjAntialias)
    return;
  FObjAntialias = Value;
  Invalidate();
}

void TImgVect::SetScale(double Value) {
  // Object coordinates stay as they are; the scale enters only the two unit factors.
  FScale = Value;
  RecomputeUnits();
  UpdateHint(FLastMouse.X, FLastMouse.Y);
  Invalidate();
}

void TImgVect::SetDpiX(int Value) {
  // The base class stores the value first, as RecomputeUnits reads it back through DpiX.
  TImgView::SetDpiX(Value);
  RecomputeUnits();
  UpdateHint(FLastMouse.X, FLastMouse.Y);
  Invalidate();
}

void TImgVect::SetDpiY(int Value) {
  TImgView::SetDpiY(Value);
  RecomputeUnits();
  UpdateHint(FLastMouse.X, FLastMouse.Y);
  Invalidate();
}

void TImgVect::SetDpi(int X, int Y) {
  // Sets both directions in the base class first, so the units are computed once from the new
  // pair.
  TImgView::SetDpi(X, Y);
  RecomputeUnits();
  UpdateHint(FLastMouse.X, FLastMouse.Y);
  Invalidate();
}

void TImgVect::SetAlphaRendering(bool On) {
  FAlphaRendering = On;
  Invalidate();
}

TNotifyEvent TImgVect::OnTextEditCursorMoved() const {
  // The handler is kept in the text control itself, so the view has no second copy to hold in
  // step.
  return FTextEdit->OnCursorMoved;
}

void TImgVect::SetOnTextEditCursorMoved(TNotifyEvent Event) {
  FTextEdit->OnCursorMoved = std::move(Event);
}

void TImgVect::Update() {
  TImgView::Update();
  // The editor is a child widget with its own place in the viewport, so it is put back over its
  // object after the base class has updated the view.
  PlaceTextEditor();
}
