/*
 * Builds a command line for xdg-email, starts it and turns its end into an outcome. The process
 * object lives on the heap because it may have to outlast the call: it is deleted here when the
 * tool ends in time, otherwise by its own finished signal.
 */
#include "platform/MailComposer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

QStringList MailComposerArguments(const TMailMessage &Message) {
  QStringList Args{QStringLiteral("--utf8")};
  for (const QString &A : Message.Cc)
    Args << QStringLiteral("--cc") << A;
  for (const QString &A : Message.Bcc)
    Args << QStringLiteral("--bcc") << A;
  if (!Message.Subject.isEmpty())
    Args << QStringLiteral("--subject") << Message.Subject;
  if (!Message.Body.isEmpty())
    Args << QStringLiteral("--body") << Message.Body;
  for (const QString &F : Message.Attachments)
    Args << QStringLiteral("--attach") << F;
  if (!Message.To.isEmpty()) {
    QStringList Encoded;
    // The at sign stays readable, while a comma inside an address becomes %2C, so the commas of
    // the join can only separate recipients.
    for (const QString &A : Message.To)
      Encoded << QString::fromLatin1(QUrl::toPercentEncoding(A, "@"));
    Args << QStringLiteral("mailto:") + Encoded.join(u',');
  }
  return Args;
}

TMailOutcome ComposeMail(const TMailMessage &Message, int WaitMs) {
  TMailOutcome Out;
  const QString Tool = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  if (Tool.isEmpty()) {
    Out.Result = TMailResult::NoMailProgram;
    return Out;
  }
  auto *Process = new QProcess;
  Process->setProgram(Tool);
  Process->setArguments(MailComposerArguments(Message));
  Process->setProcessChannelMode(QProcess::ForwardedChannels);
  Process->setStandardInputFile(QProcess::nullDevice());
  Process->start();
  // The outcome still holds its defaults here, Failed and -1.
  if (!Process->waitForStarted(5000)) {
    delete Process;
    return Out;
  }
  if (!Process->waitForFinished(WaitMs)) {
    // The mail program may keep xdg-email waiting: the message is with it now.
    Out.Result = TMailResult::HandedOver;
    if (QCoreApplication::instance())
      Process->setParent(QCoreApplication::instance());
    // Destroying a QProcess kills its running program, so deletion must wait for the end.
    QObject::connect(Process, &QProcess::finished, Process, &QObject::deleteLater);
    return Out;
  }
  // A crash has no usable exit code; -1 makes it Failed below.
  Out.ExitCode = Process->exitStatus() == QProcess::NormalExit ? Process->exitCode() : -1;
  delete Process;
  Out.Result = Out.ExitCode == 0   ? TMailResult::Sent
               : Out.ExitCode == 3 ? TMailResult::NoMailProgram
                                   : TMailResult::Failed;
  return Out;
}
