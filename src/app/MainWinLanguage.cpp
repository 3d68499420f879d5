// The language of the windows and the help files. The language file of the run is read once;
// a change of language takes effect at the next start.

#include "MainWin.h"
#include "browser/FrameWidgets.h"

#include <QFileInfo>
#include <QUrl>

#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "settings/StringCollection30.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"
#include "imagecore/PxDefs.h"
#include "platform/DesktopBackend.h"
#include "platform/Messager.h"
#include "platform/Translation.h"

// The name is appended directly, so FLanguageFolder has to end with a separator.
QString TMainWin::LanguageFileName(int LanguageNo) const {
  return FLanguageFolder + QStringLiteral("Language_%1.lng").arg(LanguageNo);
}

// Returns the cached file, or null after a failed load. Missing and damaged files both leave
// lsUnread, so neither is read, nor the damaged one reported, a second time.
const TLanguageFile *TMainWin::RunLanguage() {
  if (FLanguageState != lsUnread)
    return FLanguage.get();
  const QString FileName = LanguageFileName(FProgramSettings->LanguageNo);
  auto File = std::make_unique<TLanguageFile>();
  QString Error;
  switch (LoadLanguageFile(FileName, *File, Error)) {
  case TLanguageLoad::Ok:
    FLanguage = std::move(File);
    FLanguageState = lsLoaded;
    break;
  case TLanguageLoad::Missing:
    // Quietly English; the chosen language stays chosen.
    FLanguageState = lsFailed;
    break;
  case TLanguageLoad::Damaged:
    FLanguageState = lsFailed;
    ShowShellMessage(Error, mtError);
    break;
  }
  return FLanguage.get();
}

// Language 1 is the built-in English and returns early, leaving the form's texts as they are.
void TMainWin::ApplyLanguage(QWidget *Form) {
  try {
    if (!Form || !FProgramSettings || FProgramSettings->LanguageNo == 1)
      return;
    const TLanguageFile *File = FProgramSettings->LanguageNo > 1 ? RunLanguage() : nullptr;
    if (File)
      ApplyLanguageFile(*File, Form);
    SetGermanShortCutNames(FProgramSettings->LanguageNo == 7);
  } catch (...) {
  }
}

// The new file is loaded before anything is stored, so a missing or damaged one leaves the current
// choice in place.
void TMainWin::SelectLanguage(int LanguageNo) {
  if (!FFrameShell || !FProgramSettings || LanguageNo < 1)
    return;
  // For language 1 this stays as constructed, since no file is read for it.
  TLanguageFile File;
  if (LanguageNo != 1) {
    QString Error;
    switch (LoadLanguageFile(LanguageFileName(LanguageNo), File, Error)) {
    case TLanguageLoad::Ok: break;
    case TLanguageLoad::Missing: return;
    case TLanguageLoad::Damaged: ShowShellMessage(Error, mtError); return;
    }
  }
  FProgramSettings->LanguageNo = LanguageNo;
  try {
    StandardMsgs->SetS01(AnsiString("OK"));
    MyStringCollection->SetS09(FRestartText);
    ApplyLanguageFile(File, this);
    SetGermanShortCutNames(LanguageNo == 7);
    FFrameShell->SetMessageButtons(85);
    FFrameShell->W().Messager->MessageDlg(MyStringCollection->S09(), mtInformation, mbOKOnly);
  } catch (...) {
  }
  // Outside the try block, so the window closes even if showing the message throws.
  close();
}

// Reads the texts by property name, padded to two digits: I = 0 reads S01 and I = 29 reads S30.
void TMainWin::CopySavePreviewTexts() {
  for (int I = 0; I < 30; ++I) {
    const QByteArray Name = QStringLiteral("S%1").arg(I + 1, 2, 10, QLatin1Char('0')).toLatin1();
    SavePreviewMessages[I] = ImgMsgs->property(Name.constData()).value<AnsiString>();
    SavePreviewLabels[I] = ImgOptions->property(Name.constData()).value<AnsiString>();
  }
  UseSavePreviewTexts = true;
}

// Messages that come before the window is ready are queued, and ShowPendingMessages shows them
// later.
void TMainWin::ShowShellMessage(const QString &Text, TMsgDlgType Type) {
  if (FReady && FFrameShell)
    MessageDlg(Text, Type, mbOKOnly);
  else
    FPendingMessages.push_back({Text, Type});
}

void TMainWin::ShowPendingMessages() {
  // The list is taken out first: a message queued while a box is open then lands in the member,
  // not in the list being walked.
  const auto Pending = std::move(FPendingMessages);
  FPendingMessages.clear();
  for (const auto &[Text, Type] : Pending)
    MessageDlg(Text, Type, mbOKOnly);
}

// ---- Help

QString TMainWin::GetHelpFileName() const {
  // Without settings this counts as English. The result is a folder, not a file: the language's
  // own help folder if it exists, otherwise FHelpFolder.
  const int N = FProgramSettings ? FProgramSettings->LanguageNo : 1;
  if (N > 1) {
    const QString Folder = FLanguageFolder + QStringLiteral("RERovidaHelp_%1/").arg(N);
    if (QFileInfo(Folder).isDir())
      return Folder;
  }
  return FHelpFolder;
}

// An empty topic opens index.html. A page that does not exist opens nothing, without a message.
void TMainWin::OpenHelpFile(const QString &HelpFolder, const QString &Topic) {
  try {
    const QString Page = HelpFolder + (Topic.isEmpty() ? QStringLiteral("index.html") : Topic);
    if (QFileInfo(Page).isFile())
      DesktopBackend().OpenUrl(QUrl::fromLocalFile(Page));
  } catch (...) {
  }
}

void TMainWin::Help3Click(QObject *) {
  // Language 9 gets the index page instead of the topic page.
  const bool NoTopic = FProgramSettings && FProgramSettings->LanguageNo == 9;
  OpenHelpFile(GetHelpFileName(), NoTopic ? QString() : QStringLiteral("ViewingImages.htm"));
}

void TMainWin::LicenseAgreement1Click(QObject *) {
  OpenHelpFile(GetHelpFileName(), QStringLiteral("License.htm"));
}
