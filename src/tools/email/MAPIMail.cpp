/*
 * Sorts the recipients by prefix, gives attachments their wanted names through copies, hands the
 * finished message to ComposeMail and turns its outcome into a MAPI-style code that MapiErrorText
 * can put into words.
 */
#include "tools/email/MAPIMail.h"

#include <QFile>
#include <QFileInfo>

#include "platform/MailComposer.h"
#include "tools/email/EmailNames.h"

bool TMAPIMail::Send() {
  TMailMessage M;
  M.Subject = Subject;
  M.Body = Body;
  // The prefix is cut off by length and the rest is kept untouched, so "CC: x" gives " x" with its
  // blank.
  for (const QString &Line : Recipients) {
    if (Line.startsWith(QLatin1String("CC:"), Qt::CaseInsensitive))
      M.Cc << Line.mid(3);
    else if (Line.startsWith(QLatin1String("BCC:"), Qt::CaseInsensitive))
      M.Bcc << Line.mid(4);
    else
      M.To << Line;
  }
  TAttachmentNamer Namer(WorkFolder);
  for (int I = 0; I < Attachments.size(); ++I) {
    const QString &Path = Attachments[I];
    QString Attached = Path;
    // Names pair with paths by index, so a path beyond the end of the name list goes out under its
    // own file name.
    if (I < AttachmentNames.size() && AttachmentNames[I] != QFileInfo(Path).fileName() && !WorkFolder.isEmpty()) {
      // The mail program shows a file's own name.
      const QString Named = Namer.Take(AttachmentNames[I]);
      // A failed copy does not stop the message: the attachment then keeps its original path.
      if (QFile::copy(Path, Named))
        Attached = Named;
    }
    M.Attachments << Attached;
  }
  const TMailOutcome R = ComposeMail(M, WaitMs);
  switch (R.Result) {
  case TMailResult::Sent:
  case TMailResult::HandedOver: LastError = SUCCESS_SUCCESS; break;
  case TMailResult::NoMailProgram: LastError = MAPI_E_NO_MAIL_PROGRAM; break;
  case TMailResult::Failed: LastError = MAPI_E_FAILURE; break;
  }
  return LastError == 0;
}

QString MapiErrorText(int Code) {
  switch (Code) {
  case 1: return QStringLiteral("User cancelled request");
  case 2: return QStringLiteral("General MAPI failure");
  case 3: return QStringLiteral("Logon failure");
  case 23: return QStringLiteral("Network failure");
  case MAPI_E_NO_MAIL_PROGRAM: return QStringLiteral("No mail program is available");
  default: return QStringLiteral("Unknown Error Code: ") + QString::number(Code);
  }
}
