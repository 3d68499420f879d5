// The menu items and keys of the selection and quick-operation commands: each route leaves the
// viewer exactly as a direct call of its command does.

#include <QAbstractItemView>
#include <QAction>
#include <QImage>

#include "MainWinTestUtils.h"
#include "OpsFixture.h"
#include "controls/FileListView.h"
#include "platform/Clipboard.h"
#include "platform/base/VirtualKeys.h"
#include "viewer/ViewerInput.h"
#include "browser/ListInput.h"
#include "editing/Editing.h"

using namespace opstest;

namespace {

// Checks that a menu item or key press has the same effect as calling its command directly. Tables
// pair each route with its command, and every pair goes through ExpectSameAsDirect, which prepares
// the viewer, runs the command, prepares it again and runs the route. The two outcomes are
// compared as text snapshots taken by State. The main window lives through a whole table, so
// Prepare has to put back whatever a snapshot reads. Start must come before the first comparison,
// because preparing uses the frame it sets.
struct TKeyRoute {
  int Key;
  TShiftState Shift;
  std::function<void(TMainFrame &)> Command;
};

class OpsRoutesTest : public OpsTest {
protected:
  // A pattern with a rectangle selection and a 50 x 20 image on the clipboard.
  void Prepare() {
    // Prepare runs twice for each route, so anything it left as it was would carry over from the
    // direct call into the route's run. Showing the pattern anew also empties the undo history,
    // which makes the undo counts of both runs comparable.
    ShowPattern(40, 30);
    Fr->Rooms().ViewInput().SetSelectKind(1);
    Fr->Img.Select(10, 8, 20, 16);
    Fr->Img.SetZoom(100);
    // Cleared so that messages from the direct call don't end up in the route's snapshot.
    Messages.clear();
    // State sees only the clipboard image's width and height, so a copy is noticed by its size. 50
    // x 20 therefore has to differ from the 40 x 30 pattern.
    QImage Image(50, 20, QImage::Format_RGB32);
    Image.fill(0x204060);
    Clipboard()->SetImage({}, Image);
  }
  // What a command can change: the image, its undo entry, the selection, the zoom, the messages
  // and the clipboard.
  QString State() {
    // One corner pixel stands for the image's colours. In the untouched pattern it is red 30,
    // green 30, blue 20, and the size reads 40x30.
    const TPxPixelBGR24 P = Pixel(0, 0);
    const TRect S = Fr->Img.SelectionRect();
    // Each arg() fills the lowest-numbered marker left, so the calls must stay in the order of the
    // numbers.
    return QStringLiteral("%1 undo %2 '%3' pixel %4,%5,%6 sel %7 %8,%9,%10,%11 zoom %12 msg %13 clip %14x%15")
        .arg(Size())
        .arg(Fr->Img.Proc()->UndoCount())
        .arg(Fr->Img.Proc()->GetUndoCaption(0))
        .arg(P.r)
        .arg(P.g)
        .arg(P.b)
        .arg(Fr->Img.Selected())
        .arg(S.Left)
        .arg(S.Top)
        .arg(S.Right)
        .arg(S.Bottom)
        .arg(Fr->Img.Zoom())
        .arg(Messages.join('|'))
        .arg(Clipboard()->Image().width())
        .arg(Clipboard()->Image().height());
  }
  // Direct runs first and sets the expected snapshot; Route then has to reproduce it from the same
  // starting state.
  void ExpectSameAsDirect(const std::function<void()> &Route, const std::function<void()> &Direct) {
    Prepare();
    const QString Before = State();
    Direct();
    const QString Expected = State();
    // Without this check, a command without visible effect would match a route that reaches
    // nothing, and the comparison below would pass for the wrong reason.
    EXPECT_NE(Expected, Before) << "the command changed nothing";
    Prepare();
    Route();
    EXPECT_EQ(State(), Expected);
  }
  // N is deduced from the table, so added rows are run without a count to update. A mismatch
  // doesn't end the loop; the trace names the row by its key code, for example 86 for 'V'.
  template <size_t N>
  void ExpectKeysReachCommands(const TKeyRoute (&Keys)[N], const std::function<void(int &, TShiftState)> &Press) {
    for (const TKeyRoute &K : Keys) {
      SCOPED_TRACE(::testing::Message() << "key " << K.Key << " shift " << K.Shift.toInt());
      ExpectSameAsDirect(
          [&] {
            // Press takes the key by reference, so the handler gets a copy and the constant table
            // keeps its value.
            int Key = K.Key;
            Press(Key, K.Shift);
          },
          [&] { K.Command(*Fr); });
    }
  }
};

// The modifiers are part of a route: 'V' alone flips vertically, while 'V' with Ctrl pastes.
const TShiftState None{};
const TShiftState Ctrl = ssCtrl;
const TShiftState CtrlShift = ssCtrl | ssShift;

TEST_F(OpsRoutesTest, MenuItemsReachTheirCommands) {
  // Items are paired by the command they reach, not by matching names: Paste1 goes with
  // Paste2Click, and Paste2 with Paste1Click.
  const std::pair<const char *, std::function<void(TMainFrame &)>> Items[] = {
      {"Copy1", [](TMainFrame &F) { F.Rooms().Editing().CopyBitmap1Click(); }},
      {"Paste1", [](TMainFrame &F) { F.Rooms().Editing().Paste2Click(); }},
      {"RotateLeft1", [](TMainFrame &F) { F.Rooms().Editing().RotateLeft1Click(); }},
      {"RotateRight1", [](TMainFrame &F) { F.Rooms().Editing().RotateRight1Click(); }},
      {"FlipHorizontal1", [](TMainFrame &F) { F.Rooms().Editing().FlipHorizontal1Click(); }},
      {"FlipVertical1", [](TMainFrame &F) { F.Rooms().Editing().FlipVertical1Click(); }},
      {"N256Colors8bit1", [](TMainFrame &F) { F.Rooms().Editing().ReduceColors(256); }},
      {"N16Colors4bit1", [](TMainFrame &F) { F.Rooms().Editing().ReduceColors(16); }},
      {"N2Color21bit1", [](TMainFrame &F) { F.Rooms().Editing().ReduceColors(2); }},
      {"CountColors1", [](TMainFrame &F) { F.Rooms().Editing().CountColors1Click(); }},
      {"GrayScale1", [](TMainFrame &F) { F.Rooms().Editing().GrayScale1Click(); }},
      {"Sepia1", [](TMainFrame &F) { F.Rooms().Editing().Sepia1Click(); }},
      {"Negative1", [](TMainFrame &F) { F.Rooms().Editing().Nagetive1Click(); }},
      {"ObscureBlur1", [](TMainFrame &F) { F.Rooms().Editing().ObscureBlur1Click(); }},
      {"EdgeDetect1", [](TMainFrame &F) { F.Rooms().Editing().EdgeDetect1Click(); }},
      {"None1", [](TMainFrame &F) { F.Rooms().Editing().ClearSelection1Click(); }},
      {"InvertSelection1", [](TMainFrame &F) { F.Rooms().Editing().InvertSelection1Click(); }},
      {"ZoomtoWindow1", [](TMainFrame &F) { F.Rooms().Editing().ZoomIn2Click(); }},
      {"Copy2", [](TMainFrame &F) { F.Rooms().Editing().CopytoClip1Click(); }},
      {"Cut1", [](TMainFrame &F) { F.Rooms().Editing().CuttoClipboard1Click(); }},
      {"Paste2", [](TMainFrame &F) { F.Rooms().Editing().Paste1Click(); }},
      {"Crop1", [](TMainFrame &F) { F.Rooms().Editing().Crop1Click(); }},
      {"Delete1", [](TMainFrame &F) { F.Rooms().Editing().Delete1Click(); }},
  };
  // The table above is built while Fr is still null, which is why its commands take the frame as a
  // parameter instead of capturing it.
  Start();
  // The selection commands work in a select mode, chosen in the menu.
  Win->MenuItem("SelectRectangle1")->trigger();
  // Name and Command are structured bindings, which C++17 lambdas can't capture by name; hence the
  // copy Cmd below.
  for (const auto &[Name, Command] : Items) {
    SCOPED_TRACE(Name);
    QAction *A = Win->MenuItem(QString::fromLatin1(Name));
    ASSERT_TRUE(A);
    // The menu's state as the mouse enters the menu bar, then the item.
    ExpectSameAsDirect(
        [this, A] {
          // Done after Prepare has made the selection, since trigger() does nothing on an action
          // that is still disabled.
          twtest::MouseOverMenuBar(*Win);
          A->trigger();
        },
        [&, Cmd = Command] { Cmd(*Fr); });
  }
}

TEST_F(OpsRoutesTest, ViewerKeysReachTheirCommands) {
  // For colour reduction the digit is the bit depth: 8 gives 256 colours and 1 gives 2.
  const TKeyRoute Keys[] = {
      {'8', CtrlShift, [](TMainFrame &F) { F.Rooms().Editing().ReduceColors(256); }},
      {'1', CtrlShift, [](TMainFrame &F) { F.Rooms().Editing().ReduceColors(2); }},
      {VK_OEM_PERIOD, None, [](TMainFrame &F) { F.Rooms().Editing().RotateRight1Click(); }},
      {'L', None, [](TMainFrame &F) { F.Rooms().Editing().RotateLeft1Click(); }},
      {'H', None, [](TMainFrame &F) { F.Rooms().Editing().FlipHorizontal1Click(); }},
      {'V', None, [](TMainFrame &F) { F.Rooms().Editing().FlipVertical1Click(); }},
      {'V', Ctrl, [](TMainFrame &F) { F.Rooms().Editing().Paste1Click(); }},
      {'I', Ctrl, [](TMainFrame &F) { F.Rooms().Editing().Nagetive1Click(); }},
      {'O', CtrlShift, [](TMainFrame &F) { F.Rooms().Editing().ObscureBlur1Click(); }},
      {'D', Ctrl, [](TMainFrame &F) { F.Rooms().Editing().ClearSelection1Click(); }},
      {'T', CtrlShift, [](TMainFrame &F) { F.Rooms().Editing().CountColors1Click(); }},
      {'X', Ctrl, [](TMainFrame &F) { F.Rooms().Editing().CuttoClipboard1Click(); }},
      {'C', Ctrl, [](TMainFrame &F) { F.Rooms().Editing().CopytoClip1Click(); }},
  };
  Start();
  // The handler is called directly, so focus and event delivery play no part; only the mapping
  // from key to command is tested.
  ExpectKeysReachCommands(Keys, [this](int &Key, TShiftState Shift) { Fr->Rooms().ViewInput().ImgKeyDown(&Fr->Img, Key, Shift); });
}

TEST_F(OpsRoutesTest, ListKeysReachTheirCommands) {
  // Here 3 stands for 2 to the power of 3, or 8 colours, and the keypad's 8 for 256. Both the
  // comma key and 'L' rotate left.
  const TKeyRoute Keys[] = {
      {'3', CtrlShift, [](TMainFrame &F) { F.Rooms().Editing().ReduceColors(8); }},
      {VK_NUMPAD0 + 8, CtrlShift, [](TMainFrame &F) { F.Rooms().Editing().ReduceColors(256); }},
      {'T', CtrlShift, [](TMainFrame &F) { F.Rooms().Editing().CountColors1Click(); }},
      {'I', Ctrl, [](TMainFrame &F) { F.Rooms().Editing().Nagetive1Click(); }},
      {'O', CtrlShift, [](TMainFrame &F) { F.Rooms().Editing().ObscureBlur1Click(); }},
      {'L', None, [](TMainFrame &F) { F.Rooms().Editing().RotateLeft1Click(); }},
      {VK_OEM_COMMA, None, [](TMainFrame &F) { F.Rooms().Editing().RotateLeft1Click(); }},
      {VK_OEM_PERIOD, None, [](TMainFrame &F) { F.Rooms().Editing().RotateRight1Click(); }},
      {'H', None, [](TMainFrame &F) { F.Rooms().Editing().FlipHorizontal1Click(); }},
      {'V', None, [](TMainFrame &F) { F.Rooms().Editing().FlipVertical1Click(); }},
  };
  Start();
  // The active view is looked up at each press. The snapshots still read the viewer's image, so
  // these keys must act on it even though the list receives them.
  ExpectKeysReachCommands(
      Keys, [this](int &Key, TShiftState Shift) { Fr->Rooms().ListInput().ListViewKeyDown(Fr->ListView->ActiveView(), Key, Shift); });
}

} // namespace
