// The image clipboard under the offscreen platform.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include "platform/Clipboard.h"

TEST(Clipboard, ImageGoesOutAsBmpAndImageData) {
  QImage Img(3, 2, QImage::Format_RGB32);
  Img.fill(qRgb(10, 20, 30));
  Clipboard()->SetImage("BM-file-bytes", Img);
  EXPECT_EQ(Clipboard()->BmpFile(), "BM-file-bytes");
  EXPECT_TRUE(Clipboard()->HasFormat("image/bmp"));
  EXPECT_TRUE(Clipboard()->HasImage());
  EXPECT_EQ(Clipboard()->Image().pixel(2, 1), qRgb(10, 20, 30));
  Clipboard()->Clear();
  EXPECT_FALSE(Clipboard()->HasImage());
  EXPECT_TRUE(Clipboard()->BmpFile().isEmpty());
  EXPECT_TRUE(Clipboard()->Image().isNull());
}

TEST(Clipboard, OtherProgramsImageTypes) {
  // A PNG-only clipboard, as other programs fill it.
  QImage Img(2, 2, QImage::Format_RGB32);
  Img.fill(qRgb(200, 100, 50));
  QByteArray Png;
  QBuffer Buf(&Png);
  Buf.open(QIODevice::WriteOnly);
  ASSERT_TRUE(Img.save(&Buf, "PNG"));
  auto *Data = new QMimeData;
  Data->setData("image/png", Png);
  QGuiApplication::clipboard()->setMimeData(Data);
  EXPECT_TRUE(Clipboard()->HasImage());
  EXPECT_TRUE(Clipboard()->BmpFile().isEmpty());
  EXPECT_EQ(Clipboard()->Image().pixel(1, 1), qRgb(200, 100, 50));
  // "image/x-bmp" bytes are handed out as they are; undecodable image bytes give no image.
  Data = new QMimeData;
  Data->setData("image/x-bmp", "not really");
  QGuiApplication::clipboard()->setMimeData(Data);
  EXPECT_EQ(Clipboard()->BmpFile(), "not really");
  EXPECT_TRUE(Clipboard()->Image().isNull());
  Clipboard()->Clear();
}
