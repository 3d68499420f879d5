/*
 * Edits the resolution of the viewer's image and shows the paper size it gives in inches and
 * centimetres. The first show loads the image's stored DPI into two spin boxes, and every later
 * change of either one recomputes both size labels from the viewer's bitmap. OK then chooses by
 * HasFile between rewriting the file and reloading it, or changing only the image in memory, and
 * the dialog closes only if that path ran through without an exception.
 */
#include "editing/SetDPI.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "app/AppServices.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgView.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/TextFormat.h"

namespace {

// Only the digits before the point are grouped: 1234.5 becomes "1234.50", split at index 4 into
// "1234" and ".50", and gives "1,234.50". QString::number writes a point in every locale, so the
// search for it holds.
QString TwoDecimals(double Value) {
  const QString S = QString::number(Value, 'f', 2);
  const int Dot = S.indexOf(QLatin1Char('.'));
  return FormatThousands(S.left(Dot).toLongLong()) + S.mid(Dot);
}

} // namespace

// A width of 3000 and a height of 2400 at 300 DPI give "10.00 x 8.00" with Factor 1, and "25.40 x
// 20.32" with 2.54. A DPI below 1 gives an empty text instead of a division by zero.
QString PrintSizeText(int Width, int Height, int DpiX, int DpiY, double Factor) {
  if (DpiX < 1 || DpiY < 1)
    return QString();
  return TwoDecimals(double(Width) / DpiX * Factor) + QStringLiteral(" x ") +
         TwoDecimals(double(Height) / DpiY * Factor);
}

TSetDPI::TSetDPI(TAppServices &App, QWidget *Owner) : QDialog(Owner), FApp(App) {
  setObjectName(QStringLiteral("SetDPI"));
  setWindowTitle(QStringLiteral("Set DPI"));
  const auto Spin = [this](const char *Name) {
    auto *S = new QSpinBox(this);
    S->setObjectName(QString::fromLatin1(Name));
    // The file writer takes 10 and up; an image without a file keeps any value in memory.
    S->setRange(HasFile() ? 10 : 1, 10000);
    S->setValue(72);
    S->setMinimumWidth(80);
    // Connected after setValue, because UpdatePrintSize reads both spin boxes and both labels,
    // which do not all exist yet while the first spin box is being built.
    connect(S, &QSpinBox::valueChanged, this, [this] { UpdatePrintSize(); });
    return S;
  };
  XDPI = Spin("XDPI");
  YDPI = Spin("YDPI");
  PS1 = new QLabel(this);
  PS1->setObjectName(QStringLiteral("PS1"));
  PS2 = new QLabel(this);
  PS2->setObjectName(QStringLiteral("PS2"));
  te = new TImgView(this);
  te->setObjectName(QStringLiteral("te"));
  te->hide();
  CreateOkCancelButtons(this, BntOK, BntCancel, 80);
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });

  auto *G = new QGridLayout;
  G->setHorizontalSpacing(8);
  G->setVerticalSpacing(8);
  G->addWidget(new QLabel(QStringLiteral("X - Y DPI:"), this), 0, 0);
  auto *Pair = new QHBoxLayout;
  Pair->addWidget(XDPI);
  Pair->addWidget(YDPI);
  G->addLayout(Pair, 0, 1, 1, 2);
  G->addWidget(new QLabel(QStringLiteral("Print Size:"), this), 1, 0);
  G->addWidget(PS1, 1, 1);
  G->addWidget(new QLabel(QStringLiteral("inches"), this), 1, 2);
  G->addWidget(PS2, 2, 1);
  G->addWidget(new QLabel(QStringLiteral("cm"), this), 2, 2);
  G->setColumnStretch(1, 1);
  auto *Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntCancel);
  auto *L = new QVBoxLayout(this);
  L->setContentsMargins(12, 12, 12, 12);
  L->setSpacing(12);
  L->addLayout(G);
  L->addStretch(1);
  L->addLayout(Buttons);
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

TSetDPI::~TSetDPI() = default;

// A name alone is not enough: an image whose file has since gone from disk counts as having none.
bool TSetDPI::HasFile() const {
  return !FApp.Viewer().GetCurrentFile().isEmpty() && QFileInfo(FApp.Viewer().GetCurrentFile()).isFile();
}

void TSetDPI::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  if (!FShown)
    FormShow();
  XDPI->setFocus();
}

// The spin boxes clamp what they are given, so a stored DPI of 0 shows as 10 for an image with a
// file and as 1 without.
void TSetDPI::FormShow() {
  FShown = true;
  PlaceSharedForm(this, 273, 145);
  const TIOParamsVals *P = FApp.Viewer().GetImg().IO()->IOParams();
  XDPI->setValue(P->DPIX);
  YDPI->setValue(P->DPIY);
  // Needed because setValue signals only a real change: an image stored at 72 x 72 matches the
  // initial values and would leave the labels empty.
  UpdatePrintSize();
}

void TSetDPI::UpdatePrintSize() {
  TPxBitmap *B = FApp.Viewer().GetImg().PxBitmap();
  const int W = B->IsEmpty() ? 0 : B->GetWidth(), H = B->IsEmpty() ? 0 : B->GetHeight();
  PS1->setText(PrintSizeText(W, H, XDPI->value(), YDPI->value(), 1));
  PS2->setText(PrintSizeText(W, H, XDPI->value(), YDPI->value(), 2.54));
}

void TSetDPI::BntOKClick() {
  try {
    if (HasFile()) {
      // Writing goes through the file on disk: unsaved edits are saved or dropped first.
      if (!FApp.Viewer().SaveChangesPrompt())
        return;
      FApp.Viewer().WriteFileDPI(FApp.Viewer().GetCurrentFile(), XDPI->value(), YDPI->value(), te);
      FApp.Viewer().ShowImageFile(FApp.Viewer().GetCurrentFile(), 0, 0, 0, 0, 0, true, QString(), 0, 0, true,
                                  true, false, false);
    } else {
      TIOParamsVals *P = FApp.Viewer().GetImg().IO()->IOParams();
      P->SetDpiX(XDPI->value());
      P->SetDpiY(YDPI->value());
      // The IO parameters are what FormShow reads back; the image carries its own resolution, so
      // both are set.
      FApp.Viewer().GetImg().SetDpi(XDPI->value(), YDPI->value());
      FApp.Viewer().UpdateImageCaption();
    }
  } catch (...) {
    return;
  }
  accept();
}

// Enter goes straight to BntOKClick; other keys, such as Escape to cancel, stay with QDialog.
void TSetDPI::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    BntOKClick();
    return;
  }
  QDialog::keyPressEvent(Event);
}
