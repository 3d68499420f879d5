// The settings window: every page's controls against the settings both ways, the corrections on
// showing, the refusals of OK and the opening commands.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "MainWinTestUtils.h"
#include "SettingsTestUtils.h"
#include "ShellTestUtils.h"
#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow.h"
#include "browser/MainFrame.h"
#include "viewer/ViewerInput.h"

using namespace twtest;

namespace {

// How a row's number maps to the setting and its control. With kCheck a ticked box is 1, with
// kInverse an unticked one. kTrueIs0 and kTrueIs1 name the combo item that stands for true. kIndex
// takes the number as it is, for combos, sliders and spin boxes alike, and kColor carries a
// colour.
enum TKind { kCheck, kInverse, kIndex, kTrueIs0, kTrueIs1, kColor };

// One setting and the control that edits it, both found by name at run time. Shown and Chosen must
// differ in a new row too: with equal numbers the test would pass even if OK stored nothing.
struct TRoundTrip {
  const char *Setting, *Control;
  TKind Kind;
  int Shown, Chosen; // the stored value shown, then the value chosen in the control
};

// clang-format off
const TRoundTrip RoundTrips[] = {
  // Viewer
  {"RepeatMode", "ChkRepeatMode", kCheck, 1, 0},
  {"DisplayFilenameInFull", "ChkDisplayFilename", kCheck, 0, 1},
  {"FilenameInFullBold", "ChkFilenameBold", kCheck, 1, 0},
  {"FilenameInFullTop", "FilenamePos", kTrueIs0, 0, 1},
  {"FilenameInFullTransparent", "ChkFilenameInFullTransparent", kInverse, 1, 0},
  {"SmoothView2", "ChkSmoothMode", kCheck, 0, 1},
  {"ViewerZoomFilter", "ZoomFilterList", kIndex, 1, 0},
  {"LeftRightForNextPrev", "ChkLeftRight", kCheck, 1, 0},
  {"LeftForNext", "ChkClickForNext", kTrueIs0, 0, 1},
  {"ShowWindowTaskBar", "ChkShowWinTaskBar", kCheck, 1, 0},
  {"BrowserType", "DefaultBrowserStyleList", kIndex, 0, 1},
  {"ConfirmOnESCExit", "ChkConfirmOnESCExit", kCheck, 0, 1},
  {"ShowOverwriteConfirmation", "ChkOverwriteConfirm", kCheck, 0, 1},
  {"AutoOrientation", "ChkAutoOrientation", kCheck, 0, 1},
  {"LaunchMode", "LaunchMode", kIndex, 2, 0},
  {"DefaultUnit", "DefaultUnit", kIndex, 1, 0},
  {"AutoHideMouseCursorInFullScreen", "ChkAutoHideCursor", kCheck, 0, 1},
  {"ArrowKeysForScroll", "ArrowKeysList", kTrueIs0, 0, 1},
  {"NoHourglassCursorInFullScreen", "ChkNoHourglassCursorInFullScreen", kCheck, 1, 0},
  {"ShowHiddenFiles", "ChkShowHiddenFiles", kCheck, 1, 0},
  {"CropBoardAutoLoad", "ChkAutoLoadInCropBoard", kCheck, 0, 1},
  {"MouseWheelFunction", "MouseWheelList", kIndex, 2, 1},
  {"SingleFileDeletion", "SingleFileDeletionList", kIndex, 3, 2},
  {"ResetImagePosition", "ChkResetImagePosition", kCheck, 0, 1},
  {"RemindChanges", "ChkRemindChanges", kCheck, 0, 1},
  {"DragBehavior", "DragBehavior", kIndex, 2, 1},
  {"BestFitWhenOpen", "OpenImagesIn", kIndex, 3, 5},
  {"FullBKColor", "FullScreenBKColor", kColor, 0x102030, 0x405060},
  {"NormalBKColor", "NormalScreenBKColor", kColor, 0x112233, 0x445566},
  {"FilenameInFullColor", "FilenameFontColor", kColor, 0x00FF00, 0x0000FF},
  {"FilenameInFullBKColor", "FilenameBKColor", kColor, 0x010203, 0x040506},
  {"FilenameInFullOpacity", "FilenameInFullOpacity", kIndex, 40, 65},
  // Thumbnail
  {"ThumbnailBorder", "ThumbNailBorder", kIndex, 0, 1},
  {"ShowFileName", "ChkShowThumbFilename", kCheck, 0, 1},
  {"BorderColor", "BorderColor", kColor, 0x111111, 0x222222},
  {"SelectedBorderColor", "SelectedBorderColor", kColor, 0x333333, 0x444444},
  {"SizeLabelColor", "SizeLabelColor", kColor, 0x555555, 0x666666},
  {"BrowserBKColor", "BrowserBKColor", kColor, 0x777777, 0x888888},
  {"BrowserTextColor", "BrowserTextColor", kColor, 0x999999, 0xAAAAAA},
  {"TagColor", "TagColor", kColor, 0xBBBBBB, 0xCCCCCC},
  {"DragIndicatorColor", "DragIndicatorColor", kColor, 0xDDDDDD, 0xEEEEEE},
  {"FolderTreeBKColor", "FolderTreeBKColor", kColor, 0x123456, 0x654321},
  {"FolderTreeTextColor", "FolderTreeTextColor", kColor, 0x0A0B0C, 0x0C0B0A},
  {"VideoThumbnail", "VideoThumbnail", kTrueIs1, 0, 1},
  {"ShowFloatingHintBox", "ChkShowFloatingHintBox", kCheck, 0, 1},
  {"EnableImageTagging", "ChkEnableImageTagging", kCheck, 1, 0},
  {"EasyTag", "EasyTag", kCheck, 1, 0},
  {"ShowFolders", "FoldersInBrowser", kIndex, 2, 1},
  {"HotTrack", "HotTrack", kCheck, 0, 1},
  // Magnifier
  {"MagnifierShape", "MagnifierShapeComboBox", kIndex, 1, 2},
  {"MagnifierBKColor", "MagnifierBackground", kColor, 0x808081, 0x818080},
  {"MagnifierSmooth", "ChkMagnifierSmooth", kCheck, 0, 1},
  // JPEG
  {"JPEGQuality", "BrightSlide", kIndex, 55, 77},
  {"UseOriginalJPEGQuality", "ChkUseOriginalJPEGQuality", kCheck, 0, 1},
  {"JPEGSubsampling", "JPEGSubSampling", kIndex, 0, 1},
  {"JPEGHuffman", "ChkJPEGHuffman", kCheck, 0, 1},
  // RAW
  {"CanonRawViewSize", "CanonViewSizeList", kIndex, 2, 1},
  {"ProcessRaw", "ProcessRawList", kIndex, 1, 0},
  {"RawQuick", "ChkRawHightQuality", kInverse, 0, 1},
  {"RawAutoWhite", "ChkRawAutoWhite", kCheck, 1, 0},
  {"RawCameraWhite", "ChkRawCameraWhite", kCheck, 0, 1},
  // Dual Monitor, CMS
  {"PreviewOn2ndScreen", "ChkPreviewOn2ndScreen", kCheck, 1, 0},
  {"SlideshowOn2ndScreen", "ChkSlideshowOn2ndScreen", kCheck, 1, 0},
  {"UseCMS", "ChkUseCMS", kCheck, 1, 0},
};
// clang-format on

void SetStored(TProgramSettings &S, const TRoundTrip &R, int Value) {
  // The variant's type follows the kind, as Stored reads it back by the same rule: a TColor, an
  // int, or a bool for the four remaining kinds.
  const QVariant V = R.Kind == kColor ? QVariant::fromValue(TColor(Value))
                     : R.Kind == kIndex ? QVariant(Value)
                                        : QVariant(Value != 0);
  // A name that is not a declared property makes setProperty return false, so a misspelt row fails
  // here under its own name. The assertion leaves only this function; the caller's loop goes on
  // with the next row.
  ASSERT_TRUE(S.setProperty(R.Setting, V)) << R.Setting;
}

// Brings the property back to the row's int, so that it compares directly with Shown or Chosen. A
// flag gives 0 or 1.
int Stored(const TProgramSettings &S, const TRoundTrip &R) {
  const QVariant V = S.property(R.Setting);
  if (R.Kind == kColor)
    return V.value<TColor>();
  return R.Kind == kIndex ? V.toInt() : int(V.toBool());
}

// The control's value in the row's terms (a check's state, an item, a colour).
int Shown(TSettingsWindow &W, const TRoundTrip &R) {
  // The lookup goes by object name and takes any class; the casts below then find out which sort
  // of control it is. A missing control gives null, which fails every cast and ends at the failure
  // message.
  QObject *C = W.findChild<QObject *>(QLatin1String(R.Control));
  // RawQuick is a kInverse row with 0 shown, so its box must be ticked for this to return 0.
  if (auto *B = qobject_cast<QCheckBox *>(C))
    return R.Kind == kInverse ? !B->isChecked() : B->isChecked();
  // The combo's item is turned back into the flag. FilenameInFullTop is kTrueIs0 with 0 shown, so
  // item 1 must be selected: 1 == 0 is false, which gives 0.
  if (auto *L = qobject_cast<QComboBox *>(C))
    return R.Kind == kTrueIs0 ? L->currentIndex() == 0 : R.Kind == kTrueIs1 ? L->currentIndex() == 1
                                                                          : L->currentIndex();
  if (auto *P = qobject_cast<TColorPanel *>(C))
    return P->Color();
  if (auto *Sl = qobject_cast<QSlider *>(C))
    return Sl->value();
  if (auto *Sp = qobject_cast<QSpinBox *>(C))
    return Sp->value();
  // Reached for a missing control and also for one of a class not handled above. No row uses -1,
  // so the caller's comparison fails as well.
  ADD_FAILURE() << "no control " << R.Control;
  return -1;
}

// The reverse of Shown, and it must keep the same mapping: for kTrueIs0 a 1 selects item 0, for
// kInverse a 1 clears the box. It does nothing for a control it cannot find, since Shown has
// already reported that one.
void Choose(TSettingsWindow &W, const TRoundTrip &R, int Value) {
  QObject *C = W.findChild<QObject *>(QLatin1String(R.Control));
  if (auto *B = qobject_cast<QCheckBox *>(C))
    B->setChecked(R.Kind == kInverse ? !Value : Value);
  else if (auto *L = qobject_cast<QComboBox *>(C))
    L->setCurrentIndex(R.Kind == kTrueIs0 ? (Value ? 0 : 1) : R.Kind == kTrueIs1 ? (Value ? 1 : 0) : Value);
  else if (auto *P = qobject_cast<TColorPanel *>(C))
    P->SetColor(Value);
  else if (auto *Sl = qobject_cast<QSlider *>(C))
    Sl->setValue(Value);
  else if (auto *Sp = qobject_cast<QSpinBox *>(C))
    Sp->setValue(Value);
}

// A main window and a settings window on top of recorded message boxes and fake associations. The
// member order matters: Messages and Associations are built before the windows and destroyed after
// them, so neither hook nor back end points to a dead object while a window lives.
struct TSettingsFixture {
  TMessageRecorder Messages;
  TFakeAssociations Associations;
  std::unique_ptr<TMainWin> Win;
  std::unique_ptr<TSettingsWindow> W;
  explicit TSettingsFixture(const std::function<void(TProgramSettings &)> &Adjust = {}) {
    // The fake goes in before any window exists, so that nothing done at the start can reach the
    // real associations.
    SetAssociationBackend(&Associations);
    Win = StartMainWin({}, Adjust);
    W = std::make_unique<TSettingsWindow>(Win.get());
  }
  ~TSettingsFixture() {
    // The settings window was built on the main window's pointer, so it goes first. Win itself
    // follows only after this body, when the back end has already been taken out.
    W.reset();
    SetAssociationBackend(nullptr);
  }
  TProgramSettings &S() { return *Win->ProgramSettings(); }
};

} // namespace

// Runs the whole table through one window: the Shown values are stored, FormShow must bring them
// into the controls, then the Chosen values are set and OK must bring them back into the settings.
TEST(SettingsWindow, EveryPageShowsItsSettingsAndOKStoresTheControls) {
  TSettingsFixture Fx([](TProgramSettings &S) {
    for (const TRoundTrip &R : RoundTrips)
      SetStored(S, R, R.Shown);
    // Brightness is stored in thousandths and shown as a decimal: 1500 appears as 1.5, and 2.25
    // comes back as 2250.
    S.RawBrightness = 1500;
    // The start folder is a string that holds either an item number, as here, or a path, which
    // shows as item 2.
    S.StartUpFolder = QStringLiteral("1");
  });
  TSettingsWindow &W = *Fx.W;
  W.FormShow();
  // All rows are compared before the first control is changed, because changing one control may
  // affect another.
  for (const TRoundTrip &R : RoundTrips)
    EXPECT_EQ(Shown(W, R), R.Shown) << R.Control;
  EXPECT_DOUBLE_EQ(W.RawBrightness->value(), 1.5);
  EXPECT_EQ(W.startFolderList->currentIndex(), 1);
  EXPECT_EQ(W.ProcessRawList->count(), 3);

  // Every control is set before the single OK, so a control that overwrites another row's setting
  // shows up in the comparison below.
  for (const TRoundTrip &R : RoundTrips)
    Choose(W, R, R.Chosen);
  W.RawBrightness->setValue(2.25);
  W.startFolderList->setCurrentIndex(0);
  W.BntOKClick();
  // An empty list means that OK found nothing to refuse; otherwise the texts are printed.
  EXPECT_TRUE(Fx.Messages.Texts.isEmpty()) << Fx.Messages.Texts.join("|").toStdString();
  // Tag is 1 after an accepted OK and stays 0 after a refused one, as RefusalsStoreNothing checks.
  EXPECT_EQ(W.property("Tag").toInt(), 1);
  for (const TRoundTrip &R : RoundTrips)
    EXPECT_EQ(Stored(Fx.S(), R), R.Chosen) << R.Setting;
  EXPECT_EQ(Fx.S().RawBrightness, 2250);
  EXPECT_EQ(Fx.S().StartUpFolder, QStringLiteral("0"));
  // The settings file holds the new values at once.
  TMainWin Reader;
  // This second main window has a settings object of its own, so 77 and 1 can reach it only
  // through the file that OK has written.
  Reader.ChooseSettingsFolder();
  Reader.LoadSettings();
  EXPECT_EQ(Reader.ProgramSettings()->JPEGQuality, 77);
  EXPECT_EQ(Reader.ProgramSettings()->MouseWheelFunction, 1);
}

// Each case puts an odd value into the settings through Stored, opens the window on it and lets
// Check look at the controls and, where it matters, at what is stored afterwards.
TEST(SettingsWindow, ShowingCorrectsOddStoredValues) {
  // Declared ahead of the table because two of the lambdas hold it by reference, and the folder
  // has to exist while they run.
  TempDir D;
  struct {
    const char *What;
    std::function<void(TProgramSettings &)> Stored;
    std::function<void(TSettingsFixture &)> Check;
  } const Cases[] = {
      {"a missing start folder shows the first item",
       [](TProgramSettings &S) { S.StartUpFolder = QStringLiteral("/no/such/folder"); },
       [](TSettingsFixture &F) {
         EXPECT_EQ(F.W->startFolderList->currentIndex(), 0);
         // The name field belongs to item 2 and stays hidden while the first item is selected.
         EXPECT_TRUE(F.W->startupFolderName->isHidden());
       }},
      {"an existing start folder shows item 2 with its name",
       [&](TProgramSettings &S) { S.StartUpFolder = QStringLiteral("  ") + D.path() + QStringLiteral(" "); },
       [&](TSettingsFixture &F) {
         // The stored path has blanks around it, and the window must trim them before it looks for
         // the folder. Untrimmed, the path would name no folder and item 0 would be shown.
         EXPECT_EQ(F.W->startFolderList->currentIndex(), 2);
         EXPECT_EQ(F.W->startupFolderName->text(), D.path());
       }},
      {"ShowFolders 5 shows and stores the first item",
       [](TProgramSettings &S) { S.ShowFolders = 5; },
       [](TSettingsFixture &F) {
         // The list shows item 0 for the unknown 5, and it takes an OK to put that 0 into the
         // settings.
         EXPECT_EQ(F.W->FoldersInBrowser->currentIndex(), 0);
         F.W->BntOKClick();
         EXPECT_EQ(F.S().ShowFolders, 0);
       }},
      {"MouseWheelFunction 7 becomes 0 even on Cancel",
       [](TProgramSettings &S) { S.MouseWheelFunction = 7; },
       [](TSettingsFixture &F) {
         EXPECT_EQ(F.W->MouseWheelList->currentIndex(), 0);
         // Cancel, not OK, closes the window here, and the settings still hold 0 instead of 7. The
         // correction therefore does not depend on storing the controls.
         F.W->BntCancelClick();
         EXPECT_EQ(F.S().MouseWheelFunction, 0);
       }},
      {"an opacity above 100 shows as 100",
       [](TProgramSettings &S) { S.FilenameInFullOpacity = 250; },
       [](TSettingsFixture &F) { EXPECT_EQ(F.W->FilenameInFullOpacity->value(), 100); }},
      {"RAW brightness 0.05 stores 100",
       [](TProgramSettings &) {},
       [](TSettingsFixture &F) {
         // In thousandths 0.05 would be 50, but the stored value must not fall below 100.
         F.W->RawBrightness->setValue(0.05);
         F.W->BntOKClick();
         EXPECT_EQ(F.S().RawBrightness, 100);
       }},
      {"the magnifier's Full stores size 0",
       [](TProgramSettings &) {},
       [](TSettingsFixture &F) {
         // Item 9 of the size list is Full, which is stored as 0 and not as a pixel count. Item 4
         // of the other list is the factor 3.0.
         F.W->MagnifierSizeCombox->setCurrentIndex(9);
         F.W->MagnifierCombox->setCurrentIndex(4);
         F.W->BntOKClick();
         EXPECT_EQ(F.S().MagnifierSize, 0);
         // The viewer's input object has the new size and factor right after OK, without a
         // restart.
         EXPECT_EQ(F.Win->MainFrame()->Rooms().ViewInput().MagnifierSizePx(), 0);
         EXPECT_DOUBLE_EQ(F.Win->MainFrame()->Rooms().ViewInput().MagnifierFactor(), 3.0);
       }},
  };
  // A new fixture for each case keeps one case's corrections out of the next. The trace adds the
  // case's text to a failure inside its lambda.
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.What);
    TSettingsFixture Fx(C.Stored);
    Fx.W->FormShow();
    C.Check(Fx);
  }
}

// With a single screen the second-screen page shows two labels in place of its check boxes, and
// the Reset button appears on some pages only.
TEST(SettingsWindow, OneMonitorShowsTheTwoLabelsAndResetOnlyOnItsPages) {
  TSettingsFixture Fx;
  TSettingsWindow &W = *Fx.W;
  W.FormShow();
  // The expectations below hold for one screen only, so on a machine with more the test stops
  // here.
  ASSERT_EQ(QGuiApplication::screens().size(), 1);
  // isHidden reports whether the widget itself was hidden, so the check works even if the dialog
  // is not on the screen.
  EXPECT_FALSE(W.PreviewOn2ndLabel1->isHidden());
  EXPECT_FALSE(W.PreviewOn2ndLabel2->isHidden());
  EXPECT_TRUE(W.ChkPreviewOn2ndScreen->isHidden());
  EXPECT_TRUE(W.ChkSlideshowOn2ndScreen->isHidden());
  for (int Page = 0; Page < W.Pages->count(); ++Page) {
    W.Pages->setCurrentIndex(Page);
    // Reset belongs to pages 0 to 4 and 6; on 5 and on 7 to 10 it is hidden. isVisibleTo asks
    // whether the button would show if the window did.
    EXPECT_EQ(W.BntReset->isVisibleTo(&W), Page <= 4 || Page == 6) << Page;
  }
  EXPECT_EQ(W.Pages->count(), 11);
  EXPECT_EQ(W.Pages->tabText(7), QStringLiteral("Associations"));
}

// Each case makes several valid changes and one bad one. OK has to find the bad one before it
// stores anything, so settings, associations and favorites must all be as they were.
TEST(SettingsWindow, RefusalsStoreNothing) {
  // Message is the one text expected, and Page is the tab that OK must bring forward, where the
  // bad value can be corrected.
  struct {
    const char *What;
    std::function<void(TSettingsWindow &)> Change;
    const char *Message;
    int Page;
  } const Cases[] = {
      {"a specified start folder that is empty",
       [](TSettingsWindow &W) {
         W.startFolderList->setCurrentIndex(2);
         W.startupFolderName->setText(QString());
       },
       "Specified startup folder does not exist.", 0},
      {"a JPEG quality below 10",
       [](TSettingsWindow &W) { W.BrightSlide->setValue(9); },
       "JPEG quality cannot be less than 10", 3},
      {"a database folder that does not exist",
       [](TSettingsWindow &W) { W.DBPath->setText(QStringLiteral("/no/such/db/folder")); },
       "Cannot create the database file in the specified location.", 1},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.What);
    TSettingsFixture Fx;
    TSettingsWindow &W = *Fx.W;
    // One favorite exists before the window is shown. If OK stored the emptied list in spite of
    // the refusal, the size check at the end would find 0.
    Fx.Win->Favorites().push_back(TExProgram{QStringLiteral("Old"), QStringLiteral("/"), -1, {}});
    W.FormShow();
    const TColor Before = Fx.S().BrowserBKColor;
    W.BrowserBKColor->SetColor(0x010101);
    W.AssocBoxes[0]->setChecked(true);
    W.FavListView->clear();
    // The list is cleared directly, so the flag that marks the favorites as changed is set by
    // hand.
    W.FFavoritesChanged = true;
    C.Change(W);
    W.BntOKClick();
    // Comparing the whole list also proves that just one box appeared.
    EXPECT_EQ(Fx.Messages.Texts, QStringList(QString::fromUtf8(C.Message)));
    EXPECT_EQ(W.Pages->currentIndex(), C.Page);
    EXPECT_EQ(W.property("Tag").toInt(), 0);
    EXPECT_EQ(Fx.S().BrowserBKColor, Before);
    EXPECT_TRUE(Fx.Associations.Changes.empty());
    ASSERT_EQ(Fx.Win->Favorites().size(), 1u);
    EXPECT_EQ(Fx.Win->Favorites()[0].DisplayName, QStringLiteral("Old"));
  }
}

// A quality below the limit that is already in the settings must not be raised silently: the
// slider stays below 10, OK refuses although nobody touched it, and the 5 remains.
TEST(SettingsWindow, JPEGQualityOfFiveLeavesTheSliderAndOKRefuses) {
  TSettingsFixture Fx([](TProgramSettings &S) { S.JPEGQuality = 5; });
  // Loading corrects the file's value; the dialog sees what is in the object.
  Fx.S().JPEGQuality = 5;
  Fx.W->FormShow();
  // Only the bound is checked, since the slider's exact position for 5 does not matter here.
  EXPECT_LT(Fx.W->BrightSlide->value(), 10);
  Fx.W->BntOKClick();
  EXPECT_EQ(Fx.Messages.Texts, QStringList("JPEG quality cannot be less than 10"));
  EXPECT_EQ(Fx.S().JPEGQuality, 5);
  // Slider and edit move together.
  Fx.W->BrightEdit->setValue(42);
  EXPECT_EQ(Fx.W->BrightSlide->value(), 42);
}

// A box's index is the type index of the back end, so AssocBoxes[3] stands for State[3].
TEST(SettingsWindow, AssociationBoxesFollowTheBackEndAndOKAppliesOnlyChanges) {
  TSettingsFixture Fx;
  // The states are set after the window was built, so FormShow has to ask the back end rather than
  // rely on something read earlier.
  Fx.Associations.State[0] = true; // JPEG
  Fx.Associations.State[3] = true; // TIFF
  TSettingsWindow &W = *Fx.W;
  W.FormShow();
  EXPECT_TRUE(W.AssocBoxes[0]->isChecked());
  EXPECT_TRUE(W.AssocBoxes[3]->isChecked());
  EXPECT_FALSE(W.AssocBoxes[1]->isChecked());
  W.AssocBoxes[0]->setChecked(false);
  W.AssocBoxes[4]->setChecked(true); // PNG
  W.BntOKClick();
  // Boxes 0 and 4 differ from the back end and are applied in index order. Box 3 was left ticked
  // and must not be set a second time.
  EXPECT_EQ(Fx.Associations.Changes, (std::vector<std::pair<int, bool>>{{0, false}, {4, true}}));
  // Two changes give a single notification, sent for the whole OK.
  EXPECT_EQ(Fx.Associations.Notifies, 1);
  EXPECT_TRUE(Fx.Associations.FolderCommandTexts.isEmpty());
  // The folder command follows its box, named by the main window's text.
  W.FormShow();
  EXPECT_FALSE(W.ChkFolderResisted->isChecked());
  W.ChkFolderResisted->setChecked(true);
  W.BntOKClick();
  EXPECT_TRUE(Fx.Associations.FolderCommand);
  EXPECT_EQ(Fx.Associations.FolderCommandTexts, QStringList("Browse with Tallowick"));
  W.FormShow();
  EXPECT_TRUE(W.ChkFolderResisted->isChecked());
  W.BntAllExtClick();
  // The folder box was ticked before the click, so this shows only that the button leaves it
  // ticked.
  EXPECT_TRUE(W.ChkFolderResisted->isChecked());
  for (QCheckBox *B : W.AssocBoxes)
    EXPECT_TRUE(B->isChecked());
  W.BntNoneExtClick();
  for (QCheckBox *B : W.AssocBoxes)
    EXPECT_FALSE(B->isChecked());
}

// Three commands open the settings on different pages, but all must use the window that the first
// of them created.
TEST(SettingsWindow, CommandsOpenTheOneWindowOnTheirPage) {
  TSettingsFixture Fx;
  TMainWin &Win = *Fx.Win;
  QList<int> Pages;
  // The callback notes the page that each opened dialog shows. Its cast is valid only while these
  // commands open nothing but settings windows, which the list of names below confirms.
  TModalForms Forms(mrCancel, [&](QDialog *D) { Pages << static_cast<TSettingsWindow *>(D)->Pages->currentIndex(); });
  Win.OrganizeFavorites1Click(nullptr);
  ASSERT_TRUE(Win.FConfigWindow);
  QObject *First = Win.FConfigWindow;
  auto *W = qobject_cast<TSettingsWindow *>(First);
  ASSERT_TRUE(W);
  // Page 3 is neither of the pages that the other two commands ask for, so the 3 in the result can
  // only be the remembered one.
  W->Pages->setCurrentIndex(3);
  Win.Settings1Click(nullptr); // remembers its page
  Win.MainFrame()->Context_AddRemoveProgramsClick();
  EXPECT_EQ(Pages, (QList<int>{8, 3, 9}));
  EXPECT_EQ(Forms.Shown, QStringList({"SettingsWindow", "SettingsWindow", "SettingsWindow"}));
  // The same pointer after three openings means that the window was kept and shown again.
  EXPECT_EQ(Win.FConfigWindow, First);
  EXPECT_EQ(W->windowTitle(), QStringLiteral("Settings"));
}
