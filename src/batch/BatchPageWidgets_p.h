/*
 * Builds single Qt controls and menu actions for the batch pages from Latin-1 literals, so a page
 * can create and name each one in a single call. The parent or menu passed in owns the result;
 * callers keep plain pointers and must not outlive that owner with them. Signals, layout and
 * visibility are left to the caller.
 */
#pragma once
// Small builders of the batch pages' controls: each sets the object name the language files use.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace batchpage {

// Parent must not be null: its style supplies the icon.
inline QToolButton *FlatButton(QWidget *Parent, const char *Name, QStyle::StandardPixmap Icon, const char *Hint) {
  auto *B = new QToolButton(Parent);
  B->setObjectName(QString::fromLatin1(Name));
  B->setAutoRaise(true);
  B->setIcon(Parent->style()->standardIcon(Icon));
  B->setToolTip(QString::fromLatin1(Hint));
  B->setIconSize(QSize(18, 18));
  return B;
}

inline QPushButton *Button(QWidget *Parent, const char *Name, const char *Caption) {
  auto *B = new QPushButton(QString::fromLatin1(Caption), Parent);
  B->setObjectName(QString::fromLatin1(Name));
  // Push buttons in a dialog are auto-default, so Enter could press one of them; this turns that
  // off.
  B->setAutoDefault(false);
  return B;
}

inline QCheckBox *Check(QWidget *Parent, const char *Name, const char *Caption) {
  auto *C = new QCheckBox(QString::fromLatin1(Caption), Parent);
  C->setObjectName(QString::fromLatin1(Name));
  return C;
}

inline QComboBox *List(QWidget *Parent, const char *Name, const QStringList &Items) {
  auto *C = new QComboBox(Parent);
  C->setObjectName(QString::fromLatin1(Name));
  C->addItems(Items);
  return C;
}

inline QLabel *Label(QWidget *Parent, const char *Name, const char *Caption) {
  auto *L = new QLabel(QString::fromLatin1(Caption), Parent);
  L->setObjectName(QString::fromLatin1(Name));
  return L;
}

inline QAction *MenuItem(QMenu *Menu, const char *Name, const char *Caption) {
  QAction *A = Menu->addAction(QString::fromLatin1(Caption));
  A->setObjectName(QString::fromLatin1(Name));
  return A;
}

// A 103 x 78 preview box with a white background.
inline QLabel *PreviewBox(QWidget *Parent, const char *Name) {
  auto *L = Label(Parent, Name, "");
  L->setFixedSize(103, 78);
  L->setAlignment(Qt::AlignCenter);
  L->setFrameShape(QFrame::StyledPanel);
  // A label does not fill its own background by default; without this the white set in the palette
  // below would not show.
  L->setAutoFillBackground(true);
  QPalette P = L->palette();
  P.setColor(QPalette::Window, Qt::white);
  L->setPalette(P);
  return L;
}

} // namespace batchpage
