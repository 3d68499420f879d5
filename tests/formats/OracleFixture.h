#pragma once
// Outside tools as oracles for the format tests: ImageMagick, netpbm and OpenJPEG's tools run
// by QProcess on small images in a temporary folder (a missing tool fails the test), their
// decodes as RGBA pictures, our engine's loads as the same, and comparisons with a tolerance.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "TestUtils.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

namespace oracle {

using Bytes = std::vector<uint8_t>;

// An RGBA picture (alpha 255 where the source has none).
struct TPicture {
  int W = 0, H = 0;
  Bytes Px;
  const uint8_t *At(int X, int Y) const { return &Px[(size_t(Y) * W + X) * 4]; }
};

struct TToolRun {
  int Code = -1;
  QByteArray Out, Err;
};

// Runs a tool; a tool that cannot start fails the test.
inline TToolRun Run(const QString &Program, const QStringList &Args, const QByteArray &Input = {}) {
  QProcess P;
  P.start(Program, Args);
  if (!P.waitForStarted(10000)) {
    ADD_FAILURE() << "cannot start " << Program.toStdString();
    return {};
  }
  if (!Input.isEmpty())
    P.write(Input);
  P.closeWriteChannel();
  P.waitForFinished(60000);
  return TToolRun{P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1, P.readAllStandardOutput(),
                  P.readAllStandardError()};
}

// Runs a tool and expects success.
inline QByteArray Tool(const QString &Program, const QStringList &Args, const QByteArray &Input = {}) {
  const TToolRun R = Run(Program, Args, Input);
  EXPECT_EQ(R.Code, 0) << Program.toStdString() << " " << Args.join(' ').toStdString() << ": "
                       << R.Err.toStdString();
  return R.Out;
}

const QString Convert = QStringLiteral("/usr/bin/convert");

// A PAM (P7) or binary PNM (P5, P6) of 8-bit samples as RGBA.
inline TPicture ParsePNM(const QByteArray &B) {
  TPicture P;
  int Pos = 0;
  auto Token = [&]() {
    QByteArray T;
    while (Pos < B.size()) {
      const char C = B[Pos];
      if (C == '#') {
        while (Pos < B.size() && B[Pos] != '\n')
          ++Pos;
      } else if (C == ' ' || C == '\n' || C == '\r' || C == '\t') {
        if (!T.isEmpty())
          break;
        ++Pos;
      } else {
        T += C;
        ++Pos;
      }
    }
    return T;
  };
  const QByteArray Magic = Token();
  int Depth = 0, Max = 255;
  if (Magic == "P7") {
    for (QByteArray T = Token(); !T.isEmpty() && T != "ENDHDR"; T = Token()) {
      if (T == "WIDTH")
        P.W = Token().toInt();
      else if (T == "HEIGHT")
        P.H = Token().toInt();
      else if (T == "DEPTH")
        Depth = Token().toInt();
      else if (T == "MAXVAL")
        Max = Token().toInt();
    }
  } else if (Magic == "P5" || Magic == "P6") {
    P.W = Token().toInt();
    P.H = Token().toInt();
    Max = Token().toInt();
    Depth = Magic == "P5" ? 1 : 3;
  } else {
    ADD_FAILURE() << "not a PAM/PNM: " << Magic.toStdString();
    return P;
  }
  ++Pos; // the one separating byte
  EXPECT_EQ(Max, 255);
  const size_t N = size_t(P.W) * P.H;
  if (B.size() - Pos < qsizetype(N * Depth)) {
    ADD_FAILURE() << "short PAM";
    return TPicture{};
  }
  P.Px.resize(N * 4);
  const auto *S = reinterpret_cast<const uint8_t *>(B.constData()) + Pos;
  for (size_t I = 0; I < N; ++I, S += Depth) {
    uint8_t *D = &P.Px[I * 4];
    if (Depth <= 2) {
      D[0] = D[1] = D[2] = S[0];
      D[3] = Depth == 2 ? S[1] : 255;
    } else {
      D[0] = S[0];
      D[1] = S[1];
      D[2] = S[2];
      D[3] = Depth == 4 ? S[3] : 255;
    }
  }
  return P;
}

// ImageMagick's decode of a file (Source: "file.psd[0]" style selectors allowed).
inline TPicture MagickDecode(const QString &Source, const QStringList &Options = {}) {
  return ParsePNM(Tool(Convert, QStringList{Source} + Options + QStringList{"-depth", "8", "pam:-"}));
}

// A picture as RGBA from a TPxBitmap (1-bit, palette, grey, 24- and 48-bit) and its alpha.
inline TPicture FromBitmap(TPxBitmap &B) {
  TPicture P;
  P.W = B.GetWidth();
  P.H = B.GetHeight();
  P.Px.resize(size_t(P.W) * P.H * 4);
  for (int Y = 0; Y < P.H; ++Y)
    for (int X = 0; X < P.W; ++X) {
      uint8_t *D = &P.Px[(size_t(Y) * P.W + X) * 4];
      TPxPixelBGR24 C = B.GetPixelAsRGB(X, Y);
      if (B.GetPixelFormat() == pxRGB48) {
        const TPxPixelRGB48 W = B.GetPixelRGB48(X, Y);
        C = TPxPixelBGR24{uint8_t(W.b >> 8), uint8_t(W.g >> 8), uint8_t(W.r >> 8)};
      }
      D[0] = C.r;
      D[1] = C.g;
      D[2] = C.b;
      D[3] = B.HasAlphaChannel() ? B.GetAlpha(X, Y) : 255;
    }
  return P;
}

// A TPicture as a pxRGB24 bitmap (with an alpha channel when WithAlpha).
inline void ToBitmap(const TPicture &P, TPxBitmap &B, bool WithAlpha = false) {
  B.Allocate(P.W, P.H, pxRGB24);
  for (int Y = 0; Y < P.H; ++Y)
    for (int X = 0; X < P.W; ++X) {
      const uint8_t *S = P.At(X, Y);
      *B.GetPixelRGB24Address(X, Y) = TPxPixelBGR24{S[2], S[1], S[0]};
      if (WithAlpha)
        B.SetAlpha(X, Y, S[3]);
    }
}

// A deterministic colourful picture (few repeated colours, smooth areas and noise).
inline TPicture Pattern(int W, int H, bool Alpha = false, int Seed = 1) {
  TPicture P;
  P.W = W;
  P.H = H;
  P.Px.resize(size_t(W) * H * 4);
  uint32_t S = uint32_t(Seed) * 2654435761u;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      uint8_t *D = &P.Px[(size_t(Y) * W + X) * 4];
      S = S * 1103515245u + 12345u;
      D[0] = uint8_t(X * 255 / std::max(1, W - 1));
      D[1] = uint8_t(Y * 255 / std::max(1, H - 1));
      D[2] = uint8_t(((X / 3 + Y / 2) % 2) ? 200 : (S >> 16) & 255);
      D[3] = Alpha ? uint8_t((X * 37 + Y * 11) % 256) : 255;
    }
  return P;
}

// Writes a picture as PAM (RGB or RGB_ALPHA), for the tools to convert.
inline void WritePAM(const QString &Path, const TPicture &P, bool Alpha = false) {
  QByteArray B = QByteArray("P7\nWIDTH ") + QByteArray::number(P.W) + "\nHEIGHT " + QByteArray::number(P.H) +
                 "\nDEPTH " + (Alpha ? "4" : "3") + "\nMAXVAL 255\nTUPLTYPE " + (Alpha ? "RGB_ALPHA" : "RGB") +
                 "\nENDHDR\n";
  for (size_t I = 0; I < P.Px.size(); I += 4)
    B.append(reinterpret_cast<const char *>(&P.Px[I]), Alpha ? 4 : 3);
  ASSERT_TRUE(twtest::WriteFile(Path, B));
}

// Loads a file through the engine by its content; Params receive what the reader set.
inline TPicture EngineLoad(const QString &Path, bool *Aborted = nullptr, TImgIO *IO = nullptr) {
  std::unique_ptr<TImgIO> Own;
  TPxBitmap B;
  if (!IO) {
    Own = std::make_unique<TImgIO>();
    IO = Own.get();
  }
  IO->SetAttachedPxBitmap(&B);
  IO->LoadFromFileAuto(Path);
  if (Aborted)
    *Aborted = IO->AbortFlag();
  else
    EXPECT_FALSE(IO->AbortFlag()) << Path.toStdString();
  TPicture P = FromBitmap(B);
  IO->SetAttachedPxBitmap(nullptr);
  return P;
}

// Every pixel within Tol on the colour channels (and on alpha when Alpha); reports the first
// few differences.
inline void ExpectClose(const TPicture &A, const TPicture &B, int Tol, bool Alpha = false, const char *What = "") {
  ASSERT_EQ(A.W, B.W) << What;
  ASSERT_EQ(A.H, B.H) << What;
  int Bad = 0;
  for (int Y = 0; Y < A.H; ++Y)
    for (int X = 0; X < A.W; ++X)
      for (int C = 0; C < (Alpha ? 4 : 3); ++C)
        if (std::abs(A.At(X, Y)[C] - B.At(X, Y)[C]) > Tol && ++Bad <= 5)
          ADD_FAILURE() << What << " pixel " << X << "," << Y << " channel " << C << ": "
                        << int(A.At(X, Y)[C]) << " vs " << int(B.At(X, Y)[C]);
  EXPECT_EQ(Bad, 0) << What;
}

// A stream that takes Limit bytes and then refuses every write.
class TFailingStream : public TMemoryStream {
public:
  explicit TFailingStream(int64_t Limit) : FLimit(Limit) {}
  int64_t Write(const void *Buffer, int64_t Count) override {
    const int64_t Room = std::max<int64_t>(0, FLimit - Position());
    const int64_t N = std::min(Count, Room);
    return N > 0 ? TMemoryStream::Write(Buffer, N) : 0;
  }

private:
  int64_t FLimit;
};

} // namespace oracle
