/*
 * Shows message boxes and answers them without a window when it must. The class and the free
 * functions all end in ShowBox, which settles the default button, then tries the answer hook, then
 * checks that a dialog can be shown, and only then builds the box. Hook, question owner and
 * offscreen switch are shared by the whole process, while captions and button width belong to each
 * messager. Captions, titles, icons and results sit in tables indexed by the enums, so their
 * orders must match.
 */
#include "Messager.h"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

TMessager::TAnswerHook GHook;
// A QPointer turns null when the window is destroyed, so DialogOwnerWindow does not meet a dead
// one.
QPointer<QWidget> GQuestionOwner;
int GDefaultResult = mrNone;
bool GModalOffscreen = false;

const char *const DefaultCaptions[] = {"&Yes",  "&No",      "OK",        "Cancel",     "&Abort", "&Retry",
                                       "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help"};
const char *const Titles[] = {"Warning", "Error", "Information", "Confirm", ""};

// The button Enter answers: OK, else Yes, else the first of the set.
TMsgDlgBtn DefaultButton(TMsgDlgButtons Buttons) {
  if (Buttons & (1u << mbOK))
    return mbOK;
  if (Buttons & (1u << mbYes))
    return mbYes;
  for (int B = mbYes; B <= mbHelp; ++B)
    if (Buttons & (1u << B))
      return static_cast<TMsgDlgBtn>(B);
  // An empty set ends here, though ShowBox has already turned that into OK.
  return mbOK;
}

// A message box wraps a text wider than about 500 pixels at that width, so a line the message
// ends itself breaks before its last word. A spacer as wide as the longest line keeps every line
// whole while the screen has room for it.
void KeepLinesWhole(QMessageBox &Box, const QString &Msg) {
  auto *Grid = qobject_cast<QGridLayout *>(Box.layout());
  const auto *Label = Box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
  const QScreen *Screen = Box.screen();
  // The label is found by the object name Qt gives it inside the box; if it is not there, the box
  // keeps its normal wrapping.
  const int At = Grid && Label ? Grid->indexOf(Label) : -1;
  if (At < 0 || !Screen)
    return;
  int Widest = 0;
  for (const QString &Line : Msg.split(u'\n'))
    Widest = std::max(Widest, Label->fontMetrics().horizontalAdvance(Line));
  // The box's own limit, less its icon and margins.
  const int ScreenWidth = Screen->availableGeometry().width();
  // A screen 1920 wide gives min(1440, 1000) - 160 = 840 pixels; one 1280 wide gives 800 - 160 =
  // 640.
  const int Room = (ScreenWidth <= 1024 ? ScreenWidth : std::min(ScreenWidth - 480, 1000)) - 160;
  if (Widest > Room)
    return;
  int Row, Column, Rows, Columns;
  Grid->getItemPosition(At, &Row, &Column, &Rows, &Columns);
  // The spacer goes into a new row of the text's column: it has no height of its own but forces
  // the column's width.
  Grid->addItem(new QSpacerItem(Widest + 2, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), Grid->rowCount(),
                Column);
}

// At least Width, and wide enough for the whole caption inside the button's frame and padding
// (a skin's padding is not always counted in the button's own size).
int WidthFor(QPushButton &Button, int Width) {
  // Polishing applies the style and font first; measured earlier, the caption could come out with
  // the wrong width.
  Button.ensurePolished();
  QString Shown = Button.text();
  // A doubled ampersand shows as one and a single one only marks the shortcut. The placeholder
  // keeps them apart: "Save && &Exit" is measured as "Save & Exit".
  Shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
  QStyleOptionButton Option;
  Option.initFrom(&Button);
  Option.rect = QRect(0, 0, Width, Button.sizeHint().height());
  Option.text = Button.text();
  const QRect Contents = Button.style()->subElementRect(QStyle::SE_PushButtonContents, &Option, &Button);
  // What the style takes from the width is frame: with width 75 and contents 59 it is 16, so a
  // caption of 80 pixels needs 80 + 16 + 8 = 104.
  const int Frame = std::max(0, Width - Contents.width());
  return std::max(Width, Button.fontMetrics().horizontalAdvance(Shown) + Frame + 8);
}

// DefaultResult: the modal result of the default button; mrNone lets DefaultButton choose.
int ShowBox(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int ButtonWidth,
            const QString *Captions, int DefaultResult = mrNone) {
  // The hook is given the set as the caller passed it, even when it is 0 and the box would show
  // OK.
  const TMsgDlgButtons Asked = Buttons;
  if (Buttons == 0)
    Buttons = mbOKOnly;
  TMsgDlgBtn Default = DefaultButton(Buttons);
  // A result that no button in the set gives leaves the usual default in place. Help gives mrNone,
  // so it cannot be chosen this way.
  for (int B = mbYes; B <= mbHelp; ++B)
    if (DefaultResult != mrNone && (Buttons & (1u << B)) && ModalResultOf(static_cast<TMsgDlgBtn>(B)) == DefaultResult)
      Default = static_cast<TMsgDlgBtn>(B);
  if (GHook) {
    // Saved and put back because a hook may itself raise another message box, which sets its own
    // default.
    const int Saved = GDefaultResult;
    GDefaultResult = ModalResultOf(Default);
    const int R = GHook(Msg, DlgType, Asked);
    GDefaultResult = Saved;
    return R;
  }
  if (!CanShowModalDialogs()) {
    std::fprintf(stderr, "%s: %s\n", Titles[DlgType], qPrintable(Msg));
    return ModalResultOf(Default);
  }
  QMessageBox Box(DialogOwnerWindow());
  static const QMessageBox::Icon Icons[] = {QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Information,
                                            QMessageBox::Question, QMessageBox::NoIcon};
  Box.setIcon(Icons[DlgType]);
  Box.setWindowTitle(QString::fromLatin1(Titles[DlgType]));
  Box.setText(Msg);
  QPushButton *ByButton[mbHelp + 1] = {};
  for (int B = mbYes; B <= mbHelp; ++B) {
    if (!(Buttons & (1u << B)))
      continue;
    const QString Caption = Captions && !Captions[B].isEmpty() ? Captions[B] : QString::fromLatin1(DefaultCaptions[B]);
    // The action role says nothing about accepting or rejecting, so Enter and Escape are assigned
    // explicitly below.
    ByButton[B] = Box.addButton(Caption, QMessageBox::ActionRole);
    ByButton[B]->setMinimumWidth(WidthFor(*ByButton[B], ButtonWidth));
  }
  Box.setDefaultButton(ByButton[Default]);
  if (ByButton[Default])
    ByButton[Default]->setFocus();
  // Escape cancels: Cancel, else No, else the only way out.
  for (TMsgDlgBtn B : {mbCancel, mbNo, mbAbort, mbOK, mbIgnore})
    if (ByButton[B]) {
      // The first button present wins: Yes and No makes Escape answer No, and Abort, Retry and
      // Ignore makes it Abort.
      Box.setEscapeButton(ByButton[B]);
      break;
    }
  KeepLinesWhole(Box, Msg);
  Box.exec();
  for (int B = mbYes; B <= mbHelp; ++B)
    if (ByButton[B] && Box.clickedButton() == ByButton[B])
      return ModalResultOf(static_cast<TMsgDlgBtn>(B));
  // Reached when the box closed without one of these buttons being clicked.
  return mrCancel;
}

} // namespace

bool StaysOnTop(const QWidget *W) {
  // The type must be a plain window, so tool tips and dialogs with the same hint do not count.
  return W && W->windowType() == Qt::Window && (W->windowFlags() & Qt::WindowStaysOnTopHint);
}

TQuestionOwner::TQuestionOwner(QWidget *Owner) : FPrevious(GQuestionOwner) { GQuestionOwner = Owner; }

// Puts back the owner found at construction, so nested objects must end in the reverse order of
// their start.
TQuestionOwner::~TQuestionOwner() { GQuestionOwner = FPrevious; }

// A visible question owner comes first, then a visible window that stays on top (the last one
// listed if there are several), then the active window. The result may be null, and the box then
// has no parent.
QWidget *DialogOwnerWindow() {
  if (GQuestionOwner && GQuestionOwner->isVisible())
    return GQuestionOwner;
  QWidget *Owner = QApplication::activeWindow();
  for (QWidget *W : QApplication::topLevelWidgets())
    if (W->isVisible() && StaysOnTop(W))
      Owner = W;
  return Owner;
}

// The cast fails for an application object without widgets support. The offscreen switch lifts the
// refusal for that platform only; minimal stays refused.
bool CanShowModalDialogs() {
  const QString Platform = QGuiApplication::platformName();
  return qobject_cast<QApplication *>(QCoreApplication::instance()) &&
         ((Platform != u"offscreen" || GModalOffscreen) && Platform != u"minimal");
}

void SetModalDialogsOffscreen(bool Allow) {
  GModalOffscreen = Allow;
}

int ModalResultOf(TMsgDlgBtn Button) {
  static const int Results[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
  return Results[Button];
}

TMessager::TMessager(QObject *AOwner) : TComponent(AOwner) {}

int TMessager::MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
  return ShowBox(Msg, DlgType, Buttons, ButtonWidth, FCaptions);
}

void TMessager::SetButtonCaption(TMsgDlgBtn Button, const QString &Caption) { FCaptions[Button] = Caption; }

QString TMessager::ButtonCaption(TMsgDlgBtn Button) const {
  return FCaptions[Button].isEmpty() ? QString::fromLatin1(DefaultCaptions[Button]) : FCaptions[Button];
}

void TMessager::SetAnswerHook(TAnswerHook Hook) { GHook = std::move(Hook); }

int TMessager::HookDefaultResult() { return GDefaultResult; }

// Uses the built-in captions and a width of 75, whatever a TMessager has been given.
int MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
  return ShowBox(Msg, DlgType, Buttons, 75, nullptr);
}

int MessageDlgWithDefault(const QString &Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int,
                          int DefaultResult) {
  return ShowBox(Text, DlgType, Buttons, 75, nullptr, DefaultResult);
}

#include "moc_Messager.cpp"
