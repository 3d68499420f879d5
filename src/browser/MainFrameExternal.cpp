// External programs of the user's list ("Edit with", E, Alt+1...9) and the file manager's
// window with the focused file selected.

#include "MainFrame.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include "app/ExternalPrograms.h"
#include "app/MainWin.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "platform/DesktopBackend.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "browser/FolderNav.h"

namespace {

// Waits with the events running, so the window stays alive between programs.
void Pause(int Ms) {
  if (Ms <= 0)
    return;
  QEventLoop Loop;
  QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
  Loop.exec();
}

int TagOf(QObject *Item) {
  bool Ok = false;
  const int Tag = Item ? Item->property("Tag").toInt(&Ok) : -1;
  return Ok ? Tag : -1;
}

} // namespace

bool TMainFrame::RunExternalProgram(int Index, const QString &FileName) {
  FOwner->ShowBusyCursor();
  struct TRestore {
    TMainWin *W;
    ~TRestore() { W->HideBusyCursor(); }
  } Restore{FOwner};
  std::vector<TExProgram> &List = FOwner->ExPrograms();
  if (FileName.isEmpty() || !FileExistsNotDir(FileName) || Index < 0 || Index >= static_cast<int>(List.size()))
    return false;
  const TExProgram &P = List[static_cast<size_t>(Index)];
  const QString Program = FindExternalProgram(P.Location);
  if (Program.isEmpty()) {
    FOwner->activateWindow();
    Messager->MessageDlg(Msg2(55) + QStringLiteral("\n\n") + P.Location, mtInformation, mbOKOnly);
    return false;
  }
  // Start failures are not reported, as the shell's were not.
  DesktopBackend().StartProgram(Program, ExternalProgramArguments(QString(P.Parameters), FileName));
  return true;
}

void TMainFrame::EditSelectedWithProgram(int Index) {
  const TFileListView *List = GetActiveListView();
  if (!List)
    return;
  QStringList Files;
  for (const int Row : List->SelectedRows()) {
    const TMyMCThumbnail *R = List->Model()->Record(Row);
    if (R && !R->IsFolder && FileExistsNotDir(R->FullPath()))
      Files << R->FullPath();
  }
  if (Files.isEmpty())
    return;
  const int Count = static_cast<int>(FOwner->ExPrograms().size());
  if (Count == 0) {
    Messager->MessageDlg(Msg(34), mtInformation, mbOKOnly);
    Context_AddRemoveProgramsClick();
    return;
  }
  if (Index < 0 || Index >= Count)
    return;
  if (Files.size() > 10 &&
      Messager->MessageDlg(FillMessageArgs(Msg(73), QString::number(Files.size())), mtConfirmation, mbOKCancel) !=
          mrOk)
    return;
  for (qsizetype I = 0; I < Files.size(); ++I) {
    if (I > 0)
      Pause(ExProgramPauseMs);
    if (!RunExternalProgram(Index, Files[I]))
      return;
  }
}

void TMainFrame::EditWithFirstProgram() {
  if (FOwner->ExPrograms().empty()) {
    Messager->MessageDlg(Msg(34), mtInformation, mbOKOnly);
    Context_AddRemoveProgramsClick();
    if (FOwner->ExPrograms().empty())
      return;
  }
  RunExternalProgram(0, CurrentFile);
}

void TMainFrame::EXProgramMenuClick(QObject *Item) {
  EditSelectedWithProgram(TagOf(Item));
}

void TMainFrame::EXProgramMenuClick2(QObject *Item) {
  const int Tag = TagOf(Item);
  if (FileExistsNotDir(CurrentFile) && Tag >= 0 && Tag < static_cast<int>(FOwner->ExPrograms().size()))
    RunExternalProgram(Tag, CurrentFile);
}

void TMainFrame::EXProgramMenuClick3(QObject *Item) {
  if (IsBrowserView())
    EXProgramMenuClick(Item);
  else
    EXProgramMenuClick2(Item);
}

void TMainFrame::Folder_ExplorerClick(QObject *Sender) {
  try {
    QString Item;
    if (Sender == &Img && FileExistsNotDir(CurrentFile))
      Item = CurrentFile;
    else if (const QString Focused = Rooms().Nav().GetFocusedFilePath(); !Focused.isEmpty())
      Item = Focused;
    const QString Folder = Rooms().Nav().CurrentFolder();
    bool Opened = true;
    if (!Item.isEmpty())
      Opened = DesktopBackend().ShowItems({Item});
    else if (FolderExistsQuiet(Folder))
      Opened = DesktopBackend().OpenUrl(QUrl::fromLocalFile(Folder));
    if (!Opened)
      Messager->MessageDlg(
          QStringLiteral("No file manager could open the folder \"%1\".")
              .arg(RemoveTrailingBackslash(Item.isEmpty() ? Folder : QFileInfo(Item).path())),
          mtError, mbOKOnly);
  } catch (...) {
  }
}
