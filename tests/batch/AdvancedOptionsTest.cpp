// The advanced options window: the checks on OK, the stored forms, resets and Cancel, option
// files (round trips, damaged files, failing saves) and the text and watermark layers.

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <functional>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTest>
#include <QFontMetrics>

#include "TestUtils.h"
#include "settings/OptionsInfo.h"
#include "batch/AdvancedOptions.h"
#include "batch/ConvertFile_p.h"
#include "batch/OptionFiles.h"
#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"
#include "platform/FileDialogs.h"
#include "platform/Messager.h"
#include "platform/SaveFileDialog.h"
#include "platform/Skins.h"
#include "platform/base/AppPaths.h"

using namespace twtest;

namespace {

// A file that cannot be opened reads as empty bytes.
QByteArray Bytes(const QString &File) {
  QFile F(File);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function that returns void, and it leaves this function alone on failure.
// The file is closed when F goes out of scope, so the data can be read back as soon as this
// returns.
void WriteBytes(const QString &File, const QByteArray &Data) {
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
  F.write(Data);
}

// Every property of an options object as one text.
QByteArray Snapshot(const TOptionsInfo &I, const QString &Scratch) {
  // Goes through the file writer, so comparing two snapshots compares every property that a save
  // stores. Scratch is overwritten on each call.
  SaveOptionsToFile(Scratch, I);
  return Bytes(Scratch);
}

// Replaces message boxes and file dialogs by hooks, so the window's handlers run without a user.
// Message texts collect in Said, which tests clear before the step they check, and Answer is the
// button returned for each of them.
class AdvancedOptionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    TMessager::SetAnswerHook([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
      Said << Text;
      return Answer;
    });
  }
  // The hooks are global and the message hook points to this fixture, which is destroyed after its
  // test, so they must not stay set.
  void TearDown() override {
    TMessager::SetAnswerHook(nullptr);
    SetSaveDialogHook(nullptr);
    SetOpenDialogHook(nullptr);
  }
  void SaveAs(TAdvancedOptionsWindow &W, const QString &File) {
    // File is captured by value because the hook stays set after this method returns, until the
    // next one replaces it or TearDown clears it.
    SetSaveDialogHook([File](const TSaveDialogRequest &) { return File; });
    W.SaveToFileClick();
  }
  // Fills the controls from the file. The options object given to the window changes when
  // ApplyOptions or a save follows.
  void Load(TAdvancedOptionsWindow &W, const QString &File) {
    SetOpenDialogHook([File](const TOpenDialogRequest &) { return QStringList{File}; });
    W.LoadFromFileClick();
  }
  QString Path(const char *Name) const { return Dir.path() + QLatin1Char('/') + QLatin1String(Name); }

  TempDir Dir;
  QStringList Said;
  // Also accepts the question whether to overwrite a file, so saves over an existing one go ahead.
  int Answer = mrOk;
};

// A file as an earlier version wrote it: every control's kind of value, far from the defaults.
void FillEverything(TOptionsInfo &I, const QString &Watermark) {
  I.UseResize = true;
  I.InPixel = false;
  I.InPercentage = true;
  I.resizeWidth = 1234;
  I.resizeHeight = 567;
  // Thousandths of a per cent: 12500 stands for 12.5 %.
  I.ResizePercentage = 12500;
  I.PreserveAspectRatio = false;
  I.ResizeOnlyLargerThan = true;
  I.BasedSideNo = 3;
  I.BasedSize = 777;
  I.ResizeFilter = 10;
  I.SwitchWH = true;
  I.UseRotate = true;
  I.FlipVertical = true;
  I.Rotate = true;
  // Holds the angle itself, not the position of a radio button.
  I.RotateIndex = 180;
  I.UseCrop = true;
  I.CropMethod = 2;
  I.CropUseXY = true;
  I.CropX = 5;
  I.CropY = 6;
  I.CropW = 700;
  I.CropH = 500;
  // The crop ratio and print sizes are stored as text with a point, which makes them depend on how
  // the locale reads decimals.
  I.CropRW = QStringLiteral("1.5");
  I.CropRH = QStringLiteral("2");
  I.CropPW = QStringLiteral("8.5");
  I.CropPH = QStringLiteral("11");
  I.CropUnit = 1;
  I.CropSwitchWH = false;
  I.CropLossless = false;
  I.UseCanvasResize = true;
  I.canvasInPixel = false;
  // The two pairs of canvas sizes get four different numbers, so a mix-up between the pairs or
  // between width and height would show in the file.
  I.canvasW = 10;
  I.canvasH = 20;
  I.canvasW2 = 150000;
  I.canvasH2 = 33500;
  I.canvasBackgroundColor = clNavy;
  I.canvasExpand = true;
  I.canvasWAlign = 0;
  I.canvasHAlign = 1;
  I.canvasBasePortrait = true;
  I.UseColorDepth = true;
  I.colorDepthIndex = 16;
  I.UseEffects = true;
  // The adjustments mix negative and positive values so that a lost sign is noticed.
  I.brightness = -40;
  I.contrast = 12;
  I.gamma = 2.2;
  I.hue = -7;
  I.saturation = 30;
  I.lightness = -3;
  I.red = 4;
  I.green = -5;
  I.blue = 6;
  I.Sharpen = -2;
  I.grayScale = true;
  I.Negative = true;
  I.Sepia = true;
  I.AdjustBeforeResize = true;
  I.UseDPI = true;
  I.DPIX = 300;
  I.DPIY = 240;
  I.UseText = true;
  // Holds a line break and two variables, which have to pass through the edit box unchanged.
  I.Text = QStringLiteral("Line ($A)\nsecond ($C2)");
  I.TextAlign = 2;
  I.TextPosition = 3;
  I.TextShadow = false;
  // Three different bytes, so exchanged colour channels would not go unnoticed.
  I.TextColor = 0x123456;
  I.TextX = -12;
  I.TextY = 9;
  I.TextBackground = true;
  I.TextBackgroundColor = clTeal;
  I.TextRound = false;
  I.TextFont = QStringLiteral("DejaVu Sans");
  // The first style is wrapped in TFontStyles so that the others are combined into a set.
  I.TextStyle = TFontStyles(fsBold) | fsItalic | fsUnderline | fsStrikeOut;
  I.TextSize = 31;
  I.TextTrans = 45;
  I.UseWatermark = true;
  // Has to name a picture that exists and loads, or ApplyOptions refuses the options.
  I.ImageFilename = Watermark;
  I.WaterPosition = 1;
  I.WaterX = 3;
  I.WaterY = -4;
  I.WaterShadow = true;
  I.WaterBackground = false;
  I.WaterRound = true;
  I.WaterTrans = 55;
  I.UseBorder = true;
  I.Frame1 = false;
  I.F1W = 11;
  I.F1C = clMaroon;
  I.Frame2 = true;
  I.F2W = 3;
  I.F2C = 0x00ABCDEF;
  I.Frame3 = true;
  I.F3W = 4;
  I.F3C = clOlive;
  I.InFrame = true;
  I.InFD = 25;
  I.InFW = 2;
  I.InFC = clRed;
  I.InFFC = clBlue;
  I.InFO = 44;
  I.BorderShadow = false;
  I.RadiusEdit = 7;
  I.DepthEdit = -5;
  I.ShadowBK = clSilver;
  I.ShadowColor = clGray;
}

} // namespace

// Runs a table of control settings through ApplyOptions. A refused setting must give exactly one
// message, the expected one, and turn to the page with the fault; an accepted one must give none.
// The last part checks the stored percentage and a damaged watermark file.
TEST_F(AdvancedOptionsTest, ChecksOnOk) {
  TOptionsInfo Info;
  TAdvancedOptionsWindow W(&Info, nullptr, nullptr);
  struct Case {
    const char *Name;
    std::function<void(TAdvancedOptionsWindow &)> Set;
    // Text is the number passed to W.Msg, Page the index of the tab that must come to the front;
    // Page is not checked for a case that passes.
    int Text, Page; // 0: passes
  } Cases[] = {
      {"percent 0.4", [](auto &W) { W.ChkApplyResize->setChecked(true); W.ChkInPercentage->setChecked(true); W.ResizePercentage->setValue(0.4); }, 2, 0},
      {"percent 0.6", [](auto &W) { W.ChkApplyResize->setChecked(true); W.ChkInPercentage->setChecked(true); W.ResizePercentage->setValue(0.6); }, 0, 0},
      {"pixels 0", [](auto &W) { W.ChkApplyResize->setChecked(true); W.ChkInPixel->setChecked(true); W.ResizeWidth->setValue(0); }, 1, 0},
      {"one side 0", [](auto &W) { W.ChkApplyResize->setChecked(true); W.ChkSmartResize->setChecked(true); W.SmartSize->setValue(0); }, 3, 0},
      {"flip nothing", [](auto &W) { W.ChkApplyFlip->setChecked(true); }, 4, 1},
      {"ratio 0.5", [](auto &W) { W.ChkApplyCrop->setChecked(true); W.ChkCropInRatio->setChecked(true); W.CropRW->setValue(0.5); }, 5, 2},
      {"ratio 1.5", [](auto &W) { W.ChkApplyCrop->setChecked(true); W.ChkCropInRatio->setChecked(true); W.CropRW->setValue(1.5); }, 0, 0},
      {"canvas 0", [](auto &W) { W.ChkApplyReCanvas->setChecked(true); }, 6, 3},
      {"expand 0x0", [](auto &W) { W.ChkApplyReCanvas->setChecked(true); W.ChkExpand->setChecked(true); }, 0, 0},
      {"dpi 0", [](auto &W) { W.ChkApplyDPI->setChecked(true); }, 7, 6},
      {"text blank", [](auto &W) { W.ChkApplyText->setChecked(true); W.MemoText->setPlainText(QStringLiteral("  \n ")); }, 8, 7},
      {"no watermark", [](auto &W) { W.ChkApplyWatermark->setChecked(true); W.ImageFileName->setText(QStringLiteral("/nonexistent.png")); }, 9, 8},
  };
  for (const Case &C : Cases) {
    // Each case starts from default options, so nothing set by the case before it can cause or
    // hide a message.
    TOptionsInfo Fresh;
    W.LoadOptions(&Fresh);
    // Page 9 is not the expected page of any case, so ending on the right page proves that the
    // check switched to it.
    W.Pages->setCurrentIndex(9);
    // Cleared after loading, so that just the messages from ApplyOptions are counted.
    Said.clear();
    C.Set(W);
    EXPECT_EQ(W.ApplyOptions(), C.Text == 0) << C.Name;
    if (C.Text) {
      // An ASSERT, since the lines below index Said[0].
      ASSERT_EQ(Said.size(), 1) << C.Name;
      EXPECT_EQ(Said[0], W.Msg(C.Text)) << C.Name;
      EXPECT_FALSE(Said[0].isEmpty()) << C.Name;
      EXPECT_EQ(W.Pages->currentIndex(), C.Page) << C.Name;
    } else {
      EXPECT_TRUE(Said.isEmpty()) << C.Name;
    }
  }
  // 0.6 % is stored as 600.
  TOptionsInfo Fresh;
  W.LoadOptions(&Fresh);
  W.ChkApplyResize->setChecked(true);
  W.ChkInPercentage->setChecked(true);
  W.ResizePercentage->setValue(0.6);
  ASSERT_TRUE(W.ApplyOptions());
  // Read from Info, not Fresh: LoadOptions only fills the controls here, while ApplyOptions writes
  // to the object given to the constructor.
  EXPECT_EQ(Info.ResizePercentage, 600);

  // A watermark file that is there but does not load is refused, naming it.
  const QString Broken = Path("broken.png");
  // The signature is that of a real PNG file but no valid image data follows, so the file exists
  // and still cannot be loaded.
  WriteBytes(Broken, "\x89PNG\r\n\x1a\n broken");
  W.LoadOptions(&Fresh);
  W.ChkApplyWatermark->setChecked(true);
  W.ImageFileName->setText(Broken);
  Said.clear();
  EXPECT_FALSE(W.ApplyOptions());
  ASSERT_EQ(Said.size(), 1);
  EXPECT_TRUE(Said[0].contains(Broken));
}

TEST_F(AdvancedOptionsTest, OddStoredValuesAndCancel) {
  TOptionsInfo Info;
  // Neither value has a control of its own. Loading must fall back to a valid choice, 270 degrees
  // and the first colour depth, and OK then stores what the controls show.
  Info.RotateIndex = 45;
  Info.colorDepthIndex = 99;
  TAdvancedOptionsWindow W(&Info, nullptr, nullptr);
  W.LoadOptions(&Info);
  EXPECT_TRUE(W.Chk270->isChecked());
  EXPECT_TRUE(W.ColorDepthRadio[0]->isChecked());
  ASSERT_TRUE(W.ApplyOptions());
  EXPECT_EQ(Info.RotateIndex, 270);
  EXPECT_EQ(Info.colorDepthIndex, 167);

  // Reset all and Load change the controls only: FInfo stays until OK.
  const QString Scratch = Path("scratch.ccf");
  // Set directly in Info and then loaded, so the zero after ResetAllClick differs from the stored
  // 321 and the snapshot can tell whether the reset reached Info.
  Info.resizeWidth = 321;
  const QByteArray Before = Snapshot(Info, Scratch);
  W.LoadOptions(&Info);
  W.ResetAllClick();
  EXPECT_EQ(W.ResizeWidth->value(), 0);
  W.BntCancelClick();
  EXPECT_EQ(Snapshot(Info, Scratch), Before);

  TOptionsInfo Other;
  Other.resizeWidth = 999;
  SaveOptionsToFile(Path("other.ccf"), Other);
  // 999 appears in the control but must not reach Info, as no OK or save follows.
  Load(W, Path("other.ccf"));
  EXPECT_EQ(W.ResizeWidth->value(), 999);
  W.BntCancelClick();
  EXPECT_EQ(Snapshot(Info, Scratch), Before);

  // A save stores the checked controls first; Cancel keeps them.
  W.ResizeWidth->setValue(640);
  // Unlike a load, this writes the controls to Info before the file, so the 640 is there to stay
  // when Cancel comes.
  SaveAs(W, Path("saved.ccf"));
  W.BntCancelClick();
  EXPECT_EQ(Info.resizeWidth, 640);
}

// Sends a full set of options from file to controls, to Info and back to a file, and compares the
// bytes, so a property that a control drops, rounds or reorders fails the test. It is repeated
// from the window's own output to show that a second pass changes nothing either.
TEST_F(AdvancedOptionsTest, OptionFilesRoundTrip) {
  const QString Logo = DataFolder() + QStringLiteral("TWLogo.png");
  ASSERT_TRUE(QFile::exists(Logo));
  // One locale writes decimals with a point, the other with a comma. The files must not depend on
  // that.
  for (const char *Locale : {"C", "de_DE"}) {
    QLocale::setDefault(QLocale(QLatin1String(Locale)));
    TOptionsInfo Old;
    FillEverything(Old, Logo);
    const QString Earlier = Path("earlier.ccf"), Again = Path("again.ccf"), Third = Path("third.ccf");
    SaveOptionsToFile(Earlier, Old);
    TOptionsInfo Info;
    TAdvancedOptionsWindow W(&Info, nullptr, nullptr);
    Load(W, Earlier);
    // On failure the collected messages say which check refused the options.
    ASSERT_TRUE(W.ApplyOptions()) << Said.join(QLatin1Char('|')).toStdString();
    SaveAs(W, Again);
    EXPECT_EQ(Bytes(Again), Bytes(Earlier)) << Locale;
    Load(W, Again);
    SaveAs(W, Third);
    EXPECT_EQ(Bytes(Third), Bytes(Again)) << Locale;
  }
  // The default locale belongs to the whole process and would carry over into later tests.
  QLocale::setDefault(QLocale::c());

  // A crop text written with "," by an earlier version still reads.
  TOptionsInfo Comma;
  Comma.CropRW = QStringLiteral("1,5");
  TAdvancedOptionsWindow W(&Comma, nullptr, nullptr);
  W.LoadOptions(&Comma);
  EXPECT_DOUBLE_EQ(W.CropRW->value(), 1.5);
  // Storing the value again turns the comma into a point, so the old form does not survive an OK.
  ASSERT_TRUE(W.ApplyOptions());
  EXPECT_EQ(QString(Comma.CropRW), QStringLiteral("1.5"));
}

// Loads files that are broken in different ways and expects one message for each, with the
// controls and the options object untouched. The second half covers a file without read permission
// and a save that fails midway.
TEST_F(AdvancedOptionsTest, DamagedFilesAndFailingSaves) {
  TOptionsInfo Good;
  Good.resizeWidth = 800;
  const QString GoodFile = Path("good.ccf");
  SaveOptionsToFile(GoodFile, Good);
  const QByteArray G = Bytes(GoodFile);
  QByteArray WrongClass = G;
  // The replacement is as long as the original, here and for the property name below, so the
  // lengths stored in the file stay right and just the name is wrong.
  WrongClass.replace("TOptionsInfo", "TOptionsInfX");
  QByteArray Unknown = G;
  Unknown.replace("resizeWidth", "resizeWidtX");
  QByteArray Oversized = G;
  // The text property's length byte claims more than the file holds.
  const qsizetype At = Oversized.indexOf(QByteArray("\x04Text", 5));
  ASSERT_GT(At, 0);
  // The length byte and name take At to At + 4, and At + 5 is left as it is. At + 6 to At + 9
  // become FF FF FF 7F, which in little-endian order is 2147483647, far more than the file holds.
  for (int I = 0; I < 3; ++I)
    Oversized[At + 6 + I] = char(0xFF);
  Oversized[At + 9] = char(0x7F);
  struct Case {
    const char *Name;
    QByteArray Data;
  } Cases[] = {{"truncated", G.left(G.size() / 2)}, {"wrong class", WrongClass}, {"unknown property", Unknown},
               {"oversized length", Oversized}, {"text file", "resize 800\nquality 90\n"}};

  TOptionsInfo Info;
  // Differs from the 800 in the damaged files, so a load that gives up halfway but has already
  // changed the width is caught.
  Info.resizeWidth = 123;
  TAdvancedOptionsWindow W(&Info, nullptr, nullptr);
  W.LoadOptions(&Info);
  const QString Scratch = Path("scratch.ccf");
  const QByteArray InfoBefore = Snapshot(Info, Scratch);
  for (const Case &C : Cases) {
    const QString File = Path("damaged.ccf");
    WriteBytes(File, C.Data);
    Said.clear();
    Load(W, File);
    ASSERT_EQ(Said.size(), 1) << C.Name;
    // The head, then the file named with the reason.
    EXPECT_TRUE(Said[0].startsWith(W.Msg(11) + u'\n' + u'"' + File + QStringLiteral("\": "))) << C.Name;
    // The 5 counts the line break, the two quotes, the colon and the space. Being longer than that
    // means a reason follows the file name.
    EXPECT_GT(Said[0].size(), W.Msg(11).size() + File.size() + 5) << C.Name;
    EXPECT_EQ(W.ResizeWidth->value(), 123) << C.Name;
    EXPECT_EQ(Snapshot(Info, Scratch), InfoBefore) << C.Name;
  }

  // A file that cannot be opened names itself and the reason.
  const QString Locked = Path("locked.ccf");
  WriteBytes(Locked, G);
  QFile::setPermissions(Locked, QFileDevice::Permissions());
  // Some users, such as root, can read the file in spite of its permissions. The check is skipped
  // for them.
  if (!QFile(Locked).open(QIODevice::ReadOnly)) {
    Said.clear();
    Load(W, Locked);
    ASSERT_EQ(Said.size(), 1);
    EXPECT_TRUE(Said[0].contains(Locked));
  }

  // A save whose writes fail (a file size limit) reports, naming the file, and leaves the old
  // file whole.
  const QString Old = Path("old.ccf");
  WriteBytes(Old, G);
  // Makes the new contents differ from G, so that the final comparison can tell an untouched file
  // from a rewritten one.
  W.ResizeWidth->setValue(4321);
  Said.clear();
  rlimit Saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Saved), 0);
  // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored, it
  // lets the write fail with an error that the save can report.
  auto *OldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit Tiny = Saved;
  // Lowers just the soft limit, which the process may raise again afterwards. 16 bytes are too few
  // for an options file.
  Tiny.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Tiny), 0);
  SaveAs(W, Old);
  // Limit and signal handler are put back before the checks, because a failing ASSERT leaves the
  // test at once and later writes would still be limited.
  setrlimit(RLIMIT_FSIZE, &Saved);
  std::signal(SIGXFSZ, OldHandler);
  ASSERT_EQ(Said.size(), 2); // overwrite? and the error
  EXPECT_TRUE(Said[1].contains(Old));
  EXPECT_EQ(Bytes(Old), G);
}

// Follows the text layer from inserting variables through its fixed positions to dragging and
// arrow keys, then checks the watermark layer. The parts build on each other: the drag starts from
// the last position in the table.
TEST_F(AdvancedOptionsTest, TextAndWatermarkLayers) {
  TOptionsInfo Info;
  Info.UseText = true;
  Info.Text = QStringLiteral("Hello");
  Info.TextFont = QStringLiteral("DejaVu Sans");
  Info.TextSize = 14;
  TAdvancedOptionsWindow W(&Info, nullptr, nullptr);
  W.resize(820, 516);
  W.Pages->setCurrentIndex(TAdvancedOptionsWindow::pgText);
  W.show();
  // Lets the shown window lay itself out; the positions below depend on the real size of the view.
  QApplication::processEvents();
  ASSERT_GT(W.ImgView1->ClientWidth(), 100);

  // Variables go in at the caret, or over the selection.
  W.MemoText->setPlainText(QStringLiteral("Taken "));
  QTextCursor C = W.MemoText->textCursor();
  C.movePosition(QTextCursor::End);
  W.MemoText->setTextCursor(C);
  // Of the menu caption, just the part in brackets is inserted: "Year ($D2)" gives "($D2)".
  W.InsertVariableClick(QStringLiteral("Year ($D2)"));
  EXPECT_EQ(W.MemoText->toPlainText(), QStringLiteral("Taken ($D2)"));
  C.setPosition(0);
  // Selects the five letters of "Taken" but not the space, which therefore still separates the two
  // variables.
  C.setPosition(5, QTextCursor::KeepAnchor);
  W.MemoText->setTextCursor(C);
  W.InsertVariableClick(QStringLiteral("Image Width ($A)"));
  EXPECT_EQ(W.MemoText->toPlainText(), QStringLiteral("($A) ($D2)"));
  // A caption without brackets has nothing to insert, so the text must stay as it is.
  W.InsertVariableClick(QStringLiteral("No code"));
  EXPECT_EQ(W.MemoText->toPlainText(), QStringLiteral("($A) ($D2)"));

  ASSERT_EQ(W.ImgView1->LayersCount(), 2);
  const TImgViewLayer *L = W.ImgView1->Layer(1);
  const int VW = W.ImgView1->ClientWidth(), VH = W.ImgView1->ClientHeight();
  // Copied as plain numbers before the loop. They stay valid there because the text, and with it
  // the layer's size, does not change between positions.
  const int LW = L->Bitmap->GetWidth(), LH = L->Bitmap->GetHeight();
  // Layer size = block + shadow margin; positions over the table.
  struct Case {
    // Half sizes are subtracted, not half the difference, and integer division makes these differ:
    // a view 400 wide and a layer 101 wide give 200 - 50 = 150, where (400 - 101) / 2 would give
    // 149.
    int Position, X, Y;
  } Cases[] = {{0, 0, 0}, {1, VW / 2 - LW / 2, 0}, {2, VW - LW, 0}, {3, VW / 2 - LW / 2, VH / 2 - LH / 2},
               {4, 0, VH - LH}, {5, VW / 2 - LW / 2, VH - LH}, {6, VW - LW, VH - LH}};
  for (const Case &P : Cases) {
    W.TextPositionList->setCurrentIndex(P.Position);
    W.UpdateTextPreview(false);
    // The calculated position and the place the layer was really given must both match the table.
    EXPECT_EQ(W.GetTextLayerPos(), QPoint(P.X, P.Y)) << P.Position;
    EXPECT_EQ(QPoint(W.ImgView1->Layer(1)->PosX, W.ImgView1->Layer(1)->PosY), QPoint(P.X, P.Y)) << P.Position;
  }

  // A drag reports the new place: the offsets follow. Arrow keys move by one.
  W.ImgView1->Layer(1)->PosX = 40;
  W.ImgView1->Layer(1)->PosY = 30;
  // Stands in for the notice the view gives after a drag, since the layer was moved by hand above.
  W.ImgView1LayerNotify();
  // With false the user's offsets are left out, which gives the bare table position. The new
  // offset is the dragged place minus this one, so with a base of 300 a layer at 40 gets -260.
  const QPoint Base = W.GetTextLayerPos(false);
  EXPECT_EQ(W.TextX->value(), 40 - Base.x());
  EXPECT_EQ(W.TextY->value(), 30 - Base.y());
  // Left takes one from X and Down adds one to Y, so 40, 30 becomes 39, 31.
  for (int Key : {Qt::Key_Left, Qt::Key_Down}) {
    QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
    QApplication::sendEvent(W.ImgView1, &Press);
  }
  EXPECT_EQ(W.TextX->value(), 39 - Base.x());
  EXPECT_EQ(W.TextY->value(), 31 - Base.y());
  EXPECT_EQ(W.ImgView1->Layer(1)->PosX, 39);

  // The watermark: ticking with no file proposes the program's logo; its alpha is kept.
  W.Pages->setCurrentIndex(TAdvancedOptionsWindow::pgWatermark);
  // click() acts like the user's click and emits clicked, which setChecked() would not do.
  W.ChkApplyWatermark->click();
  EXPECT_EQ(W.ImageFileName->text(), DataFolder() + QStringLiteral("TWLogo.png"));
  ASSERT_EQ(W.ImgView2->LayersCount(), 2);
  EXPECT_TRUE(W.ImgView2->Layer(1)->Bitmap->HasAlphaChannel());
  // The corner of the logo is see-through, so a lost alpha channel would show up here.
  EXPECT_EQ(W.ImgView2->Layer(1)->Bitmap->GetAlpha(0, 0), 0);
  W.WaterTransparentEdit->setValue(50);
  // The control counts in per cent while the layer has its own scale, on which 50 % is 128.
  EXPECT_EQ(W.ImgView2->Layer(1)->Transparency, 128);
}

TEST_F(AdvancedOptionsTest, TextPreviewIsAntialiasedAndTwoPixelsBelowItsLines) {
  TOptionsInfo Info;
  Info.UseText = true;
  Info.Text = QStringLiteral("Wg");
  Info.TextFont = QStringLiteral("DejaVu Sans");
  Info.TextSize = 28;
  // The shadow would add its margin to the layer and spoil the height worked out below.
  Info.TextShadow = false;
  Info.TextColor = clWhite;
  TAdvancedOptionsWindow W(&Info, nullptr, nullptr);
  W.resize(820, 516);
  W.Pages->setCurrentIndex(TAdvancedOptionsWindow::pgText);
  W.show();
  QApplication::processEvents();
  ASSERT_FALSE(W.ChkTextShadow->isChecked());
  W.MemoText->setFocus();
  // Ctrl+End puts the caret behind the existing text, so Return starts a second line instead of
  // splitting the first.
  QTest::keyClick(W.MemoText, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(W.MemoText, Qt::Key_Return);
  QTest::keyClicks(W.MemoText, QStringLiteral("Second"));
  ASSERT_EQ(W.ImgView1->LayersCount(), 2);
  TPxBitmap *L = W.ImgView1->Layer(1)->Bitmap.get();
  const int LineH = QFontMetrics(W.MemoText1->font()).height();
  // Each of the two lines takes the font height plus 3, and 2 more pixels follow below. With a
  // font height of 33 that is 2 * 36 + 2 = 74.
  EXPECT_EQ(L->GetHeight(), 2 * (LineH + 3) + 2);
  // Antialiased glyphs have edge pixels between the text colour and the keyed-out fill.
  int Edge = 0;
  for (int Y = 0; Y < L->GetHeight(); ++Y)
    for (int X = 0; X < L->GetWidth(); ++X) {
      const TPxPixelBGR24 P = L->GetPixelRGB24(X, Y);
      // Counts pixels that are neither transparent, nor full white text at 255, nor as dark as the
      // fill at 20 or less. Without antialiasing there would be hardly any.
      if (L->GetAlpha(X, Y) != 0 && P.r != 255 && P.r > 20)
        ++Edge;
    }
  EXPECT_GT(Edge, 10);
}

TEST_F(AdvancedOptionsTest, LayerPreviewGradientsFollowAResize) {
  TOptionsInfo Info;
  Info.UseText = true;
  Info.Text = QStringLiteral("Hello");
  Info.TextFont = QStringLiteral("DejaVu Sans");
  Info.UseWatermark = true;
  Info.ImageFilename = DataFolder() + QStringLiteral("TWLogo.png");
  TAdvancedOptionsWindow W(&Info, nullptr, nullptr);
  W.resize(820, 516);
  W.show();
  // Visits both pages so that each view has been laid out and drawn at the first size before the
  // window grows.
  for (int Page : {TAdvancedOptionsWindow::pgText, TAdvancedOptionsWindow::pgWatermark}) {
    W.Pages->setCurrentIndex(Page);
    QApplication::processEvents();
  }
  // Now just the watermark page is in front, yet the view on the hidden text page has to follow
  // the new size as well.
  W.resize(1100, 760);
  QApplication::processEvents();
  for (TImgView *V : {W.ImgView1, W.ImgView2}) {
    SCOPED_TRACE(V->objectName().toStdString());
    // Makes sure that the view has really been laid out; two tiny sizes that happen to match would
    // prove nothing.
    EXPECT_GT(V->ClientWidth(), 300);
    EXPECT_EQ(V->PxBitmap()->GetWidth(), V->ClientWidth());
    EXPECT_EQ(V->PxBitmap()->GetHeight(), V->ClientHeight());
  }
}

TEST_F(AdvancedOptionsTest, TabCaptionsShowWhole) {
  TOptionsInfo Info;
  TAdvancedOptionsWindow W(&Info, nullptr, nullptr);
  W.show(); // as its opener shows it
  QApplication::processEvents();
  QTabBar *Bar = W.Pages->tabBar();
  const QFontMetrics M(Bar->font());
  for (int I = 0; I < Bar->count(); ++I) {
    const QString Caption = Bar->tabText(I);
    // Spaces around a caption are padding and are not counted as text that has to fit.
    EXPECT_GE(Bar->tabRect(I).width(), M.horizontalAdvance(Caption.trimmed())) << Caption.toStdString();
    // A tab that ends beyond the bar would be cut off or need scrolling.
    EXPECT_LE(Bar->tabRect(I).right(), Bar->width()) << Caption.toStdString();
  }
}

// The window opens at 820 x 516 and keeps that size whatever the pages show: every tab, every
// control of every page in each of its modes, and the bottom buttons lie inside it, whole; under
// a skin that leaves tabs to the style and under the one that pads and borders them.
TEST_F(AdvancedOptionsTest, WindowAndEveryPageFitItsSize) {
  // Takes the skin off again in its destructor, which also runs when an ASSERT leaves the test
  // early. The style sheet applies to the whole application and would change the sizes in later
  // tests.
  struct TPlainAfter {
    ~TPlainAfter() { ApplyApplicationStyleSheet(QString()); }
  } PlainAfter;
  for (const int Skin : {1, 10}) {
    const std::string SkinName = "skin " + std::to_string(Skin);
    QString Sheet, Error;
    ASSERT_TRUE(LoadSkinSheet(DataFolder() + QStringLiteral("Skins/%1.qss").arg(Skin), Sheet, Error))
        << Error.toStdString();
    ApplyApplicationStyleSheet(Sheet);
    TOptionsInfo Info;
    TAdvancedOptionsWindow W(&Info, nullptr, nullptr);
    W.show(); // as its opener shows it
    QApplication::processEvents();
    ASSERT_EQ(W.size(), QSize(820, 516)) << SkinName;
    // Checks the window as it stands now: still at its fixed size, with every visible child inside
    // it and no caption cut. Pending events run first, so that a layout change caused by the last
    // click is finished.
    auto Fits = [&](const std::string &Where) {
      QApplication::processEvents();
      EXPECT_EQ(W.size(), QSize(820, 516)) << SkinName << ", " << Where;
      for (QWidget *C : W.findChildren<QWidget *>()) {
        // Hidden children have no meaningful place, and a child that is a window of its own does
        // not have to lie inside this one.
        if (!C->isVisible() || C->window() != &W)
          continue;
        // A child's position is relative to its parent, so it is mapped to the window before the
        // comparison.
        const QRect R(C->mapTo(&W, QPoint(0, 0)), C->size());
        EXPECT_TRUE(W.rect().contains(R))
            << SkinName << ", " << Where << ": " << C->objectName().toStdString();
        // Captions whole: boxes and radios at their size, other captions at their text's width.
        const auto *B = qobject_cast<QAbstractButton *>(C);
        const auto *L = qobject_cast<QLabel *>(C);
        const QString Text = B ? B->text() : (L ? L->text() : QString());
        // A box or radio also needs room for its indicator, which sizeHint() includes; for other
        // captions the width of the text is enough.
        if (qobject_cast<QCheckBox *>(C) || qobject_cast<QRadioButton *>(C)) {
          EXPECT_GE(C->width(), C->sizeHint().width())
              << SkinName << ", " << Where << ": " << Text.toStdString();
        } else if (!Text.isEmpty()) {
          EXPECT_GE(C->width(), C->fontMetrics().horizontalAdvance(Text))
              << SkinName << ", " << Where << ": " << Text.toStdString();
        }
      }
    };
    QTabBar *Bar = W.Pages->tabBar();
    // Tabs run from left to right, so if the last one ends inside the bar the others do too.
    EXPECT_LE(Bar->tabRect(Bar->count() - 1).right(), Bar->width()) << SkinName;
    for (int Page = 0; Page < W.Pages->count(); ++Page) {
      const std::string Name = Bar->tabText(Page).trimmed().toStdString();
      QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->tabRect(Page).center());
      ASSERT_EQ(W.Pages->currentIndex(), Page) << Name;
      QWidget *P = W.Pages->currentWidget();
      // The page's tick box is its first box, shown bold.
      QCheckBox *Tick = nullptr;
      // Recognises the page's main box by its bold font, not by its name or place, so a new page
      // needs one as well to pass.
      for (QCheckBox *C : P->findChildren<QCheckBox *>())
        if (C->font().bold())
          Tick = C;
      ASSERT_TRUE(Tick) << Name;
      QTest::mouseClick(Tick, Qt::LeftButton, {}, QPoint(8, Tick->height() / 2));
      // The page's controls depend on this box, so it must be on before the modes are tried.
      // Default options start with it clear, which is why one click is enough.
      ASSERT_TRUE(Tick->isChecked()) << Name;
      Fits(Name);
      // Each mode of the page, with every other box of it ticked.
      QList<QRadioButton *> Modes;
      for (QRadioButton *R : P->findChildren<QRadioButton *>())
        if (R->isVisible())
          Modes << R;
      // A page without radio buttons gets a single null entry, so that the loop below still runs
      // once and ticks its other boxes.
      if (Modes.isEmpty())
        Modes << nullptr;
      for (QRadioButton *Mode : Modes) {
        if (Mode)
          QTest::mouseClick(Mode, Qt::LeftButton, {}, QPoint(8, Mode->height() / 2));
        // Boxes that are already ticked are left alone, since a click would clear them. They stay
        // ticked from one mode to the next, and a box that appears with a later mode is ticked
        // then.
        for (QCheckBox *C : P->findChildren<QCheckBox *>())
          if (C != Tick && C->isVisible() && !C->isChecked()) {
            QTest::mouseClick(C, Qt::LeftButton, {}, QPoint(8, C->height() / 2));
            // A tick can show or hide other controls, so this is settled before the next box is
            // tested for being visible.
            QApplication::processEvents();
          }
        Fits(Name + (Mode ? " / " + Mode->text().toStdString() : std::string()));
      }
    }
  }
}
