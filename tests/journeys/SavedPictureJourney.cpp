// What the viewer saves is the picture it shows: pixels and transparency of a palette picture
// survive Save As in each format that holds them, checked by an outside reader.

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include "Journey.h"
#include "ViewerSteps.h"
#include "WindowSteps.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using SavedPicture = TJourney;

// Runs an outside tool and returns what it printed (empty when it failed).
QByteArray ToolOutput(const QString &Program, const QStringList &Args) {
  QProcess P;
  P.start(Program, Args);
  if (!P.waitForFinished(60000) || P.exitCode() != 0)
    return {};
  return P.readAllStandardOutput();
}

// The picture as ImageMagick reads it: W x H pixels of R, G, B, A.
QByteArray RgbaOf(const QString &File) {
  return ToolOutput(QStringLiteral("convert"), {File + QStringLiteral("[0]"), QStringLiteral("-depth"),
                                                QStringLiteral("8"), QStringLiteral("RGBA:-")});
}

// A 320 x 240 palette PNG of 16 columns: entry i is (255, 16 i, 0), the first eight partly
// transparent (alpha 32 i), the rest opaque.
QImage PalettePicture() {
  QImage I(320, 240, QImage::Format_Indexed8);
  QVector<QRgb> Table;
  for (int E = 0; E < 16; ++E)
    Table << qRgba(255, 16 * E, 0, E < 8 ? 32 * E : 255);
  I.setColorTable(Table);
  for (int Y = 0; Y < I.height(); ++Y)
    for (int X = 0; X < I.width(); ++X)
      I.setPixel(X, Y, uint(X / 20));
  return I;
}

// Saved as PNG, GIF and TIFF from the viewer, the palette picture with a transparency chunk
// keeps its colours where it is opaque and its transparency where it is not: PNG and TIFF keep
// every alpha level, GIF (one transparent entry) keeps the opaque columns opaque and the clear
// one clear.
TEST_F(SavedPicture, APalettePictureKeepsItsTransparency) {
  const QString Dir = Folder(QStringLiteral("pal"));
  const QImage Source = PalettePicture();
  ASSERT_TRUE(Source.save(Dir + QStringLiteral("pal.png"), "PNG"));
  ASSERT_TRUE(ToolOutput(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%[type]"),
                                                       Dir + QStringLiteral("pal.png")})
                  .startsWith("PaletteAlpha"))
      << "the fixture is no palette PNG with transparency";
  const QByteArray Expected = RgbaOf(Dir + QStringLiteral("pal.png"));
  ASSERT_EQ(Expected.size(), 320 * 240 * 4);
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 2; }); // the windowed viewer
  for (const char *Ext : {"png", "gif", "tif"}) {
    SCOPED_TRACE(Ext);
    const QString Out = Dir + QStringLiteral("out.") + QLatin1String(Ext);
    Run({Dir + QStringLiteral("pal.png")}, [&] {
      ASSERT_TRUE(Eventually([&] { return ViewShows(QColor(255, 240, 0)); })) << "the viewer shows nothing";
      PressKey(Qt::Key_S, Qt::ControlModifier);
      SaveAsTyped(*this, QStringLiteral("out.") + QLatin1String(Ext));
      ASSERT_TRUE(Eventually([&] { return RgbaOf(Out).size() == Expected.size(); })) << "nothing saved";
    });
    const QByteArray Got = RgbaOf(Out);
    ASSERT_EQ(Got.size(), Expected.size());
    const bool AllLevels = QLatin1String(Ext) != QLatin1String("gif");
    for (int X = 10; X < 320; X += 20) {
      SCOPED_TRACE(X);
      const int I = 4 * X;
      const int A = uint8_t(Got[I + 3]), WantA = uint8_t(Expected[I + 3]);
      if (AllLevels) {
        EXPECT_NEAR(A, WantA, 1);
      } else if (WantA == 255 || WantA == 0) {
        EXPECT_EQ(A, WantA);
      }
      if (A == 255 && WantA == 255) {
        for (int C = 0; C < 3; ++C)
          EXPECT_NEAR(uint8_t(Got[I + C]), uint8_t(Expected[I + C]), 2) << "channel " << C;
      }
    }
  }
}

// Pixels of the raw R, G, B, A bytes whose channels differ by more than 60: colour, not grey.
int ColourPixels(const QByteArray &Rgba) {
  int N = 0;
  for (qsizetype I = 0; I + 3 < Rgba.size(); I += 4) {
    const int R = uint8_t(Rgba[I]), G = uint8_t(Rgba[I + 1]), B = uint8_t(Rgba[I + 2]);
    N += std::max({R, G, B}) - std::min({R, G, B}) > 60;
  }
  return N;
}

QString Identify(const QString &Format, const QString &File) {
  return QString::fromUtf8(ToolOutput(QStringLiteral("identify"), {QStringLiteral("-format"), Format, File}));
}

// A red mark drawn on the draw board over a grey JPEG is saved in colour: JPEG in colour, PNG
// and TIFF as true colour that keeps every grey level beside the mark.
TEST_F(SavedPicture, ColourDrawnOnAGreyPictureIsSavedInColour) {
  const QString Dir = Folder(QStringLiteral("grey"));
  QImage Grey(512, 256, QImage::Format_Grayscale8);
  for (int Y = 0; Y < Grey.height(); ++Y)
    for (int X = 0; X < Grey.width(); ++X)
      Grey.scanLine(Y)[X] = uchar(X / 2);
  ASSERT_TRUE(Grey.save(Dir + QStringLiteral("grey.jpg"), "JPEG", 100));
  ASSERT_EQ(Identify(QStringLiteral("%[colorspace]"), Dir + QStringLiteral("grey.jpg")), QStringLiteral("Gray"));
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 2; }); // the windowed viewer
  for (const char *Ext : {"jpg", "png", "tif"}) {
    SCOPED_TRACE(Ext);
    const QString Out = Dir + QStringLiteral("marked.") + QLatin1String(Ext);
    Run({Dir + QStringLiteral("grey.jpg")}, [&] {
      ASSERT_TRUE(Eventually([&] { return ViewShows(QColor(128, 128, 128)); })) << "the viewer shows nothing";
      PressKey(Qt::Key_D);
      ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("DrawBoard")); })) << "D opened no draw board";
      Click(QStringLiteral("BntMarker"));
      // Across the middle of the board's picture, which shows the whole image.
      QPoint Middle;
      OnGui([&] {
        if (auto *Board = qobject_cast<QAbstractScrollArea *>(Find(QStringLiteral("ImgV"))))
          Middle = Board->viewport()->rect().center();
      });
      DragOver(*this, QStringLiteral("ImgV"), Middle - QPoint(80, 40), Middle + QPoint(80, 40));
      Click(QStringLiteral("BntOK"));
      ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("DrawBoard")); }));
      ASSERT_TRUE(Eventually([&] {
        const QImage View = Grab(QStringLiteral("Img")).convertToFormat(QImage::Format_RGBA8888);
        return ColourPixels(QByteArray(reinterpret_cast<const char *>(View.constBits()), View.sizeInBytes())) > 0;
      })) << "the mark shows no colour";
      PressKey(Qt::Key_S, Qt::ControlModifier);
      SaveAsTyped(*this, QStringLiteral("marked.") + QLatin1String(Ext));
      ASSERT_TRUE(Eventually([&] { return RgbaOf(Out).size() == 512 * 256 * 4; })) << "nothing saved";
    });
    EXPECT_GT(ColourPixels(RgbaOf(Out)), 100) << "the mark turned grey";
    if (QLatin1String(Ext) == QLatin1String("jpg")) {
      EXPECT_EQ(Identify(QStringLiteral("%[colorspace]"), Out), QStringLiteral("sRGB"));
    } else {
      EXPECT_FALSE(Identify(QStringLiteral("%[type]"), Out).startsWith(QLatin1String("Palette")));
      EXPECT_GE(Identify(QStringLiteral("%k"), Out).toInt(), 256) << "grey levels lost";
    }
  }
}

// Save As with a name of a type no format saves says so in plain words and writes nothing; the
// viewer keeps its picture.
TEST_F(SavedPicture, ANameOfAnUnsavedTypeIsRefusedWithItsReason) {
  const QString Dir = Folder(QStringLiteral("type"));
  MakeQuarters(Dir + QStringLiteral("q.jpg"), {Qt::red, Qt::red, Qt::red, Qt::red});
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 2; }); // the windowed viewer
  Run({Dir + QStringLiteral("q.jpg")}, [&] {
    ASSERT_TRUE(Eventually([&] { return ViewShows(QColor(255, 0, 0)); })) << "the viewer shows nothing";
    PressKey(Qt::Key_S, Qt::ControlModifier);
    SaveAsTyped(*this, QStringLiteral("out.pnm"));
    const QString Said = AnswerQuestion(QStringLiteral("OK"));
    EXPECT_TRUE(Said.contains(QStringLiteral("\".pnm\""))) << Said.toStdString();
    EXPECT_TRUE(Said.contains(QStringLiteral("type"))) << Said.toStdString();
    EXPECT_FALSE(Said.contains(QStringLiteral("read-only"))) << Said.toStdString();
    EXPECT_TRUE(ViewShows(QColor(255, 0, 0)));
  });
  EXPECT_FALSE(QFile::exists(Dir + QStringLiteral("out.pnm")));
}

// Target: a red, a lime and a blue page of Size ("WxH") made by ImageMagick with Compress and
// joined by tiffcp.
bool JoinColourPages(const QString &Target, const QString &Size, const QString &Compress) {
  QStringList Pages;
  bool Made = true;
  for (const char *Colour : {"red", "lime", "blue"}) {
    Pages << Target + QLatin1Char('.') + QLatin1String(Colour);
    Made = Made && QProcess::execute(QStringLiteral("convert"),
                                     {QStringLiteral("-size"), Size, QStringLiteral("xc:") + QLatin1String(Colour),
                                      QStringLiteral("-compress"), Compress, QStringLiteral("TIFF:") + Pages.last()}) == 0;
  }
  Made = Made && QProcess::execute(QStringLiteral("tiffcp"), Pages + QStringList{Target}) == 0;
  for (const QString &Page : Pages)
    QFile::remove(Page);
  return Made;
}

// A multi-page TIFF saved over itself in full screen: the file-name line drawn over the picture
// shows the size the file has now, at once (not at the next zoom).
TEST_F(SavedPicture, AMultiPageTiffSavedOverItselfShowsItsNewSize) {
  const QString Dir = Folder(QStringLiteral("size"));
  const QString Source = Dir + QStringLiteral("three.tif");
  // Uncompressed pages that the save writes smaller.
  ASSERT_TRUE(JoinColourPages(Source, QStringLiteral("200x150"), QStringLiteral("none")));
  const qint64 Before = QFileInfo(Source).size();
  PresetSettings([](TProgramSettings &S) {
    S.FirstTimeInFullScreen = true;
    S.DisplayFilenameInFull = true;
    S.FilenameInFullTop = true;
  });
  Run({Source}, [&] {
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")); })) << "no full screen";
    ASSERT_TRUE(Eventually([&] { return ViewShows(QColor(255, 0, 0)); })) << "the viewer shows nothing";
    const auto Line = [&] { return OnScreen(*this, QStringLiteral("Img")).copy(0, 0, 500, 22); };
    QImage Shown;
    ASSERT_TRUE(Eventually([&] {
      Shown = Line();
      return !Shown.isNull() && ColorShare(Shown, QColor(0, 0, 0), 10) < 0.99;
    })) << "no file-name line";
    PressKey(Qt::Key_S, Qt::ControlModifier);
    SaveAsTyped(*this, QStringLiteral("three.tif"));
    AnswerQuestion(QStringLiteral("Yes"));
    ASSERT_TRUE(Eventually([&] { return QFileInfo(Source).size() != Before; })) << "nothing saved";
    ASSERT_NE(Before / 1024, QFileInfo(Source).size() / 1024) << "the fixture's sizes show alike";
    EXPECT_TRUE(Eventually([&] { return Line() != Shown; })) << "the line keeps the old size";
    Shot(QStringLiteral("new size"));
  });
}

// The PageNumber tags of a TIFF as tiffinfo prints them, page by page ("0-3").
QStringList PageNumbers(const QString &File) {
  QStringList Numbers;
  for (const QString &Line : QString::fromUtf8(ToolOutput(QStringLiteral("tiffinfo"), {File})).split(u'\n'))
    if (Line.trimmed().startsWith(QLatin1String("Page Number:")))
      Numbers << Line.section(u':', 1).trimmed();
  return Numbers;
}

// A three-page TIFF saved from the viewer, under a new name and over itself: page i of n carries
// PageNumber (i, n).
TEST_F(SavedPicture, AMultiPageTiffNumbersItsPages) {
  const QString Dir = Folder(QStringLiteral("pages"));
  const QString Source = Dir + QStringLiteral("three.tif");
  // Three single pages joined by tiffcp, which numbers them without a count.
  ASSERT_TRUE(JoinColourPages(Source, QStringLiteral("160x120"), QStringLiteral("zip")));
  ASSERT_EQ(PageNumbers(Source), QStringList({QStringLiteral("0-0"), QStringLiteral("1-0"), QStringLiteral("2-0")}));
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 2; }); // the windowed viewer
  for (const char *Name : {"copy.tif", "three.tif"}) {
    SCOPED_TRACE(Name);
    const QString Out = Dir + QLatin1String(Name);
    const QByteArray Before = ToolOutput(QStringLiteral("tiffinfo"), {Out});
    Run({Source}, [&] {
      ASSERT_TRUE(Eventually([&] { return ViewShows(QColor(255, 0, 0)); })) << "the viewer shows nothing";
      PressKey(Qt::Key_S, Qt::ControlModifier);
      SaveAsTyped(*this, QLatin1String(Name));
      if (!Before.isEmpty())
        AnswerQuestion(QStringLiteral("Yes"));
      ASSERT_TRUE(Eventually([&] { return ToolOutput(QStringLiteral("tiffinfo"), {Out}) != Before; }))
          << "nothing saved";
    });
    EXPECT_EQ(PageNumbers(Out), QStringList({QStringLiteral("0-3"), QStringLiteral("1-3"), QStringLiteral("2-3")}));
  }
}

// A JPEG whose EXIF says "turn a quarter clockwise" shows upright; saved from the viewer as TIFF
// or JPEG, its pixels stand upright and its EXIF orientation is 1, so no reader turns it again.
TEST_F(SavedPicture, ATurnedPhotoIsSavedUprightWithOrientationOne) {
  const QString Dir = Folder(QStringLiteral("turned"));
  const QString Source = Dir + QStringLiteral("turned.jpg");
  const QColor Quarters[4] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 0)};
  MakeQuarters(Source, Quarters);
  ASSERT_EQ(QProcess::execute(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-n"),
                                                            QStringLiteral("-Orientation=6"),
                                                            QStringLiteral("-overwrite_original"), Source}),
            0);
  const auto Orientation = [](const QString &File) {
    return QString::fromUtf8(ToolOutput(QStringLiteral("exiftool"), {QStringLiteral("-n"), QStringLiteral("-s3"),
                                                                     QStringLiteral("-Orientation"), File}))
        .trimmed();
  };
  ASSERT_EQ(Orientation(Source), QStringLiteral("6"));
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 2; }); // the windowed viewer
  for (const char *Ext : {"tif", "jpg"}) {
    SCOPED_TRACE(Ext);
    const QString Out = Dir + QStringLiteral("upright.") + QLatin1String(Ext);
    Run({Source}, [&] {
      ASSERT_TRUE(Eventually([&] { return ViewShows(Quarters[0]) && !ShownWide(Quarters[0]); }))
          << "the photo is not shown upright";
      PressKey(Qt::Key_S, Qt::ControlModifier);
      SaveAsTyped(*this, QStringLiteral("upright.") + QLatin1String(Ext));
      ASSERT_TRUE(Eventually([&] { return !Identify(QStringLiteral("%wx%h"), Out).isEmpty(); })) << "nothing saved";
    });
    EXPECT_EQ(Identify(QStringLiteral("%wx%h"), Out), QStringLiteral("240x320"));
    EXPECT_EQ(Orientation(Out), QStringLiteral("1"));
  }
}

} // namespace
} // namespace journey
