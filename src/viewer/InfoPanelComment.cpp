// The JPEG comment: opening its editor and writing the shown JPEG's comment.

#include "viewer/InfoPanel.h"
#include "browser/FrameRooms.h"

#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "viewer/Viewer.h"
#include "editing/Editing.h"

#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include "app/MainWin.h"
#include "formats/jpeg/JPGComment.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/Clipboard.h"
#include "platform/Messager.h"
#include "platform/ShellUtils.h"
#include "platform/base/OstrelUtils.h"
#include "viewer/EditJPEGComment.h"

namespace {

// The information panel's comment memo: double-clicks (on its viewport) and keys.
class TCommentMemoFilter : public QObject {
public:
  // The panel is the QObject parent, so the filter is deleted with it and FPanel stays valid for
  // as long as events arrive.
  explicit TCommentMemoFilter(TInfoPanel &Panel) : QObject(&Panel), FPanel(Panel) {}

protected:
  bool eventFilter(QObject *Watched, QEvent *E) override {
    // A scroll-area widget gets mouse events on its viewport but keys on itself, hence the two
    // different watched objects. Returning true keeps the memo from also selecting the word under
    // the cursor.
    if (E->type() == QEvent::MouseButtonDblClick && Watched == FPanel.Info_Description()->viewport()) {
      FPanel.Info_DescriptionDblClick();
      return true;
    }
    if (E->type() == QEvent::KeyPress && Watched == FPanel.Info_Description()) {
      auto *K = static_cast<QKeyEvent *>(E);
      // A false result lets the key go on to the memo, so keys other than the shortcut keep their
      // normal effect there.
      return FPanel.Info_DescriptionKeyDown(K->key(), K->modifiers());
    }
    return false;
  }

private:
  TInfoPanel &FPanel;
};

// Clears the editor's flags however the editor ends.
struct TCommentEditorFlags {
  bool &EditorOpen;
  TFrameRooms &F;
  TCommentEditorFlags(bool &Open, TFrameRooms &Rooms) : EditorOpen(Open), F(Rooms) {
    EditorOpen = true;
    F.Editing().SetModalToolOpen(true);
  }
  ~TCommentEditorFlags() {
    EditorOpen = false;
    F.Editing().SetModalToolOpen(false);
    // Info_DescriptionDblClick sets this one itself after construction; clearing it here covers a
    // throw in its preparation steps too.
    F.View().SetNoReducedLoading(false);
  }
};

} // namespace

void TInfoPanel::BindCommentEditing() {
  auto *Filter = new TCommentMemoFilter(*this);
  FInfo_Description->installEventFilter(Filter);
  FInfo_Description->viewport()->installEventFilter(Filter);
}

bool TInfoPanel::Info_DescriptionKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  // Shift is not tested, so both t and Shift+T open the editor, while Ctrl+T, Alt+T and Meta+T are
  // left to others.
  if (Key != Qt::Key_T || (Modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    return false;
  FlushKeyboardMessages();
  Comment1Click();
  return true;
}

void TInfoPanel::Comment1Click() {
  try {
    R.Form().EnsurePreviewShown(true);
    TPxBitmap *B = R.W().Img.PxBitmap();
    // Both sides must be under 2 to be refused: a 1 x 1 bitmap stops here, a 1 x 500 one goes on.
    if (!B || (B->GetWidth() < 2 && B->GetHeight() < 2))
      return;
    UpdateFileInfoPanel();
    const QString CurrentFile = R.App().Viewer().GetCurrentFile();
    if (!CurrentFile.isEmpty() && FileExistsNotDir(CurrentFile))
      Info_DescriptionDblClick();
  } catch (...) {
  }
}

void TInfoPanel::Info_DescriptionDblClick() {
  const QString CurrentFile = R.App().Viewer().GetCurrentFile();
  if (CurrentFile.isEmpty() || !FileExistsNotDir(CurrentFile))
    return;
  if (R.App().Viewer().IsFullScreen())
    ShowInfoPanelInFullScreen(false);
  TEditJPEGComment Editor(&R.App(), R.App().OwnerWindow());
  // Declared after Editor and alive until the function returns, so the flags hold for the whole
  // modal run and are cleared before Editor is destroyed.
  TCommentEditorFlags Flags(FCommentEditorOpen, R);
  // These steps only prepare the editor; if one throws, the rest are skipped and the editor still
  // opens.
  try {
    R.App().Viewer().FlushDelayedImageUpdates(true);
    R.View().SetNoReducedLoading(true);
    R.View().ForgetPreload();
    // The editor shows the camera model and the date taken from the grid, which is refilled
    // only where it is in sight.
    if (FExifGridStale)
      FillExifGrid();
  } catch (...) {
  }
  R.App().ShowModalForm(&Editor);
}

bool TInfoPanel::SaveJpegComment(const QString &NewText) {
  const QString CurrentFile = R.App().Viewer().GetCurrentFile();
  // The comparison ignores outer white space, so adding only a trailing blank line writes nothing;
  // a text that does differ is written untrimmed.
  if (R.App().Viewer().GetInfoFileType() != 3 || CurrentFile.isEmpty() || !FileExistsNotDir(CurrentFile) ||
      NewText.trimmed() == R.View().GetInfoComment().trimmed())
    return false;
  try {
    // Read before the write, which changes the file's modification time.
    const QDateTime OldTime = QFileInfo(CurrentFile).fileTime(QFileDevice::FileModificationTime);
    TJPGComment Writer;
    Writer.AssignFileName(CurrentFile);
    Writer.AssignComment(NewText);
    Writer.WriteComment();
    // Updated only once the write has succeeded, so after a failure the same text still counts as
    // changed and can be saved again.
    R.View().SetInfoComment(NewText);
    FInfo_Description->setPlainText(NewText);
    try {
      R.W().Img.IO()->ParamsFromFile(CurrentFile);
    } catch (...) {
      // The comment is written; stale parameters only affect the panel's other texts.
    }
    // Later than before, so programs that sort by time see the change, but close to the original.
    QFile File(CurrentFile);
    // Setting the time needs an open file, and read-only leaves the content alone. A file of
    // 12:00:00.000 becomes 12:00:02.592; if this step fails, the save still counts as done.
    if (OldTime.isValid() && File.open(QIODevice::ReadOnly))
      File.setFileTime(OldTime.addMSecs(2592), QFileDevice::FileModificationTime);
    return true;
  } catch (...) {
    Clipboard()->SetText(NewText);
    R.W().Messager->MessageDlg(R.App().Msg(22), mtError, mbOKOnly);
    return false;
  }
}
