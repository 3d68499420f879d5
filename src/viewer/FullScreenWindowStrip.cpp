// The full-screen window's thumbnail strip: made over the browser list's model, placed between
// the panel's tool bar and its status bar, painted with the browser's cell settings.

#include "FullScreenWindow.h"

#include <QVBoxLayout>

#include "browser/MainFrame.h"
#include "controls/FileListView.h"
#include "viewer/FullScreenStrip.h"

void TFullScreenWindow::BindStrip() {
  if (!FFrame || !FFrame->ListView || ListView)
    return;
  ListView = new TFullScreenStrip(FFrame->ListView->Model(), ShellPanel);
  ListView->setObjectName(QStringLiteral("ListView"));
  ListView->Frame = FFrame;
  ListView->SelectedNumberPanel = SelectedNumberPanel;
  ListView->TaggedNumberPanel = TaggedNumberPanel;
  ListView->PanelOut = [this] { return ThumbnailPanelShown(); };
  if (auto *Column = qobject_cast<QVBoxLayout *>(ShellPanel->layout())) {
    delete Column->takeAt(1); // the stretch kept the strip's place
    Column->insertWidget(1, ListView, 1);
  }
  ApplyListColors();
}

QAbstractItemView *TFullScreenWindow::StripView() const {
  return ListView ? ListView->ActiveView() : nullptr;
}

void TFullScreenWindow::ApplyListColors() {
  if (ListView && FFrame)
    ListView->ApplySettings(FFrame->CellSettings());
}

void TFullScreenWindow::HistroyListNavigateUrl(QObject *Sender, const QString &Folder) {
  if (FFrame)
    FFrame->HistroyListNavigateUrl(Sender, Folder);
}
