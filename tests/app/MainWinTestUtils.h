#pragma once
// Main windows for the tests: created offscreen with their settings from the test profile, and
// the deferred start run on demand.

#include <functional>
#include <memory>
#include <ostream>

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QDialog>
#include <QMenuBar>
#include <QTimer>
#include <QString>
#include <QStringList>

#include "app/MainWin.h"

class QAbstractButton;
class QAction;
class QDialog;
class TProgramSettings;

// Readable QString values in failure messages.
inline void PrintTo(const QString &S, std::ostream *Os) {
  *Os << '"' << S.toStdString() << '"';
}

namespace twtest {

// The settings folder of the test profile.
QString ConfigFolder();

// A main window after FormCreate(Args), its settings folder emptied first; Adjust changes the settings before
// anything else runs (the deferred start included), Prepare the new window before FormCreate.
std::unique_ptr<TMainWin> CreateMainWin(const QStringList &Args = {},
                                        const std::function<void(TProgramSettings &)> &Adjust = {},
                                        const std::function<void(TMainWin &)> &Prepare = {});
// The same, then the deferred start, so that the main frame exists.
std::unique_ptr<TMainWin> StartMainWin(const QStringList &Args = {},
                                       const std::function<void(TProgramSettings &)> &Adjust = {},
                                       const std::function<void(TMainWin &)> &Prepare = {});

// The process's current folder for the lifetime of the object.
class TCurrentFolder {
public:
  explicit TCurrentFolder(const QString &Folder) : FOld(QDir::currentPath()) { QDir::setCurrent(Folder); }
  ~TCurrentFolder() { QDir::setCurrent(FOld); }

private:
  QString FOld;
};

// The mouse comes onto the menu bar, as before an item is clicked (the window sets the items'
// states then).
inline void MouseOverMenuBar(TMainWin &W) {
  QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), W.skSkinMainMenuBar1->mapToGlobal(QPointF(5, 5)));
  QCoreApplication::sendEvent(W.skSkinMainMenuBar1, &Enter);
}

// The item's short-cuts in portable text, joined by ", ".
QString Keys(const QAction *A);

// Clicks Box as a user does when it does not show Checked yet.
void ClickToCheck(QAbstractButton *Box, bool Checked);

// While alive, forms shown through ShowModal are not shown: each is handed to OnShow (when set),
// its object name recorded, and Result answered.
// Inside a modal-form hook: the form's own modal loop shows it, Act plays the user in that loop,
// then the form is closed.
inline void InItsModalLoop(QDialog *Form, const std::function<void()> &Act) {
  QTimer::singleShot(0, Form, [Form, Act] {
    Act();
    Form->reject();
  });
  Form->exec();
}

class TModalForms {
public:
  explicit TModalForms(int Result = 2, std::function<void(QDialog *)> OnShow = {});
  ~TModalForms();
  QStringList Shown;

private:
  int FResult;
  std::function<void(QDialog *)> FOnShow;
};

} // namespace twtest
