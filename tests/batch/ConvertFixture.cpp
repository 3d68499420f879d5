/*
 * Produces the source images for the converter tests and records what a converter reports. The
 * writers that go through the image core, and NewSettings, call InitImageCore first, so a test can
 * begin with any of them. The recorder's callbacks store rows, questions and messages in lists and
 * answer overwrite questions from a prepared queue.
 */
#include "ConvertFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "TestUtils.h"
#include "settings/IOParas.h"
#include "settings/OptionsInfo.h"
#include "imagecore/IOParamsVals.h"
#include "formats/ImageCoreInit.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"

namespace twtest {

namespace {

// The cast needs a 24-bit bitmap. Values wrap at 256: X = 37 gives 259, stored as 3.
void Fill(TPxBitmap &Bmp) {
  for (int Y = 0; Y < Bmp.GetHeight(); ++Y)
    for (int X = 0; X < Bmp.GetWidth(); ++X) {
      auto *P = reinterpret_cast<TPxPixelBGR24 *>(Bmp.GetScanline(Y)) + X;
      P->r = static_cast<uint8_t>(X * 7);
      P->g = static_cast<uint8_t>(Y * 11);
      P->b = 90;
    }
}

} // namespace

void WriteImage(const QString &File, int W, int H, bool Exif, bool Alpha) {
  InitImageCore();
  TPxBitmap Bmp(W, H, pxRGB24);
  Fill(Bmp);
  if (Alpha) {
    Bmp.GetAlphaChannel()->Fill(128);
    Bmp.GetAlphaChannel()->SetFull(false);
  }
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Bmp);
  TIOParamsVals &P = *IO.IOParams();
  P.JPEG_QUALITY = 90;
  if (Exif) {
    P.EXIF_HASEXIF = true;
    P.EXIF_MAKE = "Tallow Camera";
    P.EXIF_DATETIMEORIGINAL = "2004:09:30 10:20:30";
  }
  IO.SaveToFile(File);
  // A failed ASSERT leaves just this function; the calling test goes on.
  ASSERT_FALSE(IO.AbortFlag()) << File.toStdString();
  IO.SetAttachedPxBitmap(nullptr);
}

void WriteTargaWithAlpha(const QString &File, int W, int H) {
  // 32-bit uncompressed, top-left origin, 8 alpha bits; every pixel half transparent.
  QByteArray Data(18, '\0');
  Data[2] = 2;
  // Low byte first: a width of 300 is stored as 44, 1.
  Data[12] = char(W & 0xFF), Data[13] = char(W >> 8);
  Data[14] = char(H & 0xFF), Data[15] = char(H >> 8);
  Data[16] = 32;
  Data[17] = 0x28;
  for (int I = 0; I < W * H; ++I)
    Data.append("\x50\x60\x70\x80", 4);
  ASSERT_TRUE(WriteFile(File, Data));
}

void WriteTiffPages(const QString &File, int Pages) {
  InitImageCore();
  for (int N = 0; N < Pages; ++N) {
    TPxBitmap Bmp(10 + N, 8, pxRGB24);
    Fill(Bmp);
    TImgIO IO;
    IO.SetAttachedPxBitmap(&Bmp);
    IO.IOParams()->SetImageIndex(N);
    // The first page creates the file and later ones are added to it; the insert returns the new
    // page count, hence N + 1.
    if (N == 0)
      IO.SaveToFileTIFF(File);
    else
      ASSERT_EQ(IO.InsertToFileTIFF(File), N + 1);
    ASSERT_FALSE(IO.AbortFlag());
    IO.SetAttachedPxBitmap(nullptr);
  }
}

std::unique_ptr<TResizerSettings> NewSettings() {
  InitImageCore();
  auto S = std::make_unique<TResizerSettings>();
  S->SetIOPara(new TIOParas);
  S->SetAdvancedOptions(new TOptionsInfo);
  return S;
}

// The lambdas keep a pointer to this recorder, so it must outlive the converter and stay where it
// is.
TConvertCallbacks TConvertRecorder::Callbacks() {
  TConvertCallbacks C;
  C.AddProcessingRow = [this](const QString &Source, const QString &, const QString &) { Started << Source; };
  C.FinishRow = [this](int Kind, const QString &Source, int64_t NewSize, int64_t OldSize, const QString &Status,
                       const QString &Target) { Rows.push_back({Kind, Source, Status, Target, NewSize, OldSize}); };
  C.AskOverwrite = [this](const QString &Text) {
    Questions << Text;
    // Answers are used up in order; once none is left, the reply is Yes.
    if (Answers.empty())
      return mrYes;
    const int A = Answers.front();
    Answers.erase(Answers.begin());
    return A;
  };
  C.ShowError = [this](const QString &Text) {
    Errors << Text;
    return int(mrOk);
  };
  C.ShowWarning = [this](const QString &Text) { Warnings << Text; };
  // Cancels once a row is finished, so the first file still completes.
  C.Cancelled = [this] { return CancelAfterFirstRow && !Rows.empty(); };
  return C;
}

QStringList FilesIn(const QString &Folder) {
  // Hidden files are listed too, so a leftover dot file is noticed; sorting by name allows
  // comparison with fixed lists.
  return QDir(Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace twtest
