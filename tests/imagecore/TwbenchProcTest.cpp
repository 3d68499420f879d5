// twbench's resample and render commands give what the engines give in process.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "ProcTestUtils.h"
#include "TwbenchTestUtils.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/Resample.h"

using TwbenchProc = TTwbenchTest;

// Computes each result in process first, then has twbench do the same work from in.tif and
// compares the PAM files byte for byte. The refused arguments and the absent input come last, and
// share one output name.
TEST_F(TwbenchProc, ResampleAndRender) {
  TPxBitmap R;
  MakeBitmap(R, 4, 3, pxRGB24);
  ResampleRGB24(&S, &R, rfLanczos3);
  QByteArray Err;
  ASSERT_EQ(RunTwbench({"resample", Dir.file("in.tif"), "4", "3", "Lanczos3", Dir.file("r.pam")}, &Err), 0)
      << Err.data();
  EXPECT_EQ(twtest::ReadFile(Dir.file("r.pam")), Pam(R));
  EXPECT_TRUE(Err.contains("resample:"));

  // 200 % into a 10 x 8 buffer: the centred 5 x 4 part of the image, drawn at (0, 0).
  TPxBitmap Buffer;
  MakeBitmap(Buffer, 10, 8, pxRGB24);
  TPxRowTable Rows;
  TPxLookup XL, YL;
  // At 200 % the buffer holds 10 / 2 = 5 by 8 / 2 = 4 source pixels. S is 9 x 6, so the centred
  // part starts at (9 - 5) / 2 = 2 and (6 - 4) / 2 = 1.
  S.RenderToTPxBitmap(&Buffer, Rows, XL, YL, nullptr, 0, 0, 10, 8, 2, 1, 5, 4, true, true, 255, rfHermite,
                      true, 0);
  ASSERT_EQ(RunTwbench({"render", Dir.file("in.tif"), "10", "8", "200", "hermite", Dir.file("v.pam")}, &Err),
            0)
      << Err.data();
  EXPECT_EQ(twtest::ReadFile(Dir.file("v.pam")), Pam(Buffer));

  for (const QStringList &Bad :
       {QStringList{"resample", Dir.file("in.tif"), "0", "3", "none", Dir.file("x.pam")},
        QStringList{"resample", Dir.file("in.tif"), "3", "3", "blur", Dir.file("x.pam")},
        QStringList{"render", Dir.file("in.tif"), "3", "3", "-5", "none", Dir.file("x.pam")},
        QStringList{"render", Dir.file("in.tif"), "3", "3", "fit", Dir.file("x.pam")}})
    EXPECT_EQ(RunTwbench(Bad), 2) << Bad.join(' ').toStdString();
  // Exit code 1 tells a file that cannot be loaded from the refused arguments above, which give 2.
  EXPECT_EQ(RunTwbench({"resample", Dir.file("missing.tif"), "3", "3", "none", Dir.file("x.pam")}), 1);
  EXPECT_FALSE(QFile::exists(Dir.file("x.pam")));
}
