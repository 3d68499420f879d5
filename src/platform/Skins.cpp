/*
 * Reads a style sheet from disk, has Qt try it on a throwaway widget, and sets an accepted one on
 * the running application. LoadSkinSheet clears Sheet first and fills it only after the last
 * check, so a refusal leaves it empty. The parse result travels through file-level variables,
 * because a Qt message handler is a plain function without state of its own.
 */
#include "Skins.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QWidget>

namespace {

constexpr qint64 MaxSheetSize = 256 * 1024;

bool GParseFailed = false;
QtMessageHandler GPreviousHandler = nullptr;

void ProbeHandler(QtMsgType Type, const QMessageLogContext &Context, const QString &Message) {
  if (Type == QtWarningMsg && Message.contains(QLatin1String("Could not parse"))) {
    GParseFailed = true;
    return;
  }
  if (GPreviousHandler)
    GPreviousHandler(Type, Context, Message);
}

} // namespace

bool StyleSheetParses(const QString &Sheet) {
  // Cleared for each probe, else an earlier failure would count against this sheet.
  GParseFailed = false;
  GPreviousHandler = qInstallMessageHandler(ProbeHandler);
  {
    QWidget Probe;
    Probe.setAttribute(Qt::WA_DontShowOnScreen);
    Probe.setStyleSheet(Sheet);
    // The probe is never shown, so its style has to be resolved by hand for the warning to come
    // while ProbeHandler is installed.
    Probe.ensurePolished();
  }
  qInstallMessageHandler(GPreviousHandler);
  GPreviousHandler = nullptr;
  return !GParseFailed;
}

bool LoadSkinSheet(const QString &FileName, QString &Sheet, QString &Error) {
  Sheet.clear();
  const QFileInfo Info(FileName);
  if (!Info.isFile()) {
    Error = QStringLiteral("The skin file \"%1\" does not exist.").arg(FileName);
    return false;
  }
  if (Info.size() > MaxSheetSize) {
    Error = QStringLiteral("The skin file \"%1\" is larger than 256 KiB.").arg(FileName);
    return false;
  }
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly)) {
    Error = QStringLiteral("The skin file \"%1\" cannot be read: %2").arg(FileName, F.errorString());
    return false;
  }
  // Asks for one byte past the limit, so a file that grew after the size check is still caught:
  // 262144 bytes pass, 262145 do not.
  const QByteArray Data = F.read(MaxSheetSize + 1);
  if (Data.size() > MaxSheetSize) {
    Error = QStringLiteral("The skin file \"%1\" is larger than 256 KiB.").arg(FileName);
    return false;
  }
  QStringDecoder Decoder(QStringDecoder::Utf8);
  const QString Text = Decoder.decode(Data);
  if (Decoder.hasError()) {
    Error = QStringLiteral("The skin file \"%1\" is not UTF-8 text.").arg(FileName);
    return false;
  }
  if (!StyleSheetParses(Text)) {
    Error = QStringLiteral("The skin file \"%1\" is not a valid style sheet.").arg(FileName);
    return false;
  }
  Sheet = Text;
  return true;
}

void ApplyApplicationStyleSheet(const QString &Sheet) {
  // An equal sheet is not set again, as Qt would restyle the widgets for nothing.
  if (auto *App = qobject_cast<QApplication *>(QCoreApplication::instance()))
    if (App->styleSheet() != Sheet)
      App->setStyleSheet(Sheet);
}
