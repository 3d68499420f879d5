// The JPEG comment: opening its editor and writing the shown JPEG's comment.

#include "browser/MainFrame.h"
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
  explicit TCommentMemoFilter(TMainFrame &Frame) : QObject(&Frame), FFrame(Frame) {}

protected:
  bool eventFilter(QObject *Watched, QEvent *E) override {
    if (E->type() == QEvent::MouseButtonDblClick && Watched == FFrame.Info_Description->viewport()) {
      FFrame.Info_DescriptionDblClick();
      return true;
    }
    if (E->type() == QEvent::KeyPress && Watched == FFrame.Info_Description) {
      auto *K = static_cast<QKeyEvent *>(E);
      return FFrame.Info_DescriptionKeyDown(K->key(), K->modifiers());
    }
    return false;
  }

private:
  TMainFrame &FFrame;
};

// Clears the editor's flags however the editor ends.
struct TCommentEditorFlags {
  TMainFrame &F;
  explicit TCommentEditorFlags(TMainFrame &Frame) : F(Frame) {
    F.CommentEditorOpen = true;
    F.Rooms().Editing().SetModalToolOpen(true);
  }
  ~TCommentEditorFlags() {
    F.CommentEditorOpen = false;
    F.Rooms().Editing().SetModalToolOpen(false);
    F.NoReducedLoading = false;
  }
};

} // namespace

void TMainFrame::BindCommentEditing() {
  auto *Filter = new TCommentMemoFilter(*this);
  Info_Description->installEventFilter(Filter);
  Info_Description->viewport()->installEventFilter(Filter);
}

bool TMainFrame::Info_DescriptionKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  if (Key != Qt::Key_T || (Modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    return false;
  FlushKeyboardMessages();
  Comment1Click();
  return true;
}

void TMainFrame::Comment1Click() {
  try {
    EnsurePreviewShown(true);
    TPxBitmap *B = Img.PxBitmap();
    if (!B || (B->GetWidth() < 2 && B->GetHeight() < 2))
      return;
    UpdateFileInfoPanel();
    if (!CurrentFile.isEmpty() && FileExistsNotDir(CurrentFile))
      Info_DescriptionDblClick();
  } catch (...) {
  }
}

void TMainFrame::Info_DescriptionDblClick() {
  if (CurrentFile.isEmpty() || !FileExistsNotDir(CurrentFile))
    return;
  if (IsFullScreen())
    ShowInfoPanelInFullScreen(false);
  TEditJPEGComment Editor(this, FOwner);
  TCommentEditorFlags Flags(*this);
  try {
    FlushDelayedImageUpdates(true);
    NoReducedLoading = true;
    PreloadedFile.clear();
    PreloadRequestFile.clear();
    // The editor shows the camera model and the date taken from the grid, which is refilled
    // only where it is in sight.
    if (ExifGridStale)
      FillExifGrid();
  } catch (...) {
  }
  ShowModalForm(&Editor);
}

bool TMainFrame::SaveJpegComment(const QString &NewText) {
  if (InfoFileType != 3 || CurrentFile.isEmpty() || !FileExistsNotDir(CurrentFile) ||
      NewText.trimmed() == InfoComment.trimmed())
    return false;
  try {
    const QDateTime OldTime = QFileInfo(CurrentFile).fileTime(QFileDevice::FileModificationTime);
    TJPGComment Writer;
    Writer.AssignFileName(CurrentFile);
    Writer.AssignComment(NewText);
    Writer.WriteComment();
    InfoComment = NewText;
    Info_Description->setPlainText(NewText);
    try {
      Img.IO()->ParamsFromFile(CurrentFile);
    } catch (...) {
      // The comment is written; stale parameters only affect the panel's other texts.
    }
    // Later than before, so programs that sort by time see the change, but close to the original.
    QFile File(CurrentFile);
    if (OldTime.isValid() && File.open(QIODevice::ReadOnly))
      File.setFileTime(OldTime.addMSecs(2592), QFileDevice::FileModificationTime);
    return true;
  } catch (...) {
    Clipboard()->SetText(NewText);
    Messager->MessageDlg(Msg(22), mtError, mbOKOnly);
    return false;
  }
}
