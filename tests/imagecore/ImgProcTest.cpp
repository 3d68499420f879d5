// The processing engine: attachments, background, and the undo and redo stacks.
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "ProcTestUtils.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Bitmap.h"
#include "platform/Image.h"
#include "platform/base/Exceptions.h"

namespace {

// A 3 x 2 grey image of one value.
void Grey(TPxBitmap &B, int V, int W = 3, int H = 2) {
  MakeBitmap(B, W, H, px8Gray);
  B.Fill(V);
}

// Goes through the engine's work bitmap, not the local one, so it needs a non-empty attachment.
// One pixel is enough because the grey images are filled with a single value.
int Pixel(TImgProc &P) {
  return P.WorkBitmap()->GetPixel8(0, 0);
}

// Makes every read of the open file Path fail from now on (its descriptor becomes write-only).
void BreakReads(const QString &Path) {
  // The links under /proc/self/fd show resolved paths, so a symbolic link in Path would otherwise
  // prevent a match.
  const QString Want = QFileInfo(Path).canonicalFilePath();
  for (const QString &Fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
    if (QFileInfo(QStringLiteral("/proc/self/fd/") + Fd).symLinkTarget() != Want)
      continue;
    const int Null = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(Null, 0);
    // dup2 reuses the same descriptor number, so whoever holds it keeps using it unaware and its
    // next read fails. The file on disk is untouched.
    ASSERT_GE(::dup2(Null, Fd.toInt()), 0);
    ::close(Null);
    return;
  }
  FAIL() << "no open descriptor for " << Path.toStdString();
}

} // namespace

TEST(ImgProc, UndoLimit) {
  TPxBitmap B;
  Grey(B, 10);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  EXPECT_EQ(P.UndoLimit(), 1);
  P.SetBackground(0x00141414); // grey 20
  P.Clear();
  // The pixels go 10, 20, 30 here, so the entry pushed by Clear holds 10 and the one pushed by
  // ClearSel holds 30. With a limit of 1 only the newer survives, hence the 30 after Undo.
  B.Fill(30);
  P.ClearSel();
  ASSERT_EQ(P.UndoCount(), 1);
  EXPECT_EQ(P.GetUndoCaption(0), "ClearSel");
  P.Undo();
  EXPECT_EQ(Pixel(P), 30);
  // Limits below 1 are stored as 1, so one entry can be kept whatever is set.
  for (const auto &[Set, Stored] : {std::pair{0, 1}, std::pair{-5, 1}, std::pair{4, 4}}) {
    P.SetUndoLimit(Set);
    EXPECT_EQ(P.UndoLimit(), Stored);
  }
  P.AssignUndoLimit(2);
  P.Clear();
  P.Clear();
  P.Clear();
  EXPECT_EQ(P.UndoCount(), 2);
}

TEST(ImgProc, TooSmallImagesPushNothing) {
  TPxBitmap B;
  // One pixel wide is already too small to record, even with a height of 5.
  Grey(B, 10, 1, 5);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.Clear();
  P.SaveUndoWithCaption("x", 1);
  P.SaveRedoWithCaption("y", 1);
  EXPECT_EQ(P.UndoCount(), 0);
  EXPECT_EQ(P.RedoCount(), 0);
  EXPECT_EQ(P.GetUndoCaption(0), "");
  // No background was set, so Clear painted the default 0 over the 10.
  EXPECT_EQ(Pixel(P), 0); // the operation itself still ran
}

TEST(ImgProc, InMemoryUndoCopiesStayOutOfFiles) {
  TempFolderScope Tmp;
  TPxBitmap B;
  MakePhoto(B, 5, 4);
  const std::vector<int> Original = PixelBytes(B);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.SetUndoLocation(pxInMemory);
  P.SaveUndo(1);
  EXPECT_TRUE(Tmp.Files().isEmpty());
  // Restored again and again without popping: in place while the shape stays, else anew.
  for (int Width : {5, 5, 7}) {
    // Reallocating and filling with 9 destroys the old pixels, so each pass has to restore them
    // from the same entry.
    B.Allocate(Width, 4, pxRGB24);
    B.Fill(9);
    P.Undo();
    EXPECT_EQ(B.GetWidth(), 5);
    EXPECT_EQ(PixelBytes(B), Original) << Width;
  }
  // A palette image takes its entry's palette back.
  TPxBitmap G;
  MakeBitmap(G, 3, 2, px8Palette);
  G.SetPaletteColor(1, PxBGR(10, 20, 30));
  G.Fill(1);
  P.SetAttachedBitmap(&G);
  P.SaveUndo(1);
  // Only the palette changes and the pixels keep index 1, so the old colour can come back from the
  // entry alone.
  G.SetPaletteColor(1, PxBGR(0, 0, 0));
  P.Undo();
  EXPECT_EQ(G.GetPaletteColor(1), PxBGR(10, 20, 30));
  EXPECT_TRUE(Tmp.Files().isEmpty());
}

TEST(ImgProc, UndoRedoProtocol) {
  TempFolderScope Tmp;
  TPxBitmap B;
  Grey(B, 10);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.SetUndoLimit(5);
  // Two operations: 10 -> 20 -> 30.
  P.SaveUndoWithCaption("first", 1);
  B.Fill(20);
  P.SaveUndoWithCaption("second", 1);
  B.Fill(30);
  EXPECT_EQ(Tmp.Files().size(), 2); // the copies live in temporary files
  // Undo overwrites the image but keeps its entry, so the current state must go to the redo stack
  // first and the entry be dropped last. In the first call 30 is saved for redo, 20 is restored
  // and "second" is discarded.
  auto UndoCommand = [&] {
    const QString C = P.GetUndoCaption(0);
    P.SaveRedoWithCaption(C, 1);
    P.Undo();
    P.DiscardLastUndo();
  };
  // The mirror image of UndoCommand: the present pixels go to the undo stack before Redo replaces
  // them.
  auto RedoCommand = [&] {
    const QString C = P.GetRedoCaption(0);
    P.SaveUndoWithCaption(C, 1);
    P.Redo();
    P.DiscardLastRedo();
  };
  UndoCommand();
  EXPECT_EQ(Pixel(P), 20);
  EXPECT_EQ(P.GetRedoCaption(0), "second");
  UndoCommand();
  EXPECT_EQ(Pixel(P), 10);
  EXPECT_EQ(P.UndoCount(), 0);
  // Index 0 is the newest entry: "first" holds 20 and was pushed after "second", which holds 30.
  EXPECT_EQ(P.GetRedoCaption(0), "first");
  EXPECT_EQ(P.GetRedoCaption(1), "second");
  RedoCommand();
  EXPECT_EQ(Pixel(P), 20);
  EXPECT_EQ(P.GetUndoCaption(0), "first");
  RedoCommand();
  EXPECT_EQ(Pixel(P), 30);
  EXPECT_EQ(P.GetUndoCaption(0), "second");
  EXPECT_EQ(P.GetUndoCaption(1), "first");
  EXPECT_EQ(P.RedoCount(), 0);
  // Restoring never pops; out-of-range indexes do nothing.
  P.UndoAt(1);
  EXPECT_EQ(Pixel(P), 10);
  // A value found in no entry, so a restore that does nothing leaves it visible.
  B.Fill(99);
  P.UndoAt(1);
  EXPECT_EQ(Pixel(P), 10);
  B.Fill(99);
  P.UndoAt(2);
  P.UndoAt(-1);
  P.Redo();
  EXPECT_EQ(Pixel(P), 99);
  P.SetUndoCaption(0, "renamed");
  P.SetUndoCaption(7, "ignored");
  EXPECT_EQ(P.GetUndoCaption(0), "renamed");
  P.ClearUndo();
  P.Undo();
  EXPECT_EQ(Pixel(P), 99);
  EXPECT_TRUE(Tmp.Files().isEmpty());
}

TEST(ImgProc, RestoreBringsBackFormatSizeAndAlpha) {
  TempFolderScope Tmp;
  for (int64_t Threshold : {int64_t(1) << 30, int64_t(0)}) {
    TPxBitmap B;
    MakePhoto(B, 5, 4, Threshold);
    B.GetAlphaChannel()->SetPixel8(1, 1, 7);
    const auto Before = PixelBytes(B);
    TImgProc P;
    P.SetAttachedBitmap(&B);
    P.SaveUndo(1);
    // Format, width and alpha all change, so restoring the pixels alone would not pass.
    B.ConvertTo(px8Gray);
    B.SetWidth(2);
    B.RemoveAlphaChannel();
    P.Undo();
    EXPECT_EQ(B.GetPixelFormat(), pxRGB24);
    EXPECT_EQ(PixelBytes(B), Before);
    ASSERT_TRUE(B.HasAlphaChannel());
    EXPECT_EQ(B.GetAlphaChannel()->GetPixel8(1, 1), 7);
  }
}

TEST(ImgProc, FailedRestoreKeepsTheImage) {
  TempFolderScope Tmp;
  TPxBitmap B;
  Grey(B, 10, 40, 30);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.SaveUndo(1);
  ASSERT_EQ(Tmp.Files().size(), 1);
  B.Fill(20);
  // The copy was written intact and only reading it back fails, so the error arises inside Undo.
  BreakReads(Tmp.Dir().file(Tmp.Files()[0]));
  EXPECT_THROW(P.Undo(), EReadError);
  ASSERT_EQ(B.GetWidth(), 40);
  ASSERT_EQ(B.GetHeight(), 30);
  EXPECT_EQ(PixelBytes(B), std::vector<int>(40 * 30, 20));
  // The same for a restore into another view.
  TStubView V;
  // At 5 x 4 this image differs in size from the 40 x 30 entry, so even a resize before the failed
  // read would show.
  V.Px = std::make_unique<TPxBitmap>();
  Grey(*V.Px, 30, 5, 4);
  EXPECT_THROW(P.UndoAtIntoView(0, &V), EReadError);
  EXPECT_EQ(PixelBytes(*V.Px), std::vector<int>(5 * 4, 30));
}

TEST(ImgProc, SelectionEntries) {
  TImgProc P;
  TPxBitmap B;
  Grey(B, 1);
  P.SetAttachedBitmap(&B);
  // Sources 2 and 3 need an attached image view; with a plain bitmap they push nothing.
  P.SaveUndo(2); // no image view
  P.SaveUndo(3);
  EXPECT_EQ(P.UndoCount(), 0);
  TSelView V;
  V.Px = std::make_unique<TPxBitmap>();
  Grey(*V.Px, 1, 4, 4);
  V.Select(4, 4, {{1, 1}, {2, 1}});
  V.Outline = {{1, 1}, {3, 2}};
  P.SetAttachedImg(&V);
  P.SaveUndoWithCaption("Selection", 2);
  ASSERT_EQ(P.UndoCount(), 1);
  // Selects a different pixel, so the checks below show that Undo replaces the mask and does not
  // merge into it.
  V.Select(4, 4, {{0, 0}});
  V.IsSelected = false;
  V.Outline.clear();
  P.Undo();
  EXPECT_TRUE(V.IsSelected);
  EXPECT_EQ(V.Outline.size(), 2u);
  EXPECT_TRUE(V.Mask.IsPixelSet(2, 1));
  EXPECT_FALSE(V.Mask.IsPixelSet(0, 0));
  EXPECT_EQ(P.GetUndoCaption(0), "Selection");
  // A source that pushes nothing does not rename the newest entry.
  P.SetAttachedBitmap(nullptr); // ignored while a view is attached
  EXPECT_EQ(P.WorkBitmap(), V.Px.get());
  // The view has to be detached first, since a bitmap is not accepted while one is attached.
  P.SetAttachedImg(nullptr);
  P.SetAttachedBitmap(&B);
  P.SaveUndoWithCaption("Other", 2);
  EXPECT_EQ(P.GetUndoCaption(0), "Selection");
}

TEST(ImgProc, AttachedViews) {
  TImgProc P;
  P.SetBackground(0x000000FF);
  EXPECT_EQ(P.Background(), TColor(0x000000FF));
  auto V = std::make_unique<TStubView>();
  V->Px = std::make_unique<TPxBitmap>();
  Grey(*V->Px, 5);
  P.SetAttachedImg(V.get());
  EXPECT_EQ(P.WorkBitmap(), V->Px.get());
  EXPECT_EQ(P.Background(), V->Bg); // the view's, not the one set before
  // With a view attached the colour is written to the view, and the engine's own 0x000000FF stays
  // as it was until the view is gone.
  P.AssignBackground(0x00445566);
  EXPECT_EQ(V->Bg, TColor(0x00445566));
  EXPECT_EQ(P.ReadBackground(), TColor(0x00445566));
  P.Clear();
  EXPECT_EQ(V->Updates, 1);
  EXPECT_EQ(V->Changes, 1);
  // The view swaps its bitmap, then goes away: the engine lets go of it.
  V->Px = std::make_unique<TPxBitmap>();
  Grey(*V->Px, 8);
  V->Changed();
  EXPECT_EQ(P.WorkBitmap(), V->Px.get());
  V.reset();
  EXPECT_EQ(P.WorkBitmap(), nullptr);
  EXPECT_EQ(P.AttachedImg(), nullptr);
  P.Clear(); // nothing to work on
  // The one entry comes from the Clear on the live view; the Clear without a bitmap adds none.
  EXPECT_EQ(P.UndoCount(), 1);
  EXPECT_EQ(P.Background(), TColor(0x000000FF));

  // A view that keeps only a platform bitmap: the engine wraps it and drops what it cannot hold.
  TStubView Legacy;
  Legacy.Tb = std::make_unique<TBitmap>(3, 3, pf24bit);
  Legacy.Bg = 0x00FFFFFF;
  P.SetAttachedImg(&Legacy);
  ASSERT_NE(P.WorkBitmap(), nullptr);
  // Gives the wrapper an alpha channel that the 24-bit platform bitmap cannot store, so it is gone
  // once Clear has written back.
  P.WorkBitmap()->GetAlphaChannel();
  P.Clear();
  EXPECT_EQ(Legacy.Tb->Image().pixel(2, 2), qRgb(255, 255, 255));
  EXPECT_FALSE(P.WorkBitmap()->HasAlphaChannel());
  // The view sends no notification here; the format check itself picks up the new width, 3 to 5.
  Legacy.Tb->SetSize(5, 1);
  EXPECT_TRUE(P.CheckPixelFormat({pxRGB24}));
  EXPECT_EQ(P.WorkBitmap()->GetWidth(), 5);
  // Passing true makes the engine detach although the view still exists.
  Legacy.Changed(true);
  EXPECT_EQ(P.AttachedImg(), nullptr);
}

TEST(ImgProc, PictureHolder) {
  TImgProc P;
  int Modified = 0;
  {
    TImage Holder;
    Holder.Bitmap()->SetPixelFormat(pf24bit);
    Holder.Bitmap()->SetSize(4, 4);
    // Set after the format and size, so only changes made through the engine are counted.
    Holder.OnChange = [&](QObject *) { ++Modified; };
    P.SetAttachedTImage(&Holder);
    P.SetBackground(0x000000FF);
    P.Clear();
    EXPECT_EQ(Holder.Bitmap()->Image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(Modified, 1);
    EXPECT_EQ(P.UndoCount(), 1);
  }
  EXPECT_EQ(P.AttachedTImage(), nullptr);
  // Unlike a destroyed view, which leaves no work bitmap, a destroyed holder leaves an empty one.
  EXPECT_TRUE(P.WorkBitmap()->IsEmpty());
  P.Clear();
  EXPECT_EQ(Modified, 1);
}
