// Animated GIFs made with our own writer, for the picture control and the viewer tests.
#pragma once

#include <atomic>

#include <QFile>
#include <QString>

#include "formats/gif/giffilter.h"
#include "formats/gif/giflzw.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

struct TSolidGif {
  int Width = 8, Height = 6, Frames = 3;
  int Delay = 0;            // hundredths of a second between frames
  int Ratio = 0;            // GIF_RATIO written with each frame
  bool ClearCorner = false; // pixel (0, 0) of frame 0 transparent
};

inline const TPxPixelBGR24 GifFrameColours[3] = {PxBGR(0, 0, 255), PxBGR(0, 255, 0), PxBGR(255, 0, 0)};

// Frame I is filled with GifFrameColours[I % 3]; false when the writer aborted.
inline bool WriteSolidGif(TMemoryStream &S, const TSolidGif &G) {
  std::atomic<bool> Aborted{false};
  TIOProgressState Pr;
  Pr.Aborting = &Aborted;
  for (int I = 0; I < G.Frames; ++I) {
    TPxBitmap B(G.Width, G.Height, pxRGB24);
    for (int Y = 0; Y < G.Height; ++Y)
      for (int X = 0; X < G.Width; ++X)
        *B.GetPixelRGB24Address(X, Y) = GifFrameColours[I % 3];
    if (I == 0 && G.ClearCorner)
      B.SetAlpha(0, 0, 0);
    TIOParamsVals P;
    P.BITSPERSAMPLE = 2;
    P.GIF_DELAYTIME = G.Delay;
    P.GIF_RATIO = G.Ratio;
    P.GIF_LZWENCODER = GIFLZWEncode;
    if (I == 0) {
      WriteGIFStream(&S, &B, P, Pr);
    } else {
      S.SetPosition(0);
      P.SetImageIndex(I);
      InsertGIFFrameInStream(&S, &B, P, Pr);
    }
  }
  return !Aborted;
}

// The same GIF written to FileName; false when it could not be.
inline bool WriteSolidGifFile(const QString &FileName, const TSolidGif &G) {
  TMemoryStream S;
  QFile F(FileName);
  return WriteSolidGif(S, G) && F.open(QIODevice::WriteOnly) &&
         F.write(static_cast<const char *>(S.Memory()), S.Size()) == S.Size();
}
