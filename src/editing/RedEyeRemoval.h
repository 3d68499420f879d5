#pragma once
// TRedEyeRemoval ("Red-Eye Removal"): the user circles red eyes on a copy of the viewer's image
// and removes them, as often as needed, with the dialog's own undo (up to 10 steps); OK hands
// the repaired image back to the viewer behind one undo entry. GUI thread.

#include <memory>
#include <vector>

#include <QDialog>
#include <QPoint>

class QComboBox;
class QLabel;
class QPushButton;
class TImgView;
class TAppServices;
class TMemoryStream;

class TRedEyeRemoval : public QDialog {
  Q_OBJECT

public:
  // Takes a copy of App's viewer image into the work view.
  TRedEyeRemoval(TAppServices &App, QWidget *Owner);
  ~TRedEyeRemoval() override;

  TImgView *ImgView1; // the work view
  TImgView *ImgView2; // its navigator
  QComboBox *ZoomCombobox;
  QPushButton *skSkinButton1, *BntUndo, *BntOK, *BntCancel;
  QStringList Texts; // S01..

  void FormShow();
  void skSkinButton1Click();
  void BntUndoClick();
  void BntOKClick();
  void ZoomComboboxClick();
  void ImgView1ViewChange();
  // A double click at client X, Y of the work view.
  void ImgView1DblClick(int X, int Y);
  // Keys of the work view (the navigator passes its keys on); true when taken.
  bool ImgView1KeyDown(int Key, Qt::KeyboardModifiers Modifiers);
  void ImgView1KeyUp(int Key);
  void ZoomInStep();
  void ZoomOutStep();
  double FitZoom() const;

protected:
  void showEvent(QShowEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void UpdateButtons();
  void ZoomAroundCentre(double Zoom);
  void UpdateViewCursor(Qt::MouseButtons Buttons);
  TAppServices &FApp;
  bool FShown = false;
  // The selection of each removal the dialog's undo history holds, oldest first: Undo brings it
  // back when nothing else is selected.
  std::vector<std::unique_ptr<TMemoryStream>> FRemovedSelections;
  // Panning with the right button: the screen point and scroll position at the press.
  bool FPanning = false;
  QPoint FPanStart, FPanView;
};
