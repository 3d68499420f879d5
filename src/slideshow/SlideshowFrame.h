#pragma once
// What the slideshow window needs of the main frame: the list it plays, the viewer that shows
// the selected file, the folder tree and the frame's fields the show reads. TMainFrame provides
// it (MainFrameSlideshow.cpp); tests drive the window with a fake list and tree. GUI thread only.

#include <QString>

class TImgView;

class TSlideshowFrame {
public:
  virtual ~TSlideshowFrame() = default;

  // ---- The frame's fields.
  // The file shown in the frame's viewer (FShownFileName) and its list index (FShownIndex).
  virtual QString ShownFileName() const = 0;
  virtual int ShownIndex() const = 0;
  // The number of image files in the list (FImageItemCount).
  virtual int ImageItemCount() const = 0;
  // Tagging is allowed in this show (FSlideshowTagging).
  virtual bool SlideshowTagging() const = 0;
  // Drops a list click still waiting to be handled (FListClickPending).
  virtual void ClearListClickPending() = 0;
  // The viewer's image view: the slide is copied from it.
  virtual TImgView *SourceView() = 0;

  // ---- The list.
  virtual int ItemCount() const = 0;
  virtual bool ItemIsFolder(int Index) const = 0;
  // Folder + name of the item.
  virtual QString ItemPath(int Index) const = 0;
  // The active list has a selected item whose folder + name is FileName and whose tag is set.
  virtual bool SelectedItemTagged(const QString &FileName) const = 0;
  // Selects the item, focused and scrolled into view; the frame shows its file at once.
  virtual void SelectItem(int Index) = 0;
  virtual bool HasNextImage() const = 0;
  virtual bool HasPreviousImage() const = 0;
  virtual void ShowNextImage(bool Wrap) = 0;
  virtual void ShowPreviousImage(bool Wrap) = 0;
  // Shows FileName when it is listed; false when it is not.
  virtual bool ShowListedFile(const QString &FileName) = 0;
  virtual void ToggleTagOfShownImage() = 0;

  // ---- Pages of the shown multi-page TIFF (index and count from the viewer's parameters).
  virtual bool IsMultiPageTiff() = 0;
  virtual int PageIndex() const = 0;
  virtual int PageCount() const = 0;
  virtual void ShowNextPage() = 0;
  virtual void ShowPreviousPage() = 0;

  // ---- The folder tree.
  // The tree's selected folder (GetSelectedFolderW); empty when no node is selected.
  virtual QString SelectedFolder() const = 0;
  // Opens Folder in the list and selects it in the tree; the frame shows its first image.
  virtual void GoToFolder(const QString &Folder) = 0;
  // The folder of the tree node after Folder's in depth-first order; empty when none.
  virtual QString NextTreeFolder(const QString &Folder) const = 0;
};
