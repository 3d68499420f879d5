// TPxTextControl and its engine: formats and their counts, caret moves, formatting keys, layout,
// and copying and pasting formatted text through the clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

#include "controls/PxTextControl.h"
#include "platform/OstrelClipboard.h"
#include "platform/base/VirtualKeys.h"

namespace {

// Exercises the rich-text engine directly and through the control that wraps it. Setup order
// matters: default font and OneFormat first, then SetContent, then Reset, and only then edits,
// keys or pastes. Layout cases paint into an image and afterwards ask the engine where its
// characters ended up. Clipboard cases share the application's one clipboard, so each fills it
// before it pastes.
const QString Face = QStringLiteral("DejaVu Sans");

TPxCharFormatRec Format(int32_t Height, uint8_t Style = 0, TColor Color = clBlack) {
  TPxCharFormatRec F;
  F.SetFaceName(Face);
  F.Height = Height;
  F.Style = Style;
  F.Color = Color;
  return F;
}

// Empty index and format lists put the whole text in the default format, so "abc" starts with one
// record counted three times.
void Start(TPxTextEngine &E, const QString &Text) {
  E.SetDefaultFont(Face, -14, 0, clBlack);
  E.OneFormat = false;
  E.SetContent(Text, {}, {});
  E.Reset();
}

// sendEvent returns only after the widget has handled the key, so the event can live on the stack
// and callers can check the result on the next line.
void Key(QWidget *W, int K, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = QString()) {
  QKeyEvent E(QEvent::KeyPress, K, Mods, Text);
  QApplication::sendEvent(W, &E);
}

TEST(PxTextEngine, FormatsFollowEdits) {
  TPxTextEngine E;
  Start(E, QStringLiteral("abc"));
  ASSERT_EQ(E.Formats().size(), 1u);
  EXPECT_EQ(E.Formats()[0].RefCount, 3);
  E.SetSelection(0, 2);
  E.ToggleStyle(pxcsBold);
  EXPECT_EQ(E.Formats().size(), 2u);
  EXPECT_EQ(E.FormatOf(0).Style, pxcsBold);
  EXPECT_EQ(E.FormatOf(2).Style, 0);
  // The first selected character decides: bold goes from the whole selection.
  E.SetSelection(0, 3);
  E.ToggleStyle(pxcsBold);
  for (int I = 0; I < 3; ++I)
    EXPECT_EQ(E.FormatOf(I).Style, 0) << I;
  // Compaction drops records no character uses and renumbers the index to match, here back to
  // record 0 for all three.
  E.CompactFormats();
  EXPECT_EQ(E.Formats().size(), 1u);
  EXPECT_EQ(E.FormatIndex(), (std::vector<int32_t>{0, 0, 0}));
  // Heights grow and shrink in magnitude; -1 shrunk becomes 1.
  E.SetSelection(0, 1);
  E.ApplyFont(Face, -1, 0, clBlack, 2);
  E.GrowFont(-1);
  EXPECT_EQ(E.FormatOf(0).Height, 1);
  E.SetSelection(1, 2);
  E.GrowFont(1);
  EXPECT_EQ(E.FormatOf(1).Height, -15);
}

TEST(PxTextEngine, StoredCountsAreRecomputedBeforeCompaction) {
  TPxTextEngine E;
  E.SetDefaultFont(Face, -14, 0, clBlack);
  std::vector<TPxCharFormatRec> Formats = {Format(-10), Format(-12), Format(-16)};
  Formats[0].RefCount = 5; // not used at all
  Formats[1].RefCount = 0; // used twice
  Formats[2].RefCount = -4;
  // By the index, -12 is used twice, -16 once and -10 never. The stored counts 5, 0 and -4 say
  // otherwise; trusting them would keep the unused record and drop a used one.
  E.SetContent(QStringLiteral("xyz"), {1, 2, 1}, Formats);
  E.Reset();
  E.CompactFormats();
  ASSERT_EQ(E.Formats().size(), 2u);
  EXPECT_EQ(E.Formats()[0].Height, -12);
  EXPECT_EQ(E.Formats()[1].Height, -16);
  // With old record 0 gone, 1 becomes 0 and 2 becomes 1, so {1, 2, 1} turns into {0, 1, 0}.
  EXPECT_EQ(E.FormatIndex(), (std::vector<int32_t>{0, 1, 0}));
  EXPECT_EQ(E.Formats()[0].RefCount, 2);
}

TEST(PxTextEngine, WordMovesStayInsideTheText) {
  TPxTextEngine E;
  Start(E, QStringLiteral("one two  three"));
  E.SetCaret(9);
  EXPECT_EQ(E.WordRight(E.Caret()), 13); // before the last character, never after it
  // Going left from "three" crosses both spaces and stops at the start of "two"; going right from
  // 0 stops at the space after "one".
  EXPECT_EQ(E.WordLeft(9), 4);
  EXPECT_EQ(E.WordRight(0), 3);
  // WordRight and WordLeft only compute positions, so the caret is still at 9 here.
  ASSERT_TRUE(E.KeyDown(VK_RIGHT, ssCtrl));
  EXPECT_EQ(E.Caret(), 13);
  // A surrogate pair is one character: the caret never stops between its halves.
  Start(E, QStringLiteral("a😀b"));
  E.SetCaret(1);
  // The emoji fills indexes 1 and 2, so one step goes from 1 to 3, and Backspace then removes both
  // halves.
  E.KeyDown(VK_RIGHT, {});
  EXPECT_EQ(E.Caret(), 3);
  E.KeyDown(VK_BACK, {});
  EXPECT_EQ(E.Text(), QStringLiteral("ab"));
}

QImage Canvas() {
  QImage I(400, 300, QImage::Format_RGB32);
  I.fill(Qt::white);
  return I;
}

TEST(PxTextEngine, LayoutWrapsCutsAndStops) {
  TPxTextEngine E;
  Start(E, QStringLiteral("wwwwwwwwwwwwwwwwwwww"));
  QImage I = Canvas();
  {
    QPainter P(&I);
    EXPECT_TRUE(E.LayoutText(&P, 0, 0, 80, 200, false));
  }
  // A word longer than the line is cut where it no longer fits.
  int Lines = 0;
  // Counts the steps down between neighbours; two steps mean at least three lines.
  for (int K = 1; K < 20; ++K)
    Lines += E.CharTop(K) > E.CharTop(K - 1);
  EXPECT_GE(Lines, 2);
  int FirstOfSecond = 1;
  while (E.CharTop(FirstOfSecond) == E.CharTop(0))
    ++FirstOfSecond;
  EXPECT_EQ(E.CharX(FirstOfSecond), E.CharX(0));
  // A box narrower than its first character shows nothing and ends.
  Start(E, QStringLiteral("W"));
  QImage J = Canvas();
  {
    QPainter P(&J);
    E.LayoutText(&P, 0, 0, 8, 40, false);
  }
  // Scans 20 columns although the box is 8 wide, so paint spilling over its right edge is caught
  // too.
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 0; X < 20; ++X)
      ASSERT_EQ(J.pixel(X, Y), qRgb(255, 255, 255));
}

TEST(PxTextEngine, JustifiedLastLineOfAParagraphStaysLeft) {
  const QString T = QStringLiteral("aa bb cc dd ee ff gg hh\nxx yy");
  std::vector<int> Left, Just;
  // The same text is laid out left-aligned (0) and justified (3), so positions can be compared
  // index by index.
  for (uint8_t Align : {uint8_t(0), uint8_t(3)}) {
    TPxTextEngine E;
    E.SetDefaultFont(Face, -14, 0, clBlack);
    E.DefaultAlign = Align;
    E.OneFormat = true;
    E.SetContent(T, {}, {});
    E.Reset();
    QImage I = Canvas();
    // Declared after the image, so the painter is destroyed before the image it paints on.
    QPainter P(&I);
    E.LayoutText(&P, 0, 0, 120, 200, false);
    for (int K = 0; K < T.size(); ++K)
      (Align ? Just : Left).push_back(E.CharX(K));
  }
  const int Break = int(T.indexOf(u'\n'));
  for (int K = Break + 1; K < T.size(); ++K)
    EXPECT_EQ(Just[size_t(K)], Left[size_t(K)]) << K;
  // A wrapped line before it is stretched.
  EXPECT_GT(Just[4], Left[4]);
}

TEST(PxTextControl, CopyAndPasteKeepFormats) {
  TPxTextControl C;
  TPxTextEngine &E = C.Engine();
  E.SetDefaultFont(Face, -14, 0, clBlack);
  E.OneFormat = false;
  // The line break counts as a character with its own format. Heights fall by 2 per character,
  // which the loop after the paste relies on.
  E.SetContent(QStringLiteral("ab\nc"), {0, 1, 2, 3},
               {Format(-10, 0, clRed), Format(-12, pxcsBold), Format(-14, pxcsItalic), Format(-16, 0, clBlue)});
  E.Reset();
  E.SelectAll();
  C.CopySelection();
  const QMimeData *D = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(D);
  EXPECT_EQ(UnicodeClipboard()->GetWideText(), QStringLiteral("ab\r\nc"));
  // Four characters at 280 bytes each: the break has one record, though the plain text writes it
  // as two characters.
  EXPECT_EQ(D->data(TextMemoMime).size(), 1120);
  EXPECT_EQ(D->text(), QStringLiteral("ab\r\nc"));

  TPxTextControl Target;
  TPxTextEngine &T = Target.Engine();
  Start(T, QString());
  Target.PasteText();
  // The paste folds "\r\n" back into one character; otherwise the records after it would be off by
  // one.
  EXPECT_EQ(T.Text(), QStringLiteral("ab\nc"));
  for (int I = 0; I < 4; ++I)
    EXPECT_EQ(T.FormatOf(I).Height, -10 - 2 * I) << I;
  EXPECT_EQ(T.FormatOf(1).Style, pxcsBold);
  EXPECT_EQ(T.FormatOf(3).Color, clBlue);

  // Text from another program takes the current format.
  QApplication::clipboard()->setText(QStringLiteral("Grüße"));
  TPxTextControl Other;
  Start(Other.Engine(), QString());
  // Differs from the -14 set by Start, so the check can tell the current format from the default.
  Other.Engine().CurrentFormat().Height = -22;
  Other.PasteText();
  EXPECT_EQ(Other.Engine().Text(), QStringLiteral("Grüße"));
  for (int I = 0; I < 5; ++I)
    EXPECT_EQ(Other.Engine().FormatOf(I).Height, -22);
}

TEST(PxTextControl, PastedRecordsAreChecked) {
  TPxCharFormatRec Bad = Format(-30);
  Bad.BrushStyle = 9;
  TPxCharFormatRec Good = Format(-18);
  Good.RefCount = 1000; // counts are ours to make
  // The block is raw records end to end, the first for "x" and the second for "y".
  QByteArray Block(reinterpret_cast<const char *>(&Bad), sizeof Bad);
  Block.append(reinterpret_cast<const char *>(&Good), sizeof Good);
  TOstrelClipboard *Clip = UnicodeClipboard();
  Clip->Open();
  Clip->SetWideText(QStringLiteral("xy"));
  Clip->SetBuffer(TextMemoMime, Block);
  Clip->Close();
  TPxTextControl C;
  Start(C.Engine(), QString());
  C.PasteText();
  // A refused record costs only its own character the format: "x" keeps the default while "y"
  // still takes -18.
  EXPECT_EQ(C.Engine().FormatOf(0).Height, -14);
  EXPECT_EQ(C.Engine().FormatOf(1).Height, -18);
  C.Engine().CompactFormats();
  for (const TPxCharFormatRec &F : C.Engine().Formats())
    EXPECT_EQ(F.RefCount, 1);
  // A block whose size is no multiple of 280 is ignored.
  Clip->Open();
  Clip->SetWideText(QStringLiteral("z"));
  // 300 bytes are one whole record and 20 bytes over.
  Clip->SetBuffer(TextMemoMime, Block.left(300));
  Clip->Close();
  TPxTextControl D;
  Start(D.Engine(), QString());
  D.PasteText();
  EXPECT_EQ(D.Engine().FormatOf(0).Height, -14);
}

TEST(PxTextControl, FormattingKeys) {
  TPxTextControl C;
  Start(C.Engine(), QStringLiteral("abc\ndef"));
  C.Engine().SelectAll();
  Key(&C, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(C.Engine().FormatOf(5).Style, pxcsBold);
  // No selection is needed: alignment goes to the caret's whole paragraph, indexes 0 to 2, and
  // leaves "def" alone.
  C.Engine().SetCaret(1);
  Key(&C, Qt::Key_E, Qt::ControlModifier); // centre the first paragraph
  EXPECT_EQ(C.Engine().FormatOf(0).Align, 2);
  EXPECT_EQ(C.Engine().FormatOf(2).Align, 2);
  EXPECT_EQ(C.Engine().FormatOf(5).Align, 0);
  // The font dialog applies the whole font through its hook; Cancel changes nothing.
  TPxTextControl::SetFontDialogHook([](QFont &F) {
    F.setFamily(QStringLiteral("DejaVu Serif"));
    F.setPixelSize(30);
    // The hook stands in for the dialog, and returning true accepts the font. Its pixel size 30 is
    // stored as height -30.
    return true;
  });
  C.Engine().SetSelection(0, 1);
  Key(&C, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(C.Engine().FormatOf(0).FaceName(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(C.Engine().FormatOf(0).Height, -30);
  TPxTextControl::SetColorDialogHook([](QColor &Q) {
    Q = QColor(0, 255, 0);
    return true;
  });
  Key(&C, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(C.Engine().FormatOf(0).BackColor, clLime);
  // The hooks are static and outlive this control, so they are cleared to keep them out of later
  // cases.
  TPxTextControl::SetFontDialogHook(nullptr);
  TPxTextControl::SetColorDialogHook(nullptr);
  // Typed text replaces the selection; control characters are ignored.
  Key(&C, 0, Qt::NoModifier, QStringLiteral("Z"));
  // Key code 0 shows that typing goes by the event's text. "Z" has already replaced the still
  // selected "a".
  Key(&C, 0, Qt::NoModifier, QStringLiteral("\x01"));
  EXPECT_EQ(C.Engine().Text(), QStringLiteral("Zbc\ndef"));
}

} // namespace
