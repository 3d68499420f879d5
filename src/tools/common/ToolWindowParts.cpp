/*
 * Sets up widgets that tool windows share and turns their events into the caller's callbacks or
 * variables. SetUpThumbStrip sets the look, then hands both callbacks to BindStripHandlers, which
 * stores them in the strip, so whatever they capture must live as long as the strip can call them.
 */
#include "tools/common/ToolWindowParts.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QSpinBox>

#include "app/AppServices.h"
#include "app/MainWin.h"
#include "controls/ImgMView.h"

void BindStripHandlers(TImgMView *Strip, std::function<void()> Remove,
                       std::function<void(int Index, QPainter &P, const QRect &Cell)> Draw) {
  Strip->OnImageDraw = [Draw = std::move(Draw)](TImgMView *, int Index, QPainter &P, const QRect &Cell) {
    Draw(Index, P, Cell);
  };
  Strip->OnKeyDown = [Remove = std::move(Remove)](TImgMView *, QKeyEvent *E) {
    if (E->key() != Qt::Key_Delete)
      return false;
    Remove();
    return true;
  };
}

void SetUpThumbStrip(TImgMView *Strip, std::function<void()> Remove,
                     std::function<void(int Index, QPainter &P, const QRect &Cell)> Draw) {
  Strip->ThumbWidth = Strip->ThumbHeight = 150;
  Strip->BottomGap = 22;
  Strip->ShowFileNames = false;
  Strip->WheelStep = 200;
  Strip->SetGridWidth(0);
  Strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  BindStripHandlers(Strip, std::move(Remove), std::move(Draw));
}

// Cancelled is held by reference and must outlive the connection; nothing here sets it back to
// false, so each run has to start by clearing it.
QProgressDialog *CreateRunProgress(QWidget *Owner, const QString &Caption, bool &Cancelled) {
  auto *D = new QProgressDialog(Owner);
  D->setWindowTitle(Caption);
  D->setCancelButtonText(QStringLiteral("Cancel"));
  D->setRange(0, 100);
  // Reaching 100 neither closes nor resets the dialog; the caller ends it.
  D->setAutoClose(false);
  D->setAutoReset(false);
  D->setMinimumDuration(0);
  // reset() stops the timer that would otherwise show the dialog by itself.
  D->reset();
  D->hide();
  QObject::connect(D, &QProgressDialog::canceled, Owner, [&Cancelled] { Cancelled = true; });
  return D;
}

void PickStandardSize(QComboBox *List, QSpinBox *Width, QSpinBox *Height) {
  const QString Item = List->currentText();
  // For "1024 x 768" X is 5, and the two parts trim to 1024 and 768.
  const int X = int(Item.indexOf(u'x'));
  // Item 0 sets no size, so going back to it below keeps the chosen values.
  if (X >= 0 && List->currentIndex() > 0) {
    bool OkW = false, OkH = false;
    const int W = Item.left(X).trimmed().toInt(&OkW);
    const int H = Item.mid(X + 1, 10).trimmed().toInt(&OkH);
    Width->setValue(OkW ? W : 800);
    Height->setValue(OkH ? H : 600);
  }
  List->setCurrentIndex(0);
  Width->setFocus();
}

QString MainMenuCaption(TAppServices *App, const char *Item, const QString &Fallback) {
  if (App && App->OwnerWindow())
    if (QAction *A = App->OwnerWindow()->MenuItem(QString::fromLatin1(Item)))
      return A->text().remove(u'&');
  return Fallback;
}
