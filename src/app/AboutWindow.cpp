/*
 * Builds the About dialog in code and fills in its changing parts at show time. The constructor
 * creates the widgets, the string collection and the layouts, then calls FormCreate to apply the
 * language. Each show event runs FormShow, which composes the version line, hides an empty
 * translator line and places the window. Both links and the home page button end in OpenWebPage.
 */
#include "AboutWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/StringCollection10.h"
#include "app/WebAddresses.h"
#include "platform/base/TextFormat.h"

namespace {

// The object name need not match the field: WebLabel is named "Label4" and MailLabel "Label5".
// Code that finds widgets by name has to use the string given here.
QLabel *NewLabel(QWidget *Parent, const char *Name, const QString &Text) {
  auto *L = new QLabel(Text, Parent);
  L->setObjectName(QString::fromLatin1(Name));
  return L;
}

// A link label that opens Url through the default browser.
QLabel *NewLink(QWidget *Parent, const char *Name, const QString &Text, const QUrl &Url) {
  // Text is escaped because the label reads it as HTML; a "&" or "<" in it would otherwise be
  // taken as markup.
  auto *L = NewLabel(Parent, Name,
                     QStringLiteral("<a href=\"%1\">%2</a>").arg(Url.toString(), Text.toHtmlEscaped()));
  L->setTextFormat(Qt::RichText);
  L->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  L->setCursor(Qt::PointingHandCursor);
  // QLabel does not open links by itself unless told to, so the signal is handled here. Url is
  // captured by value because the label outlives this call, and that copy is opened rather than
  // the address from the markup.
  QObject::connect(L, &QLabel::linkActivated, L, [Url] { OpenWebPage(Url); });
  return L;
}

} // namespace

QString TAboutWindow::VersionText() {
  return QStringLiteral("4.1 Beta");
}

TAboutWindow::TAboutWindow(QWidget *Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("AboutWindow"));
  setWindowTitle(QStringLiteral("About"));

  auto *Logo = NewLabel(this, "Image1", QString());
  QIcon Icon = QIcon::fromTheme(QStringLiteral("image-x-generic"));
  // Icon themes are not present on every platform, so the style's own icon stands in when the
  // theme has none.
  if (Icon.isNull())
    Icon = style()->standardIcon(QStyle::SP_DesktopIcon);
  Logo->setPixmap(Icon.pixmap(48, 48));
  Logo->setAlignment(Qt::AlignTop);
  ProductName = NewLabel(this, "ProductName", QStringLiteral("Tallowick Image Viewer"));
  QFont Big = ProductName->font();
  // Scaled from the current font rather than set to a fixed size, so the heading follows the
  // user's font setting.
  Big.setPointSizeF(Big.pointSizeF() * 1.6);
  Big.setBold(true);
  ProductName->setFont(Big);
  // Left empty here; FormShow writes the version whenever the window is shown.
  VersionLabel = NewLabel(this, "VersionLabel", QString());
  TranslatorName = NewLabel(this, "TranslatorName", QString());
  Label3 =
      NewLabel(this, "Label3",
               QStringLiteral("A viewer, browser, converter and editor for images, free to use and share."));
  Label3->setWordWrap(true);
  WebLabel = NewLabel(this, "Label4", QStringLiteral("Web site:"));
  WebLink = NewLink(this, "WebLink", QStringLiteral("Tallowick home page"), HomePageUrl());
  MailLabel = NewLabel(this, "Label5", QStringLiteral("Support:"));
  MailLink = NewLink(this, "MailLink", QStringLiteral("Tallowick help pages"), HomePageUrl());
  skSkinButton1 = new QPushButton(QStringLiteral("Close"), this);
  skSkinButton1->setObjectName(QStringLiteral("skSkinButton1"));
  skSkinButton2 = new QPushButton(QStringLiteral("Visit Home Page"), this);
  skSkinButton2->setObjectName(QStringLiteral("skSkinButton2"));
  skSkinButton1->setDefault(true);
  for (QPushButton *B : {skSkinButton1, skSkinButton2})
    B->setMinimumWidth(100);

  MyStringCollection = new TMyStringCollection10(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  // "%1%" marks the place for VersionText(), which FormShow fills in. The text is set before
  // FormCreate, so the collection is complete when the language is applied.
  MyStringCollection->SetS05(AnsiString("Version %1%"));

  auto *Head = new QVBoxLayout;
  Head->setSpacing(4);
  Head->addWidget(ProductName);
  Head->addWidget(VersionLabel);
  Head->addWidget(TranslatorName);
  auto *Top = new QHBoxLayout;
  Top->setSpacing(14);
  Top->addWidget(Logo);
  Top->addLayout(Head, 1);
  auto *Links = new QGridLayout;
  Links->setHorizontalSpacing(10);
  Links->setVerticalSpacing(6);
  Links->addWidget(WebLabel, 0, 0);
  Links->addWidget(WebLink, 0, 1);
  Links->addWidget(MailLabel, 1, 0);
  Links->addWidget(MailLink, 1, 1);
  Links->setColumnStretch(1, 1);
  auto *Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(skSkinButton2);
  Buttons->addWidget(skSkinButton1);
  // Only this layout is given the window; the others become its children through addLayout and
  // need no parent of their own.
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(18, 18, 18, 14);
  Layout->setSpacing(12);
  Layout->addLayout(Top);
  Layout->addWidget(Label3);
  Layout->addLayout(Links);
  // Takes up spare height, which keeps the buttons at the bottom edge.
  Layout->addStretch();
  Layout->addLayout(Buttons);

  connect(skSkinButton1, &QPushButton::clicked, this, [this] { skSkinButton1Click(); });
  connect(skSkinButton2, &QPushButton::clicked, this, [this] { skSkinButton2Click(); });
  // Has to stay last: ApplyLanguage receives the whole window, and a widget created later would
  // miss it.
  FormCreate();
}

void TAboutWindow::FormCreate() {
  // Without a main window the English texts set in the constructor remain.
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

// Visibility and version text are settled before the window is placed, so placement sees the final
// content. A translator name made up only of spaces counts as empty.
void TAboutWindow::FormShow() {
  // Without a translator's name the layout closes the gap by itself.
  TranslatorName->setVisible(!TranslatorName->text().trimmed().isEmpty());
  VersionLabel->setText(FillMessageArgs(MyStringCollection->S05(), VersionText()));
  PlaceSharedForm(this, 390, 277);
}

void TAboutWindow::showEvent(QShowEvent *Event) {
  // Runs before the base handler, so the dialog is filled and placed when QDialog does its own
  // show work.
  FormShow();
  QDialog::showEvent(Event);
}

void TAboutWindow::keyPressEvent(QKeyEvent *Event) {
  switch (Event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  // Escape accepts as well, where QDialog alone would reject, so these three keys and the Close
  // button give the caller the same result.
  case Qt::Key_Escape: accept(); return;
  default: QDialog::keyPressEvent(Event);
  }
}

void TAboutWindow::skSkinButton1Click() {
  accept();
}

void TAboutWindow::skSkinButton2Click() {
  // Leaves the dialog open, unlike the Close button.
  OpenWebPage(HomePageUrl());
}
