/*
 * Carries a second start's command line to the running instance. On the sending side
 * RunSecondStart builds the text with HandOverText and sends it behind an activation frame. On the
 * receiving side ServeHandOver turns each frame into a message for the main window, and
 * SplitHandOverText takes the text apart again.
 */
#include "HandOver.h"

#include <cstdio>

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "platform/base/Messages.h"
#include "platform/base/OstrelUtils.h"

QString ExpandStartArgument(const QString &Arg, const QString &CurrentFolder) {
  if (Arg.isEmpty())
    return {};
  // Never join an absolute argument to the folder: "cwd/" + "/x" may name another file.
  if (QDir::isAbsolutePath(Arg))
    return ShellNormalizedPath(Arg);
  return ShellNormalizedPath(AddTrailingBackslash(QDir(CurrentFolder).absolutePath()) + Arg);
}

QString HandOverText(const QStringList &Args, const QString &CurrentFolder) {
  // With three or more arguments the second is still the path, but the first is not sent.
  const QString P = Args.size() == 1 ? Args[0] : Args.size() >= 2 ? Args[1] : QString();
  const QString Full = ExpandStartArgument(P, CurrentFolder);
  // "-x" is dropped unless a file of that name exists in the folder.
  if (Full.isEmpty() || (!QFileInfo::exists(Full) && P.startsWith(u'-')))
    return {};
  return Args.size() == 2 ? Args[0] + HandOverSeparator + Full : Full;
}

THandOverFields SplitHandOverText(const QString &Text) {
  // The first separator counts, so "-a{%TWParamStr%}/p" gives "-A" and "/p".
  const qsizetype K = Text.indexOf(HandOverSeparator);
  if (K < 0)
    return {false, QString(), Text};
  return {true, Text.left(K).toUpper(), Text.mid(K + HandOverSeparator.size())};
}

int RunSecondStart(const QString &SocketPath, const QStringList &Args, const QString &CurrentFolder,
                   const TInstanceTimeouts &Timeouts) {
  QString Token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
  if (Token.isEmpty())
    Token = qEnvironmentVariable("DESKTOP_STARTUP_ID");
  // The Activate frame is sent even without a token or a path.
  QList<TInstanceFrame> Frames{{TInstanceFrameKind::Activate, Token}};
  const QString Text = HandOverText(Args, CurrentFolder);
  if (!Text.isEmpty())
    Frames.append({TInstanceFrameKind::CopyData, Text});
  QString Error;
  if (SendInstanceFrames(SocketPath, Frames, Timeouts, &Error))
    return 0;
  std::fprintf(stderr, "Tallowick is already running, but %s.\n", qPrintable(Error));
  return 1;
}

void ServeHandOver(TSingleInstance &Instance, QObject *Receiver) {
  // The callback may outlive the receiver; the guarded pointer then turns null and the frame is
  // answered "0".
  QPointer<QObject> Target(Receiver);
  Instance.OnFrame = [Target](const TInstanceFrame &Frame) {
    if (!Target)
      return QStringLiteral("0");
    if (Frame.Kind == TInstanceFrameKind::Activate) {
      SendMessage(Target, WM_ACTIVATEINSTANCE, 0, 0, Frame.Text.toUtf8());
      return QStringLiteral("1");
    }
    return QString::number(SendMessage(Target, WM_COPYDATA, 0, 0, Frame.Text.toUtf8()));
  };
}
