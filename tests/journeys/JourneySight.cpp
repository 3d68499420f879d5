// The harness's seeing: what a user reads off the windows.

#include "Journey.h"
#include "Journey_p.h"

#include <cstdlib>

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QScreen>

namespace journey {

using namespace detail;

// ---- Seeing

QString TJourney::Title() {
  QString T;
  // T is captured by reference and read right after the call, so OnGui has to finish the lambda
  // before it returns; the other readers here rely on the same.
  OnGui([&T] { T = ActiveWindow() ? ActiveWindow()->windowTitle() : QString(); });
  return T;
}

QString TJourney::Text(const QString &Key) {
  QString T;
  OnGui([&T, Key] {
    // An empty result can mean that no widget matches Key or that the one found has no text; Shown
    // tells the two apart.
    if (QWidget *W = Find(Key))
      T = TextOf(W);
  });
  return T;
}

bool TJourney::Shown(const QString &Key) {
  bool R = false;
  OnGui([&R, Key] { R = Find(Key) != nullptr; });
  return R;
}

bool TJourney::Enabled(const QString &Key) {
  bool R = false;
  OnGui([&R, Key] {
    QWidget *W = Find(Key);
    R = W && W->isEnabled();
  });
  return R;
}

QString TJourney::FocusName() {
  QString N;
  OnGui([&N] {
    QWidget *F = QApplication::focusWidget();
    // The offscreen platform can leave no window active and so no application-wide focus, but a
    // window still remembers its own focused widget.
    if (!F && ActiveWindow())
      F = ActiveWindow()->focusWidget();
    // An unnamed widget goes by its parent's name. Only one level is climbed, so the result can
    // still be empty.
    if (F)
      N = F->objectName().isEmpty() && F->parentWidget() ? F->parentWidget()->objectName() : F->objectName();
  });
  return N;
}

QImage TJourney::Grab(const QString &Key) {
  QImage I;
  OnGui([&I, Key] {
    if (QWidget *W = Find(Key))
      I = W->grab().toImage();
  });
  return I;
}

QImage TJourney::GrabItem(const QString &ListKey, const QString &Caption) {
  QImage I;
  OnGui([&I, ListKey, Caption] {
    QAbstractItemView *V = ListOf(ListKey);
    const QModelIndex Item = ItemOf(V, Caption);
    if (Item.isValid())
      I = V->viewport()->grab(V->visualRect(Item)).toImage();
  });
  return I;
}

QStringList TJourney::SelectedItems(const QString &ListKey) {
  QStringList L;
  OnGui([&L, ListKey] {
    QAbstractItemView *V = ListOf(ListKey);
    // selectedRows() gives only rows selected in all their columns, so a single selected cell of a
    // wider row is not listed.
    if (V && V->selectionModel())
      for (const QModelIndex &I : V->selectionModel()->selectedRows())
        L << CaptionOf(I);
  });
  return L;
}

QString TJourney::CurrentItem(const QString &ListKey) {
  QString C;
  OnGui([&C, ListKey] {
    if (QAbstractItemView *V = ListOf(ListKey))
      C = V->currentIndex().isValid() ? CaptionOf(V->currentIndex()) : QString();
  });
  return C;
}

bool TJourney::Near(const QColor &A, const QColor &B, int Tolerance) {
  // Each channel is compared by itself and the limit is inclusive: with a Tolerance of 8, a red of
  // 64 matches 72 but not 73.
  return std::abs(A.red() - B.red()) <= Tolerance && std::abs(A.green() - B.green()) <= Tolerance &&
         std::abs(A.blue() - B.blue()) <= Tolerance;
}

double TJourney::ColorShare(const QImage &Image, const QColor &Color, int Tolerance) {
  if (Image.isNull())
    return 0;
  const QImage I = Image.convertToFormat(QImage::Format_RGB32);
  int64_t Close = 0;
  for (int Y = 0; Y < I.height(); ++Y)
    for (int X = 0; X < I.width(); ++X)
      if (TJourney::Near(I.pixelColor(X, Y), Color, Tolerance))
        ++Close;
  // The pixel count is widened before multiplying so that a large image can't overflow int. 384
  // close pixels in 160 x 120 give 0.02.
  return double(Close) / (int64_t(I.width()) * I.height());
}

bool TJourney::ThumbnailsDrawn(int Count) {
  // Photos are numbered from 1. An item that can't be grabbed has a share of 0 and fails the
  // check.
  for (int I = 1; I <= Count; ++I)
    if (ColorShare(GrabItem(QStringLiteral("ListView"), PhotoName(I)), PhotoColor(I)) < 0.2)
      return false;
  return true;
}

bool TJourney::ViewShows(const QColor &Color) {
  // The photos are small beside a full-screen view.
  return ColorShare(Grab(QStringLiteral("Img")), Color) > 0.02;
}

bool TJourney::ShownWide(const QColor &Color) {
  const QImage View = Grab(QStringLiteral("Img")).convertToFormat(QImage::Format_RGB32);
  QRect Box;
  // Box grows to the bounds of all matching pixels: matches at (10, 5) and (109, 54) make it 100 x
  // 50, which is wide. With no match it stays empty and the answer is false.
  for (int Y = 0; Y < View.height(); ++Y)
    for (int X = 0; X < View.width(); ++X)
      if (Near(View.pixelColor(X, Y), Color))
        Box |= QRect(X, Y, 1, 1);
  return Box.width() > Box.height();
}

QString TJourney::Caption() {
  return Text(QStringLiteral("FileplayingText"));
}

void TJourney::Shot(const QString &Step) {
  const QString Dir = qEnvironmentVariable("TW_JOURNEY_SHOTS");
  if (Dir.isEmpty())
    return;
  Pause(300);
  // The counter is padded to two digits, so a test's third shot has "03" between the test's name
  // and the step.
  const QString Name =
      QStringLiteral("%1/%2-%3-%4.png")
          .arg(Dir, QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()))
          .arg(++FShots, 2, 10, QLatin1Char('0'))
          .arg(Step);
  OnGui([Name] {
    // On xcb the whole screen is taken, with whatever other windows show; elsewhere, or if that
    // grab is empty, the active window alone.
    QScreen *S = QGuiApplication::primaryScreen();
    QImage I = S && QGuiApplication::platformName() == u"xcb" ? S->grabWindow(0).toImage() : QImage();
    if (I.isNull() && ActiveWindow())
      I = ActiveWindow()->grab().toImage();
    I.save(Name);
  });
}

} // namespace journey
