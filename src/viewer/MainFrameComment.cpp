// The JPEG comment: opening its editor and writing the shown JPEG's comment.

#include "browser/MainFrame.h"
#include "viewer/Viewer.h"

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
    F.ModalToolOpen = true;
  }
  ~TCommentEditorFlags() {
    F.CommentEditorOpen = false;
    F.ModalToolOpen = false;
    F.Rooms().View().SetNoReducedLoading(false);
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
    if (!GetCurrentFile().isEmpty() && FileExistsNotDir(GetCurrentFile()))
      Info_DescriptionDblClick();
  } catch (...) {
  }
}

void TMainFrame::Info_DescriptionDblClick() {
  if (GetCurrentFile().isEmpty() || !FileExistsNotDir(GetCurrentFile()))
    return;
  if (IsFullScreen())
    ShowInfoPanelInFullScreen(false);
  TEditJPEGComment Editor(this, FOwner);
  TCommentEditorFlags Flags(*this);
  try {
    FlushDelayedImageUpdates(true);
    FRooms.View().SetNoReducedLoading(true);
    FRooms.View().ForgetPreload();
    // The editor shows the camera model and the date taken from the grid, which is refilled
    // only where it is in sight.
    if (ExifGridStale)
      FillExifGrid();
  } catch (...) {
  }
  ShowModalForm(&Editor);
}

bool TMainFrame::SaveJpegComment(const QString &NewText) {
  if (GetInfoFileType() != 3 || GetCurrentFile().isEmpty() || !FileExistsNotDir(GetCurrentFile()) ||
      NewText.trimmed() == FRooms.View().GetInfoComment().trimmed())
    return false;
  try {
    const QDateTime OldTime = QFileInfo(GetCurrentFile()).fileTime(QFileDevice::FileModificationTime);
    TJPGComment Writer;
    Writer.AssignFileName(GetCurrentFile());
    Writer.AssignComment(NewText);
    Writer.WriteComment();
    FRooms.View().SetInfoComment(NewText);
    Info_Description->setPlainText(NewText);
    try {
      Img.IO()->ParamsFromFile(GetCurrentFile());
    } catch (...) {
      // The comment is written; stale parameters only affect the panel's other texts.
    }
    // Later than before, so programs that sort by time see the change, but close to the original.
    QFile File(GetCurrentFile());
    if (OldTime.isValid() && File.open(QIODevice::ReadOnly))
      File.setFileTime(OldTime.addMSecs(2592), QFileDevice::FileModificationTime);
    return true;
  } catch (...) {
    Clipboard()->SetText(NewText);
    Messager->MessageDlg(Msg(22), mtError, mbOKOnly);
    return false;
  }
}
