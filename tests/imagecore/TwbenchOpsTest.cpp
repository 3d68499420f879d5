// twbench's blur, rotate and hsl commands give what the engines give in process.
#include <functional>

#include <QFile>

#include <gtest/gtest.h>

#include "ProcTestUtils.h"
#include "TwbenchTestUtils.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxBlur.h"

using TwbenchOps = TTwbenchTest;

// Runs each command on in.tif and compares the file it writes, byte for byte, with the same
// operation done here on S. Then it checks the exit codes: 2 for arguments that are refused, 1 for
// an input that is not there.
TEST_F(TwbenchOps, BlurRotateHsl) {
  // Works on a new copy of S each time, so results do not add up. Op gets the processor and the
  // bitmap because the blur is a free function on the bitmap, while rotate and hsl are methods of
  // TImgProc.
  const auto Expected = [this](const std::function<void(TImgProc &, TPxBitmap &)> &Op) {
    TPxBitmap B;
    B.Assign(&S);
    TImgProc P;
    P.SetAttachedBitmap(&B);
    Op(P, B);
    return Pam(B);
  };
  QByteArray Err;
  ASSERT_EQ(RunTwbench({"blur", Dir.file("in.tif"), Dir.file("b.pam"), "1.5"}, &Err), 0) << Err.data();
  EXPECT_TRUE(Err.contains("blur:"));
  EXPECT_EQ(twtest::ReadFile(Dir.file("b.pam")),
            Expected([](TImgProc &, TPxBitmap &B) { BlurBitmap(&B, nullptr, {}, 1.5); }));
  ASSERT_EQ(RunTwbench({"rotate", Dir.file("in.tif"), Dir.file("r.pam"), "10", "2"}, &Err), 0) << Err.data();
  EXPECT_EQ(twtest::ReadFile(Dir.file("r.pam")),
            Expected([](TImgProc &P, TPxBitmap &) { P.Rotate(10, true, 2, -1); }));
  ASSERT_EQ(RunTwbench({"hsl", Dir.file("in.tif"), Dir.file("h.pam"), "30", "20", "-10"}, &Err), 0)
      << Err.data();
  EXPECT_EQ(twtest::ReadFile(Dir.file("h.pam")),
            Expected([](TImgProc &P, TPxBitmap &) { P.HSLvar(30, 20, -10); }));

  for (const QStringList &Bad : {QStringList{"blur", Dir.file("in.tif"), Dir.file("x.pam"), "0"},
                                 QStringList{"blur", Dir.file("in.tif"), Dir.file("x.pam"), "2,5"},
                                 QStringList{"rotate", Dir.file("in.tif"), Dir.file("x.pam"), "10", "3"},
                                 QStringList{"rotate", Dir.file("in.tif"), Dir.file("x.pam"), "10"},
                                 QStringList{"hsl", Dir.file("in.tif"), Dir.file("x.pam"), "1", "2", "x"}})
    EXPECT_EQ(RunTwbench(Bad), 2) << Bad.join(' ').toStdString();
  // The arguments are well formed here, so the code is 1 and not 2.
  EXPECT_EQ(RunTwbench({"hsl", Dir.file("missing.tif"), Dir.file("x.pam"), "1", "2", "3"}), 1);
  // All the failing commands name x.pam, so one check at the end covers them.
  EXPECT_FALSE(QFile::exists(Dir.file("x.pam")));
}
