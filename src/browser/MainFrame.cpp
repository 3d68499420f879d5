#include "MainFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFileIconProvider>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "app/ProgramSettings.h"
#include "browser/FolderListComboBox.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"

TMainFrame::TMainFrame(TMainWin *Owner) : QWidget(Owner), FOwner(Owner) {
  setObjectName(QStringLiteral("MainFrame"));
  hide(); // placed into the main panel by the deferred start

  auto *Layout = new QVBoxLayout(this);
  auto *Top = new QHBoxLayout();
  BntTree = new QToolButton(this);
  BntTree->setObjectName(QStringLiteral("BntTree"));
  BntTree->setText(QStringLiteral("Browser"));
  BntTree->setCheckable(true);
  BntTree->setChecked(true);
  Top->addWidget(BntTree);
  HistroyList = new TMyFolderListComboBox(this);
  HistroyList->setObjectName(QStringLiteral("HistroyList"));
  Top->addWidget(HistroyList, 1);
  chkSmooth = new QCheckBox(QStringLiteral("Smooth"), this);
  chkSmooth->setObjectName(QStringLiteral("chkSmooth"));
  Top->addWidget(chkSmooth);
  Layout->addLayout(Top);

  FStateText = new QLabel(this);
  FStateText->setObjectName(QStringLiteral("StateText"));
  FStateText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FStateText->setWordWrap(true);
  Layout->addWidget(FStateText);
  ListView = new QListWidget(this);
  ListView->setObjectName(QStringLiteral("ListView"));
  ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Layout->addWidget(ListView, 1);

  GoFullScreenTimer = new TTimer(this);
  GoFullScreenTimer->setObjectName(QStringLiteral("GoFullScreenTimer"));
  GoFullScreenTimer->SetEnabled(false);
  GoFullScreenTimer->OnTimer = [this](QObject *) {
    GoFullScreenTimer->SetEnabled(false);
    ToggleFullScreen();
  };
  Messager = new TMessager(this);
  Messager->SetName(QStringLiteral("Messager"));

  for (int I = 0; I < FolderIconIndex; ++I)
    MenuImageList.append(QIcon());
  MenuImageList.append(QFileIconProvider().icon(QFileIconProvider::Folder));

  QFile DBPath(Owner->ConfigFolder() + QStringLiteral("DBPath.db"));
  if (DBPath.open(QIODevice::ReadOnly))
    FDBPathLines =
        QString::fromUtf8(DBPath.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  BuildMenus();
  ShowState();
}

TMainFrame::~TMainFrame() = default;

void TMainFrame::BuildMenus() {
  EditWith1 = new QMenu(QStringLiteral("Edit with External Program"), this);
  EditWith1->setObjectName(QStringLiteral("EditWith1"));
  EditWith1->menuAction()->setObjectName(QStringLiteral("EditWith1"));
  EditWith1->addSeparator()->setObjectName(QStringLiteral("N2"));
  QAction *AddRemove = EditWith1->addAction(QStringLiteral("Add/Remove Programs"));
  AddRemove->setObjectName(QStringLiteral("AddRemovePrograms1"));
  connect(AddRemove, &QAction::triggered, this, [this] { Context_AddRemoveProgramsClick(); });
  connect(EditWith1, &QMenu::aboutToShow, this, [this] { FOwner->EditWith1Click(EditWith1); });

  FavoritePopupMenu = new QMenu(this);
  FavoritePopupMenu->setObjectName(QStringLiteral("FavoritePopupMenu"));
  QAction *Add = FavoritePopupMenu->addAction(QStringLiteral("Add Folder to Favorites"));
  Add->setObjectName(QStringLiteral("AddtoFavorites1"));
  connect(Add, &QAction::triggered, this, [this] { FOwner->AddCurrentFoldert1Click(nullptr); });
  QAction *Organize = FavoritePopupMenu->addAction(QStringLiteral("Organize Favorites"));
  Organize->setObjectName(QStringLiteral("OrganizeFavorites1"));
  connect(Organize, &QAction::triggered, this, [this] { FOwner->OrganizeFavorites1Click(nullptr); });
  FavoritePopupMenu->addSeparator()->setObjectName(QStringLiteral("N1"));

  Context_OpeninWindowsExplorer = new QAction(QStringLiteral("Open Containing Folder"), this);
  Context_OpeninWindowsExplorer->setObjectName(QStringLiteral("Context_OpeninWindowsExplorer"));
}

void TMainFrame::ShowState() {
  const QString None = QStringLiteral("(none)");
  FStateText->setText(
      QStringLiteral("Folder: %1\nFile: %2")
          .arg(FCurrentFolder.isEmpty() ? None : FCurrentFolder, CurrentFile.isEmpty() ? None : CurrentFile));
}

QString TMainFrame::GetThumbDBFileName() const {
  if (!FDBPathLines.isEmpty()) {
    QString Folder = FDBPathLines.first();
    if (Folder.startsWith(u'*'))
      Folder.remove(0, 1);
    if (!Folder.isEmpty() && FolderExistsQuiet(Folder))
      return AddTrailingBackslash(Folder) + QStringLiteral("RERovida.db");
  }
  return FOwner->ConfigFolder() + QStringLiteral("RERovida.db");
}

int TMainFrame::ShowModalForm(QWidget *Form) {
  int Result = mrCancel;
  FModalShown = true;
  try {
    if (auto *Dialog = qobject_cast<QDialog *>(Form)) {
      const int R = Dialog->exec();
      Result = R == QDialog::Rejected ? mrCancel : R;
    }
  } catch (...) {
  }
  FModalShown = false;
  return Result;
}

void TMainFrame::SetPanSelectMode(int Mode) {
  if (Mode < 0 || Mode > 3)
    return;
  PanMode = Mode == 0;
  if (Mode > 0)
    SelectKind = Mode;
}

void TMainFrame::PopupMenuToViewerClick(QObject *Item) {
  if (Item && FOwner->ProgramSettings())
    FOwner->ProgramSettings()->ScreenCaptureDestionation = Item->property("Tag").toInt() - 1;
}

bool TMainFrame::IsBrowserView() const {
  return !IsFullScreen() && BntTree->isChecked();
}

bool TMainFrame::IsWindowedViewer() const {
  return !IsFullScreen() && !BntTree->isChecked();
}

int TMainFrame::SelectedCount() const {
  return static_cast<int>(ListView->selectedItems().size());
}
