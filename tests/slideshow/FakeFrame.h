#pragma once
// A fake main frame for the slideshow tests: a list of items over real files in a temporary
// folder, a viewer that "shows" an item by filling the source view with the item's colour
// (empty for an unreadable one), multi-page items, and a folder tree over real folders.

#include <map>
#include <vector>

#include <QColor>
#include <QDir>
#include <QFileInfo>

#include "TestUtils.h"
#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"
#include "slideshow/SlideOrder.h"
#include "slideshow/SlideshowFrame.h"

namespace twtest {

struct TFakeItem {
  QString Path;
  bool Folder = false;
  QColor Color = Qt::gray; // invalid: the file does not load
  int Pages = 1;
  bool Tagged = false;
};

class TFakeFrame : public TSlideshowFrame {
public:
  std::vector<TFakeItem> Items;
  int Current = -1;
  int Page = 0;
  QString Tree; // the tree's selected folder
  QStringList FoldersVisited;
  TImgView View;
  bool Tagging = false;
  bool HiddenFolders = false;
  int ImageW = 64, ImageH = 48;

  TFakeFrame() { View.resize(200, 150); }

  // Adds an item over a real file (made in Folder) or a folder item.
  void Add(const QString &Folder, const QString &Name, QColor Color = Qt::gray, int Pages = 1) {
    TFakeItem I;
    I.Path = Folder + QLatin1Char('/') + Name;
    I.Color = Color;
    I.Pages = Pages;
    WriteFile(I.Path, "x");
    Items.push_back(I);
  }
  void AddFolderItem(const QString &Path) {
    TFakeItem I;
    I.Path = Path;
    I.Folder = true;
    Items.push_back(I);
  }
  // Lists the files of Folder as items (the colour from the name's first letter).
  void ListFolder(const QString &Folder) {
    Items.clear();
    Current = -1;
    const QStringList Files = QDir(Folder).entryList(QDir::Files, QDir::Name);
    for (const QString &F : Files) {
      TFakeItem I;
      I.Path = Folder + QLatin1Char('/') + F;
      I.Color = QColor::fromHsv((F.at(0).unicode() * 37) % 360, 200, 200);
      Items.push_back(I);
    }
    if (!Items.empty())
      Show(0);
  }
  void Show(int Index) {
    Current = Index;
    Page = 0;
    Render();
  }
  void Render() {
    const TFakeItem &I = Items[size_t(Current)];
    if (!I.Color.isValid() || I.Folder) {
      View.Clear();
      return;
    }
    // Pages differ in brightness.
    const QColor C = I.Color.darker(100 + Page * 20);
    TPxBitmap *B = View.PxBitmap();
    B->Allocate(ImageW, ImageH, pxRGB24);
    for (int Y = 0; Y < ImageH; ++Y)
      for (int X = 0; X < ImageW; ++X)
        *B->GetPixelRGB24Address(X, Y) = TPxPixelBGR24{uint8_t(C.blue()), uint8_t(C.green()), uint8_t(C.red())};
    View.Update();
  }

  QString ShownFileName() const override { return Current >= 0 ? Items[size_t(Current)].Path : QString(); }
  int ShownIndex() const override { return Current; }
  int ImageItemCount() const override {
    int N = 0;
    for (const TFakeItem &I : Items)
      N += I.Folder ? 0 : 1;
    return N;
  }
  bool SlideshowTagging() const override { return Tagging; }
  void ClearListClickPending() override {}
  TImgView *SourceView() override { return &View; }
  int ItemCount() const override { return int(Items.size()); }
  bool ItemIsFolder(int Index) const override { return Items[size_t(Index)].Folder; }
  QString ItemPath(int Index) const override { return Items[size_t(Index)].Path; }
  bool SelectedItemTagged(const QString &FileName) const override {
    return Current >= 0 && Items[size_t(Current)].Path == FileName && Items[size_t(Current)].Tagged;
  }
  void SelectItem(int Index) override { Show(Index); }
  bool HasNextImage() const override {
    return Current >= 0 && Current < ItemCount() - 1 && !Items[size_t(Current + 1)].Folder;
  }
  bool HasPreviousImage() const override { return Current > 0 && !Items[size_t(Current - 1)].Folder; }
  int FirstPlayable(bool Last) const {
    for (int K = 0; K < ItemCount(); ++K) {
      const int I = Last ? ItemCount() - 1 - K : K;
      if (!Items[size_t(I)].Folder && QFileInfo(Items[size_t(I)].Path).isFile())
        return I;
    }
    return -1;
  }
  void ShowNextImage(bool Wrap) override {
    if (HasNextImage())
      Show(Current + 1);
    else if (Wrap && FirstPlayable(false) >= 0)
      Show(FirstPlayable(false));
  }
  void ShowPreviousImage(bool Wrap) override {
    if (HasPreviousImage())
      Show(Current - 1);
    else if (Wrap && FirstPlayable(true) >= 0)
      Show(FirstPlayable(true));
    else
      return;
    // A multi-page file reached backwards opens on its last page.
    Page = Items[size_t(Current)].Pages - 1;
    Render();
  }
  bool ShowListedFile(const QString &FileName) override {
    for (int I = 0; I < ItemCount(); ++I)
      if (Items[size_t(I)].Path == FileName) {
        Show(I);
        return true;
      }
    return false;
  }
  void ToggleTagOfShownImage() override {
    if (Current >= 0)
      Items[size_t(Current)].Tagged = !Items[size_t(Current)].Tagged;
  }
  bool IsMultiPageTiff() override { return Current >= 0 && Items[size_t(Current)].Pages > 1; }
  int PageIndex() const override { return Page; }
  int PageCount() const override { return Current >= 0 ? Items[size_t(Current)].Pages : 0; }
  void ShowNextPage() override {
    ++Page;
    Render();
  }
  void ShowPreviousPage() override {
    --Page;
    Render();
  }
  QString SelectedFolder() const override { return Tree; }
  void GoToFolder(const QString &Folder) override {
    Tree = Folder;
    FoldersVisited << Folder;
    ListFolder(Folder);
  }
  // The tree ends at TreeRoot's last folder.
  QString TreeRoot;
  QString NextTreeFolder(const QString &Folder) const override {
    const QString Next = NextFolderDepthFirst(Folder, HiddenFolders);
    return Next.startsWith(TreeRoot + QLatin1Char('/')) ? Next : QString();
  }
};

} // namespace twtest
