// TPxBitmap: rectangle copies, size and canvas changes, whole-image assignment.
#include "PxBitmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "imagecore/PxBitmap_p.h"
#include "imagecore/PxFileBuffer.h"
#include "platform/Bitmap.h"
#include "platform/base/Exceptions.h"

namespace {

// One copy request, adjusted in place by ClipCopy; the size is shared by the source and
// destination corners.
struct TCopyRect {
  int SX, SY, DX, DY, W, H;
};

// Clips a copy of W x H from (SX, SY) of a SW x SH source to (DX, DY) of a DW x DH destination.
// False when nothing is left to copy.
bool ClipCopy(TCopyRect &R, int SW, int SH, int DW, int DH) {
  // Besides rejecting empty bitmaps, this keeps the upper bounds of the clamps below from going
  // under zero.
  if (SW <= 0 || SH <= 0 || DW <= 0 || DH <= 0)
    return false;
  // A negative destination start cuts off the left part of the source too. DX = -3, SX = 0, W = 10
  // becomes DX = 0, SX = 3, W = 7.
  if (R.DX < 0) {
    R.SX -= R.DX;
    R.W += R.DX;
    R.DX = 0;
  }
  if (R.DY < 0) {
    R.SY -= R.DY;
    R.H += R.DY;
    R.DY = 0;
  }
  R.DX = std::min(R.DX, DW - 1);
  R.DY = std::min(R.DY, DH - 1);
  R.SX = std::clamp(R.SX, 0, SW - 1);
  R.SY = std::clamp(R.SY, 0, SH - 1);
  // The width is cut to what both sides have left after their start. With SW = 100 and SX = 90, a
  // W of 20 becomes at most 10.
  R.W = std::min({R.W, SW - R.SX, DW - R.DX});
  R.H = std::min({R.H, SH - R.SY, DH - R.DY});
  // The sizes can be negative by now, for example when the rectangle lay wholly left of the
  // destination.
  return R.W > 0 && R.H > 0;
}

// Copies do not convert, apart from expanding px1Bit to pxRGB24. For other pairs CopyRectTo
// returns silently and leaves Dest as it was.
bool CanCopyPair(TPxPixelFormatId S, TPxPixelFormatId D) {
  return (S == px1Bit && (D == px1Bit || D == pxRGB24)) || (S == D && PxBytesPerPixel(S) > 0);
}

} // namespace

void TPxBitmap::CopyRectTo(TPxBitmap *Dest, int SrcX, int SrcY, int DstX, int DstY, int Width, int Height) {
  if (!Dest)
    return;
  TCopyRect R{SrcX, SrcY, DstX, DstY, Width, Height};
  if (!ClipCopy(R, GetWidth(), GetHeight(), Dest->GetWidth(), Dest->GetHeight()))
    return;
  const TPxPixelFormatId SF = GetPixelFormat(), DF = Dest->GetPixelFormat();
  if (!CanCopyPair(SF, DF))
    return;
  if (Dest == this) {
    // Overlapping rows of one bitmap (and a file-stored image's single row) go through a copy.
    TPxBitmap Tmp;
    Tmp.SetFileThreshold(FFileThreshold);
    // Tmp has the clipped size and the same format, so the two calls below work on different
    // bitmaps and do not come back into this branch.
    Tmp.Allocate(R.W, R.H, SF);
    CopyRectTo(&Tmp, R.SX, R.SY, 0, 0, R.W, R.H);
    Tmp.CopyRectTo(this, 0, 0, R.DX, R.DY, R.W, R.H);
    return;
  }
  const int DestLen = Dest->GetRowLen();
  const int BPP = PxBytesPerPixel(SF);
  TPxAccessScope Scope(this, pxaRead);
  for (int Y = 0; Y < R.H; ++Y) {
    const uint8_t *S = GetScanline(R.SY + Y);
    uint8_t *D = Dest->GetScanline(R.DY + Y);
    // A bit run may start inside a byte, at DX = 3 for instance, so 1-bit rows cannot go through
    // memcpy.
    if (SF == px1Bit && DF == px1Bit) {
      CopyBitRun(D, S, R.DX, DestLen, R.W, R.SX);
    } else if (SF == px1Bit) {
      // The offset is widened before the multiplication so that it is not computed in int. Each
      // source bit becomes three equal bytes, 255 or 0.
      uint8_t *P = D + static_cast<int64_t>(R.DX) * 3;
      for (int X = 0; X < R.W; ++X, P += 3)
        std::memset(P, IsBitSet(S, R.SX + X) ? 255 : 0, 3);
    } else {
      std::memcpy(D + static_cast<int64_t>(R.DX) * BPP, S + static_cast<int64_t>(R.SX) * BPP,
                  static_cast<size_t>(R.W) * BPP);
    }
  }
}

// Merges alpha by keeping the larger value, so 40 over 200 stays 200 and the destination never
// gets more transparent. The clipping uses the sizes of the alpha channels, not those of the
// images.
void TPxBitmap::MaxAlphaRectTo(TPxBitmap *Dest, int SrcX, int SrcY, int DstX, int DstY, int Width,
                               int Height) {
  if (!Dest)
    return;
  TPxBitmap *A = GetAlphaChannel();
  TPxBitmap *B = Dest->GetAlphaChannel();
  if (!A || !B || A == B || A->GetPixelFormat() != px8Gray || B->GetPixelFormat() != px8Gray)
    return;
  TCopyRect R{SrcX, SrcY, DstX, DstY, Width, Height};
  if (!ClipCopy(R, A->GetWidth(), A->GetHeight(), B->GetWidth(), B->GetHeight()))
    return;
  TPxAccessScope Scope(A, pxaRead);
  for (int Y = 0; Y < R.H; ++Y) {
    const uint8_t *S = A->GetScanline(R.SY + Y) + R.SX;
    uint8_t *D = B->GetScanline(R.DY + Y) + R.DX;
    for (int X = 0; X < R.W; ++X)
      D[X] = std::max(D[X], S[X]);
  }
  B->SetFull(false);
}

// X2 and Y2 are inclusive, so 0 to 9 is 10 pixels wide. The pixels are saved before the fill and
// pasted after it; this order lets the old and new places overlap.
void TPxBitmap::MoveRect(int X1, int Y1, int X2, int Y2, int DstX, int DstY, double Background) {
  const int W = X2 - X1 + 1, H = Y2 - Y1 + 1;
  if (W <= 0 || H <= 0 || IsEmpty())
    return;
  TPxBitmap Tmp;
  Tmp.SetFileThreshold(FFileThreshold);
  Tmp.Allocate(W, H, GetPixelFormat());
  CopyRectTo(&Tmp, X1, Y1, 0, 0, W, H);
  FillRect(X1, Y1, X2, Y2, Background);
  Tmp.CopyRectTo(this, 0, 0, DstX, DstY, W, H);
}

void TPxBitmap::SetWidth(int NewWidth) {
  if (NewWidth != GetWidth())
    SetSide(NewWidth, FHeight);
}

void TPxBitmap::SetHeight(int NewHeight) {
  if (NewHeight != GetHeight())
    SetSide(FWidth, NewHeight);
}

// The alpha channel goes first. For a platform bitmap, TakeTBitmapFormat replaces an alpha channel
// of another size with an opaque one, which would lose its values if it had not been resized yet.
void TPxBitmap::SetSide(int NewWidth, int NewHeight) {
  if (FAlphaChannel)
    FAlphaChannel->SetSide(NewWidth, NewHeight);
  if (FLocation == pxTBitmap) {
    ResizeTBitmapSide(NewWidth, NewHeight);
    return;
  }
  // With no stored rows there is nothing to carry over, so just the numbers are recorded.
  if (FPixelFormat == pxNoFormat || FHeight <= 0 || FRowLen == 0) {
    FWidth = NewWidth;
    FHeight = NewHeight;
    return;
  }
  TPxBitmap Tmp;
  // The alpha channel, already resized, moves along with the content and RefillFrom hands it back.
  MoveContentTo(&Tmp);
  RefillFrom(Tmp, NewWidth, NewHeight);
}

void TPxBitmap::ResizeTBitmapSide(int NewWidth, int NewHeight) {
  if (!FTBitmap)
    EnsureTBitmap()->SetPixelFormat(FPixelFormat == px1Bit ? pf1bit : FBitCount == 8 ? pf8bit : pf24bit);
  FTBitmap->SetSize(NewWidth, NewHeight);
  // SetSize may move the pixels, so size, row length and the cached row pointers are taken again.
  TakeTBitmapFormat();
}

// Resizing keeps the top left corner, so alignment is done by shifting. Before moves the part to
// keep into that corner ahead of a shrink, and After moves the old image away from it once the
// canvas has grown.
void TPxBitmap::ResizeCanvas(int NewWidth, int NewHeight, double Background, uint8_t AlphaBackground,
                             int HorzAlign, int VertAlign) {
  const int OldWidth = GetWidth(), OldHeight = GetHeight();
  // Align 1 centres, 2 puts the image at the far side, and other values leave it at the start.
  // Shrinking 100 to 61 with Align 1 gives 39 / 2 = 19.
  auto Offset = [](int Align, int Diff) { return Align == 1 ? Diff / 2 : Align == 2 ? Diff : 0; };
  auto Before = [&](TPxBitmap *B, double Bg) {
    if (NewWidth < OldWidth) {
      const int Off = Offset(HorzAlign, OldWidth - NewWidth);
      if (Off > 0)
        B->MoveRect(Off, 0, OldWidth - 1, OldHeight - 1, 0, 0, Bg);
    }
    if (NewHeight < OldHeight) {
      const int Off = Offset(VertAlign, OldHeight - NewHeight);
      if (Off > 0)
        B->MoveRect(0, Off, OldWidth - 1, OldHeight - 1, 0, 0, Bg);
    }
  };
  // The new strip is filled first, then the old image is shifted and MoveRect fills the place it
  // left. The height step moves rows of NewWidth, as the columns are already final by then.
  auto After = [&](TPxBitmap *B, double Bg) {
    if (OldWidth < NewWidth) {
      B->FillRect(OldWidth, 0, NewWidth - 1, NewHeight - 1, Bg);
      const int Off = Offset(HorzAlign, NewWidth - OldWidth);
      if (Off > 0)
        B->MoveRect(0, 0, OldWidth - 1, OldHeight - 1, Off, 0, Bg);
    }
    if (OldHeight < NewHeight) {
      B->FillRect(0, OldHeight, NewWidth - 1, NewHeight - 1, Bg);
      const int Off = Offset(VertAlign, NewHeight - OldHeight);
      if (Off > 0)
        B->MoveRect(0, 0, NewWidth - 1, OldHeight - 1, 0, Off, Bg);
    }
  };
  Before(this, Background);
  if (FAlphaChannel)
    Before(FAlphaChannel.get(), AlphaBackground);
  // SetSide resizes the alpha channel as well, so After can treat both bitmaps alike. OldWidth and
  // OldHeight still hold the sizes from before these calls.
  SetWidth(NewWidth);
  SetHeight(NewHeight);
  After(this, Background);
  if (FAlphaChannel)
    After(FAlphaChannel.get(), AlphaBackground);
}

// Steps shared by Assign and AssignImage: size, format, pixels and palette of Src.
void TPxBitmap::AssignPixels(TPxBitmap *Src) {
  const TPxPixelFormatId F = Src->GetPixelFormat();
  if (FLocation == pxTBitmap) {
    // Checked before ReshapeTBitmap throws away the old pixels.
    CheckTBitmapFormat(F);
    ReshapeTBitmap(Src->GetWidth(), Src->GetHeight(), F == px16Gray ? px8Gray : F);
    FRowAlignment = Src->FRowAlignment;
    CopyRowsFrom(Src, F == px16Gray);
    FFull = Src->FFull;
  } else {
    FreeImage(true);
    // AllocateStorage takes no arguments, so size, format and alignment have to be in place before
    // it is called.
    FWidth = Src->GetWidth();
    FHeight = Src->GetHeight();
    FPixelFormat = F;
    FRowAlignment = Src->FRowAlignment;
    AllocateStorage();
    // Equal row lengths are required because the bytes are copied as one block; with other padding
    // each row would start at the wrong offset.
    if (FLocation == pxTempFile && Src->FLocation == pxTempFile && Src->FFileBuffer->IsAllocated() &&
        FRowLen == Src->FRowLen) {
      // File to file: the whole file is copied, not row by row.
      Src->ReleaseMappedRows();
      ReleaseMappedRows();
      Src->FFileBuffer->CopyTo(FFileBuffer.get(), static_cast<int64_t>(FRowLen) * FHeight, 0);
    } else if (!IsEmpty()) {
      CopyRowsFrom(Src, false);
    }
  }
  // Stops at the shorter palette, so nothing is copied when either side has none.
  for (int I = 0; I < std::min(FPaletteCount, Src->FPaletteCount); ++I)
    FPalette[I] = Src->FPalette[I];
  UpdateTBitmapPalette();
}

// Copies the alpha channel and the black-and-white mode too, whereas AssignImage keeps the ones
// this bitmap has. A Source that is not a TPxBitmap is ignored.
void TPxBitmap::Assign(TPxBaseBitmap *Source) {
  auto *Src = dynamic_cast<TPxBitmap *>(Source);
  if (!Src || Src == this)
    return;
  if (FLocation == pxTBitmap && Src->IsEmpty())
    return;
  AssignPixels(Src);
  if (!FIsAlphaChannel) {
    if (Src->HasAlphaChannel())
      GetAlphaChannel()->Assign(Src->FAlphaChannel.get());
    else
      RemoveAlphaChannel();
  }
  FBlackWhiteConversion = Src->FBlackWhiteConversion;
}

void TPxBitmap::AssignImage(TPxBitmap *Source) {
  if (!Source || Source == this || Source->IsEmpty())
    return;
  // Set aside so that neither FreeImage nor TakeTBitmapFormat can touch it while the image is
  // replaced; on failure it is put back as it was.
  std::unique_ptr<TPxBitmap> OwnAlpha = std::move(FAlphaChannel);
  try {
    AssignPixels(Source);
  } catch (...) {
    FAlphaChannel = std::move(OwnAlpha);
    throw;
  }
  FAlphaChannel = std::move(OwnAlpha);
  // The kept alpha channel must cover the new size, or readers run past its rows.
  if (FAlphaChannel && (FAlphaChannel->GetWidth() != FWidth || FAlphaChannel->GetHeight() != FHeight))
    FAlphaChannel->ResizeCanvas(FWidth, FHeight, 255, 255, 0, 0);
  FFull = false;
}
