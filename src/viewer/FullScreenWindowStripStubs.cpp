// The strip's handlers of the full-screen window, until the strip replaces them.

#include "FullScreenWindow.h"

#include "app/StubLog.h"
#include "browser/MainFrame.h"

void TFullScreenWindow::BindStrip() {}

QAbstractItemView *TFullScreenWindow::StripView() const {
  return nullptr;
}

void TFullScreenWindow::ApplyListColors() {
  NoteStub("TFullScreenWindow::ApplyListColors");
}

void TFullScreenWindow::HistroyListNavigateUrl(QObject *Sender, const QString &Folder) {
  NoteStub("TFullScreenWindow::HistroyListNavigateUrl", Folder);
  if (FFrame)
    FFrame->HistroyListNavigateUrl(Sender, Folder);
}
