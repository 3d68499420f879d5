// External programs of the user's list ("Edit with", E, Alt+1...9) and the file manager's
// window with the focused file selected.

#include "FileCommands.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "app/ExternalPrograms.h"
#include "app/MainWin.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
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

// Gives -1 for a null item and for a Tag that is unset or no number, so a caller's test for a
// negative index covers these cases too.
int TagOf(QObject *Item) {
  bool Ok = false;
  const int Tag = Item ? Item->property("Tag").toInt(&Ok) : -1;
  return Ok ? Tag : -1;
}

} // namespace

// True means that the program was found and its start was requested, not that it is running. A
// missing file or an index outside the list gives false without a message; a program that cannot
// be found gives false after one.
bool TFileCommands::RunExternalProgram(int Index, const QString &FileName) {
  TMainWin *Owner = R.App().OwnerWindow();
  Owner->ShowBusyCursor();
  // The destructor takes the busy cursor back on whichever return is reached, so a new early
  // return needs no call of its own.
  struct TRestore {
    TMainWin *W;
    ~TRestore() { W->HideBusyCursor(); }
  } Restore{Owner};
  std::vector<TExProgram> &List = Owner->ExPrograms();
  if (FileName.isEmpty() || !FileExistsNotDir(FileName) || Index < 0 || Index >= static_cast<int>(List.size()))
    return false;
  const TExProgram &P = List[static_cast<size_t>(Index)];
  const QString Program = FindExternalProgram(P.Location);
  if (Program.isEmpty()) {
    Owner->activateWindow();
    R.W().Messager->MessageDlg(R.App().Msg2(55) + QStringLiteral("\n\n") + P.Location, mtInformation, mbOKOnly);
    return false;
  }
  // Start failures are not reported, as the shell's were not.
  DesktopBackend().StartProgram(Program, ExternalProgramArguments(QString(P.Parameters), FileName));
  return true;
}

void TFileCommands::EditSelectedWithProgram(int Index) {
  const TFileListView *List = R.App().Browser().GetActiveListView();
  if (!List)
    return;
  // The paths are collected before anything starts, because the pauses below run events and the
  // selection may change meanwhile. Folders and files no longer on disk drop out.
  QStringList Files;
  for (const int Row : List->SelectedRows()) {
    const TMyMCThumbnail *Rec = List->Model()->Record(Row);
    if (Rec && !Rec->IsFolder && FileExistsNotDir(Rec->FullPath()))
      Files << Rec->FullPath();
  }
  if (Files.isEmpty())
    return;
  TMessager *Messager = R.W().Messager;
  // With no programs listed the user is sent to the dialog and the command ends;
  // EditWithFirstProgram goes on instead when a program was added.
  const int Count = static_cast<int>(R.App().OwnerWindow()->ExPrograms().size());
  if (Count == 0) {
    Messager->MessageDlg(R.App().Msg(34), mtInformation, mbOKOnly);
    R.Form().Context_AddRemoveProgramsClick();
    return;
  }
  if (Index < 0 || Index >= Count)
    return;
  // Ten files start without a question, eleven ask first.
  if (Files.size() > 10 &&
      Messager->MessageDlg(FillMessageArgs(R.App().Msg(73), QString::number(Files.size())), mtConfirmation,
                           mbOKCancel) != mrOk)
    return;
  // N files have N - 1 pauses, so three files wait twice. The first false result ends the loop,
  // which keeps a program that cannot be found from being reported again for the next files.
  for (qsizetype I = 0; I < Files.size(); ++I) {
    if (I > 0)
      Pause(FExProgramPauseMs);
    if (!RunExternalProgram(Index, Files[I]))
      return;
  }
}

void TFileCommands::EditWithFirstProgram() {
  TMainWin *Owner = R.App().OwnerWindow();
  if (Owner->ExPrograms().empty()) {
    R.W().Messager->MessageDlg(R.App().Msg(34), mtInformation, mbOKOnly);
    R.Form().Context_AddRemoveProgramsClick();
    // Looked up again, since the list may have been filled while the dialog was open.
    if (Owner->ExPrograms().empty())
      return;
  }
  RunExternalProgram(0, R.App().Viewer().GetCurrentFile());
}

void TFileCommands::EXProgramMenuClick(QObject *Item) {
  EditSelectedWithProgram(TagOf(Item));
}

void TFileCommands::EXProgramMenuClick2(QObject *Item) {
  const int Tag = TagOf(Item);
  const QString CurrentFile = R.App().Viewer().GetCurrentFile();
  if (FileExistsNotDir(CurrentFile) && Tag >= 0 &&
      Tag < static_cast<int>(R.App().OwnerWindow()->ExPrograms().size()))
    RunExternalProgram(Tag, CurrentFile);
}

void TFileCommands::EXProgramMenuClick3(QObject *Item) {
  if (R.App().Viewer().IsBrowserView())
    EXProgramMenuClick(Item);
  else
    EXProgramMenuClick2(Item);
}

// The returned function may run after this call has ended, so it holds its own copies. The
// QPointer turns null when the form is destroyed, and then no message box is opened.
std::function<void()> TFileCommands::NoFileManagerMessage(const QString &Folder) {
  const QPointer<QWidget> Form(&FForm);
  TMessager *Messager = R.W().Messager;
  const QString Shown = RemoveTrailingBackslash(Folder);
  return [Form, Messager, Shown] {
    if (Form)
      Messager->MessageDlg(QStringLiteral("No file manager could open the folder \"%1\".").arg(Shown), mtError,
                           mbOKOnly);
  };
}

void TFileCommands::Folder_ExplorerClick(QObject *Sender) {
  try {
    QString Item;
    const QString CurrentFile = R.App().Viewer().GetCurrentFile();
    // A click on the image prefers the shown file; if that file is gone, or the sender is another
    // one, the focused list item is taken, and without one the folder itself.
    if (Sender == &R.W().Img && FileExistsNotDir(CurrentFile))
      Item = CurrentFile;
    else if (const QString Focused = R.Nav().GetFocusedFilePath(); !Focused.isEmpty())
      Item = Focused;
    const QString Folder = R.App().Browser().GetCurrentFolder();
    const std::function<void()> Failed = NoFileManagerMessage(Item.isEmpty() ? Folder : QFileInfo(Item).path());
    // Starts as true so that having no item and no existing folder ends quietly. Failed is given
    // to the backend and is also called here when the call returns false.
    bool Opened = true;
    if (!Item.isEmpty())
      Opened = DesktopBackend().ShowItems({Item}, Failed);
    else if (FolderExistsQuiet(Folder))
      Opened = DesktopBackend().OpenUrl(QUrl::fromLocalFile(Folder), Failed);
    if (!Opened)
      Failed();
  } catch (...) {
  }
}
