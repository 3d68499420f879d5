// Writing the shown JPEG's comment.

#include "browser/MainFrame.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>

#include "formats/jpeg/JPGComment.h"
#include "imagecore/ImgIO.h"
#include "platform/Clipboard.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"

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
