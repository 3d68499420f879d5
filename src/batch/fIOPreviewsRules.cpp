// The format-options dialog's tables: pages, TIFF compression indexes, colours from and to
// samples and bits, size texts and the fit zoom.

#include "fIOPreviews.h"

#include <algorithm>

#include <QDialog>
#include <QFileInfo>
#include <QToolButton>

#include "batch/BatchPageWidgets_p.h"
#include "controls/ImgView.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/TextFormat.h"
#include "platform/base/VirtualKeys.h"
#include "viewer/ZoomLadder.h"

namespace iopreviews {

// Translates between stored image settings and the items of the format pages, and drives the zoom
// of the two preview views. File types map to tabs, with -1 for a type that has none, and TIFF
// codes, samples and bits map to combo indexes and back. Some of these mappings also normalise, so
// a round trip can change a value. The zoom functions all build on FitZoom, and WireViews and
// ConnectZoomButtons attach them to mouse, keys and buttons. Most zoom commands act on the left
// view only.
int TabOfFileType(int FileType) {
  switch (FileType) {
  case ioTIFF: return iptTIFF;
  case ioGIF: return iptGIF;
  case ioJPEG: return iptJPEG;
  case ioPCX: return iptPCX;
  case ioBMP: return iptBMP;
  case ioPNG: return iptPNG;
  case ioTGA: return iptTGA;
  case ioJP2:
  case ioJ2K: return iptJ2000;
  default: return -1;
  }
}

// Bit 1 asks for the page of the file type, and tab n is represented by bit n + 2. For tab 3,
// Pages 2 becomes 2 | 32 = 34. A type without a tab leaves 2, and the result is then false.
bool SelectPages(int Pages, int FileType, int &Result) {
  Result = Pages;
  if (Pages & 2) {
    const int Tab = TabOfFileType(FileType);
    if (Tab >= 0)
      Result |= 4 << Tab;
  }
  // Without a tab to show there is no dialog.
  return (Result & 1) || (Result & ~3);
}

namespace {
// Combo index to compression code. Without LZW code 5 is missing and the later items move up one
// place, so index 5 means code 5 in the first table and 7 in the second.
constexpr int CodesLzw[] = {0, 1, 2, 3, 4, 5, 7, 8};
constexpr int CodesNoLzw[] = {0, 1, 2, 3, 4, 7, 8};
} // namespace

int TIFFCompressionToIndex(int Code, bool Lzw) {
  switch (Code) {
  case 0: case 1: case 2: case 3: case 4: return Code;
  // Without LZW code 5 has no item and selects index 6, which IndexToTIFFCompression reads back as
  // code 8.
  case 5: return Lzw ? 5 : 6;
  case 7: return Lzw ? 6 : 5;
  case 8: return Lzw ? 7 : 6;
  default: return 0;
  }
}

// An index outside the table, such as the -1 of a combo without selection, gives code 0.
int IndexToTIFFCompression(int Index, bool Lzw) {
  if (Lzw)
    return Index >= 0 && Index < 8 ? CodesLzw[Index] : 0;
  return Index >= 0 && Index < 7 ? CodesNoLzw[Index] : 0;
}

// Items: 0 "B/W", 1 "16", 2 "256", 3 "24-bit"; photometric codes 0 to 7 as the combo lists them.
int TiffColorsIndex(int S, int B, int &Photometric) {
  // Samples and bits give a first answer, which the photometric code may then override.
  int C = 3;
  if (S == 1 && B == 1)
    C = 0;
  else if (S == 1 && B >= 2 && B <= 4)
    C = 1;
  else if (S == 1 && ((B >= 5 && B <= 8) || B == 16))
    C = 2;
  // Codes 5 to 7 force 24-bit. Codes 0 and 1 decide by the bits alone, so 3 samples of 8 bits with
  // code 1 give index 2.
  if (Photometric >= 5 && Photometric <= 7)
    C = 3;
  else if ((Photometric < 0 || Photometric > 7 || (Photometric >= 2 && Photometric <= 4)) && C == 0)
    C = 3;
  else if (Photometric == 0 || Photometric == 1)
    C = B == 1 ? 0 : 2;
  // Photometric is also an output: one 8-bit sample with code 2 returns index 2 and changes the
  // code to 3.
  if ((C == 1 || C == 2) && Photometric == 2)
    Photometric = 3;
  return C;
}

// Depths between the items round up: 3 bits count as 16 colours, 6 bits as 256. Everything else, 4
// samples included, gives 24-bit.
int BmpColorsIndex(int S, int B) {
  if (S == 1 && B == 1)
    return 0;
  if (S == 1 && B >= 2 && B <= 4)
    return 1;
  if (S == 1 && B >= 5 && B <= 8)
    return 2;
  return 3;
}

// Unlike BMP, only the exact depths 1, 4 and 8 match; one sample of 2 bits keeps Previous.
int PcxColorsIndex(int S, int B, int Previous) {
  if (S != 1)
    return 3;
  switch (B) {
  case 1: return 0;
  case 4: return 1;
  case 8: return 2;
  default: return Previous;
  }
}

// One sample of 4 bits gives index 1, which ColorsToSamplesBits turns into 8 bits.
int PngTgaColorsIndex(int S, int B) {
  if (S != 1)
    return 2;
  return B == 1 ? 0 : 1;
}

void ColorsToSamplesBits(int Tab, int Index, int Photometric, int &Samples, int &Bits) {
  // These two lists have no 16-colour item, so index 2 already means 24-bit here, while it means
  // 256 colours below.
  if (Tab == iptPNG || Tab == iptTGA) {
    Samples = Index >= 2 ? 3 : 1;
    Bits = Index == 0 ? 1 : 8;
    return;
  }
  switch (Index) {
  case 0: Samples = 1; Bits = 1; break;
  case 1: Samples = 1; Bits = 4; break;
  case 2: Samples = 1; Bits = 8; break;
  case 4: Samples = 4; Bits = 8; break; // BMP "32-bit"
  default: Samples = 3; Bits = 8; break;
  }
  // Photometric 5 needs four samples, whatever the colour index says.
  if (Tab == iptTIFF && Photometric == 5) {
    Samples = 4;
    Bits = 8;
  }
}

// Values from 10240 up are shown in KB, 1 to 10239 as bytes. Zero and the -1 of GetFileSize both
// give N/A. Compact affects only the KB form, by dropping the space.
QString FormatSizeText(int64_t Size, bool Compact) {
  if (Size >= 10240)
    return FormatFileSizeKB(Size, Compact ? QString() : QStringLiteral(" "));
  if (Size >= 1)
    return FormatThousands(Size) + QStringLiteral(" bytes");
  return QStringLiteral("N/A");
}

int64_t GetFileSize(const QString &Path) {
  const QFileInfo Info(Path);
  return Info.isFile() ? Info.size() : -1;
}

// The result is a percentage. Without a usable bitmap it is 100, which also keeps the division
// below from meeting a zero size.
double FitZoom(const TImgView &View) {
  TPxBitmap *B = View.PxBitmap();
  if (View.IsEmpty() || !B || B->GetWidth() < 1 || B->GetHeight() < 1)
    return 100;
  const int W = View.ClientWidth(), H = View.ClientHeight();
  if (B->GetWidth() <= W && B->GetHeight() <= H)
    return 100;
  // The tighter side decides: 4000 x 2000 in a view of 800 x 600 gives min(0.3, 0.2) * 100 = 20.
  return std::min(5000.0, std::min(double(H) / B->GetHeight(), double(W) / B->GetWidth()) * 100);
}

// The fit zoom is passed to the ladder along with the current zoom. The step keeps the view's
// centre as its anchor.
void ZoomStep(TImgView &View, bool In) {
  const double Fit = FitZoom(View);
  const double Z = In ? zoomladder::NextZoomInLevel(Fit, View.Zoom()) : zoomladder::NextZoomOutLevel(Fit, View.Zoom());
  if (Z != View.Zoom())
    View.ZoomAt(View.ClientWidth() / 2, View.ClientHeight() / 2, Z);
}

void FitLeft(TImgView &Left) {
  Left.SetZoom(std::min(FitZoom(Left), 100.0));
}

void ActualSize(TImgView &Left, TImgView &Right) {
  for (TImgView *V : {&Left, &Right})
    if (V->Zoom() != 100)
      V->ZoomAt(V->ClientWidth() / 2, V->ClientHeight() / 2, 100);
}

// Key: a program key code, as the views' OnKeyDown gives it.
void ZoomKey(TImgView &Left, TImgView &Right, int Key, bool Modifiers) {
  // These keys work with or without modifiers, since Modifiers is tested only afterwards. Except
  // for A, they change the left view even when the right one has the focus.
  switch (Key) {
  case 'A': ActualSize(Left, Right); return;
  case 'B':
  case VK_SPACE: FitLeft(Left); return;
  case VK_OEM_PLUS:
  case VK_ADD: ZoomStep(Left, true); return;
  case VK_OEM_MINUS:
  case VK_SUBTRACT: ZoomStep(Left, false); return;
  default: break;
  }
  if (Modifiers)
    return;
  // Digits 1 to 9 select 100 to 900 percent and 0 fits; a negative result means no digit and does
  // nothing.
  if (const int Digit = DigitOfKey(Key); Digit > 0)
    Left.ZoomAt(Left.ClientWidth() / 2, Left.ClientHeight() / 2, Digit * 100.0);
  else if (Digit == 0)
    FitLeft(Left);
}

// The key handlers hold pointers to both views, so each must live as long as the other can receive
// keys. Full is copied into the handlers and must not be empty, because calling an empty
// std::function throws.
void WireViews(TImgView &Left, TImgView &Right, const std::function<void()> &Full) {
  for (TImgView *V : {&Left, &Right}) {
    // The wheel zooms the view it is used on, unlike the keys.
    V->OnMouseWheelUp = [V](QObject *, TShiftState, TPoint, bool &Handled) {
      ZoomStep(*V, true);
      Handled = true;
    };
    V->OnMouseWheelDown = [V](QObject *, TShiftState, TPoint, bool &Handled) {
      ZoomStep(*V, false);
      Handled = true;
    };
    V->OnKeyDown = [L = &Left, R = &Right](QObject *, int &Key, TShiftState Shift) {
      // The view takes every key: Escape cancels its dialog from here.
      if (Key == VK_ESCAPE && Shift == TShiftState()) {
        if (auto *Dialog = qobject_cast<QDialog *>(L->window()))
          Dialog->reject();
        return;
      }
      ZoomKey(*L, *R, Key, Shift.testFlag(ssShift) || Shift.testFlag(ssCtrl) || Shift.testFlag(ssAlt));
    };
    V->OnDblClick = [Full](QObject *) { Full(); };
    V->OnMouseDown = [Full](QObject *, TMouseButton Button, TShiftState, int, int) {
      if (Button == mbMiddle)
        Full();
    };
    // Focus follows the mouse, so keys work without a click first.
    V->OnMouseMove = [V](QObject *, TShiftState, int, int) { V->setFocus(); };
  }
}

void ZoomButtons(QWidget *Parent, QToolButton *&Original, QToolButton *&Fit, QToolButton *&In, QToolButton *&Out,
                 QToolButton *&Overlay) {
  using batchpage::FlatButton;
  Original = FlatButton(Parent, "BntOriginalSize", QStyle::SP_DesktopIcon, "Actual Size");
  Fit = FlatButton(Parent, "BestFit", QStyle::SP_TitleBarNormalButton, "Fit to Window");
  In = FlatButton(Parent, "BntZoomIn", QStyle::SP_ArrowUp, "Zoom In");
  Out = FlatButton(Parent, "BntZoomOut", QStyle::SP_ArrowDown, "Zoom Out");
  In->setText(QStringLiteral("+"));
  Out->setText(QStringLiteral("-"));
  Overlay = FlatButton(Parent, "BntOverPreview", QStyle::SP_ArrowLeft, "");
}

QLabel *SizeLabel(QWidget *Parent, const char *Name) {
  QLabel *L = batchpage::Label(Parent, Name, "---");
  QFont F = L->font();
  F.setBold(true);
  L->setFont(F);
  return L;
}

void ConnectZoomButtons(QToolButton *Original, QToolButton *Fit, QToolButton *In, QToolButton *Out, TImgView &Left,
                        TImgView &Right) {
  // Left is the context object, so the connections end when it is destroyed. Right is a plain
  // pointer and must live as long.
  QObject::connect(Original, &QToolButton::clicked, &Left, [L = &Left, R = &Right] { ActualSize(*L, *R); });
  QObject::connect(Fit, &QToolButton::clicked, &Left, [L = &Left] { FitLeft(*L); });
  // Connected to pressed, so the step happens when the button goes down, not on release.
  QObject::connect(In, &QToolButton::pressed, &Left, [L = &Left] { ZoomStep(*L, true); });
  QObject::connect(Out, &QToolButton::pressed, &Left, [L = &Left] { ZoomStep(*L, false); });
}

void ShowOverlay(TImgView &Overlay, TImgView &Right) {
  // Takes over Right's zoom and position between the lock and unlock calls and before show, so the
  // overlay appears already matching it. The raise puts it above its sibling widgets.
  Overlay.LockUpdate();
  Overlay.SetZoom(Right.Zoom());
  Overlay.SetViewXY(Right.ViewX(), Right.ViewY());
  Overlay.UnlockUpdate();
  Overlay.show();
  Overlay.raise();
}

} // namespace iopreviews
