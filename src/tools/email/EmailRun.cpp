// The e-mail window's two runs: every item prepared in the work folder, optionally packed into
// one archive (or a self-extracting program), then handed to the mail program or copied into a
// chosen folder. The work folder is emptied at the end of every run but a handed-over mail.

#include "tools/email/EmailImagesWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>

#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "viewer/ViewerDocument.h"
#include "editing/BorderEffectsWin.h"
#include "controls/ImgMView.h"
#include "platform/Messager.h"
#include "platform/ShellFileOps.h"
#include "platform/ShellLister.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "tools/email/EmailNames.h"
#include "tools/email/EmailTexts_p.h"
#include "tools/email/MAPIMail.h"
#include "tools/email/SfxUtils.h"
#include "tools/email/Zip.h"

using emailtexts::Text;

void TEmailImagesWindow::BntSendClick() {
  Run(false);
}

void TEmailImagesWindow::BntCopyToClick() {
  Run(true);
}

// Checks the input, readies an empty work folder, then lets the inner lambda do the work while
// this outer part cleans up. The lambda can leave early at many points, so anything that must
// happen at the end of a run belongs after it, not inside it.
void TEmailImagesWindow::Run(bool Copy) {
  if (!ValidateRun())
    return;
  QString FolderWhy;
  if (!PrepareEmailFolder(WorkFolder, &FolderWhy)) {
    Say(Text(emailtexts::S12) + QLatin1Char('\n') + FolderWhy, mtError);
    return;
  }
  // What a mail handed over earlier left behind.
  DeleteFilesInFolder(WorkFolder);
  // The destructor clears the busy state on every way out, including an exception, and after the
  // close() at the end.
  struct TBusy {
    TAppServices &F;
    explicit TBusy(TAppServices &App) : F(App) { F.Browser().SetBusy(true); }
    ~TBusy() { F.Browser().SetBusy(false); }
  } Busy(FApp);
  BorderGrowthX = BorderGrowthY = -1;
  bool HandedOver = false, CloseAfter = false;
  try {
    // Must exist before Options() is called, which takes the border options from this window when
    // it is there.
    BorderOptionsWin = std::make_unique<TBorderEffectsWin>(FApp, nullptr);
    const TAttachmentOptions O = Options();
    TAttachmentNamer Namer(WorkFolder);
    TAttachmentBuilder Builder(FApp, *ImgView2);
    TMAPIMail Mail;
    Mail.WorkFolder = WorkFolder;
    QStringList Prepared;
    Cancelled = false;
    ProgressDialog->setLabelText(Text(Copy ? emailtexts::S19 : emailtexts::S14));
    ProgressDialog->setValue(0);
    ProgressDialog->show();
    QCoreApplication::processEvents();
    TotalBytes = 0;
    int Count = 0;
    const bool Packing = ChkZip->isChecked() && PackingAvailable();
    QString ArchivePath;
    // The compressed file's failure, with its reason.
    auto ArchiveFailed = [&](const QString &Why) {
      Say(Text(emailtexts::S15) + QLatin1Char('\n') + Why, mtError);
      return false;
    };
    // Items that could not be prepared, "name: reason" each.
    QStringList Skipped;
    // Returns true only when the mail was handed over. A finished copy also returns false, because
    // its files in the work folder are no longer needed.
    auto Run = [&]() -> bool {
      if (Packing) {
        ArchivePath = WorkFolder + SafeAttachmentName(ChangeFileExtension(ZipFilename->text().trimmed(), QStringLiteral(".zip")));
        QFile Stale(ArchivePath);
        if (Stale.exists() && !Stale.remove())
          return ArchiveFailed(Stale.errorString());
        try {
          Zip->OpenZip(ArchivePath);
        } catch (const ZipException &E) {
          return ArchiveFailed(E.Message());
        }
        // The archive's own name is taken.
        Namer.Take(QFileInfo(ArchivePath).fileName());
        // These calls matter for the names they reserve, so their results are dropped. With an
        // archive "Trip.zip", a later item "Trip.txt" becomes "Trip_2.txt" and cannot collide with
        // a file named after the archive.
        Namer.Take(QFileInfo(ChangeFileExtension(ArchivePath, SelfExtractorExtension)).fileName());
        Namer.Take(QFileInfo(ChangeFileExtension(ArchivePath, QStringLiteral(".txt"))).fileName());
      }
      const int Items = ImgMView1->ImageCount();
      for (int I = 0; I < Items; ++I) {
        const QString Source = ImgMView1->ImageFileName(I);
        QString Why;
        const QString T = Builder.Prepare(I, Source, O, Namer, &Why);
        // An item that fails is noted and the run goes on, whereas a failure to add to the archive
        // ends the whole run.
        if (T.isEmpty() || !QFileInfo(T).isFile())
          Skipped << QFileInfo(Source).fileName() + QStringLiteral(": ") +
                         (Why.isEmpty() ? QStringLiteral("the file could not be prepared") : Why);
        else {
          Prepared << T;
          if (Packing) {
            // The archive gets one file at a time, so a failure or a cancel is noticed at the item
            // where it happens.
            Zip->FSpecArgs = QStringList{T};
            bool Added = false;
            QString AddWhy;
            try {
              Added = Zip->Add() > 0;
              AddWhy = Zip->LastError;
            } catch (const ZipException &E) {
              AddWhy = E.Message();
            } catch (...) {
            }
            if (!Added && !Cancelled)
              return ArchiveFailed(AddWhy.isEmpty() ? QStringLiteral("the picture could not be added to it") : AddWhy);
            // Reached only after a cancel, which ends the run without an error message.
            if (!Added)
              return false;
          }
          ++Count;
          TotalBytes += GetFileSize64(T);
        }
        // Items is at least 1 inside the loop, so the division is sound; three items give 33, 66
        // and 100.
        ProgressDialog->setValue((I + 1) * 100 / Items);
        // Lets the Cancel button's click arrive; without it Cancelled could not change between
        // items.
        QCoreApplication::processEvents();
        if (Cancelled)
          return false;
      }
      BorderGrowthX = Builder.GrowthX;
      BorderGrowthY = Builder.GrowthY;
      const QString SkippedText = Skipped.join(QLatin1Char('\n'));
      if (Prepared.isEmpty())
        return Say(Text(Copy ? emailtexts::S20 : emailtexts::S16) +
                   (Skipped.isEmpty() ? QString() : QStringLiteral("\n\n") + SkippedText)),
               false;
      ProgressDialog->setValue(100);
      // What was left out is said before anything goes on.
      if (!Skipped.isEmpty())
        Say(FillMessageArgs(Text(emailtexts::LeftOut), QString::number(Skipped.size())) + QStringLiteral("\n\n") +
                SkippedText,
            mtWarning);
      QStringList Attachments = Prepared;
      if (Packing) {
        if (!QFileInfo(ArchivePath).isFile())
          return ArchiveFailed(QStringLiteral("it is gone from the work folder"));
        QString Single = ArchivePath;
        if (ZipTypeList->currentIndex() == 1) {
          // Built before TotalBytes is overwritten below, so the summary gives the size of the
          // prepared files, not of the archive.
          const QString Summary = QString::number(Count) + QStringLiteral(" File(s), ") + KBFigure(TotalBytes) +
                                  QStringLiteral("KB.");
          // When the program cannot be built, Single stays the plain zip and the run continues
          // with that.
          if (BuildSelfExtractor(ArchivePath, Summary, StubPath))
            Single = ChangeFileExtension(ArchivePath, SelfExtractorExtension);
        }
        Attachments = {Single};
        // From here the total is that of the one file really attached, which is the figure the
        // question before sending shows. Count still gives the number of pictures inside.
        TotalBytes = GetFileSize64(Single);
      }
      ProgressDialog->hide();
      if (Copy) {
        // The files must be fully copied when this returns, since the work folder is emptied right
        // after the lambda ends.
        CopyFilesToFolder(Attachments);
        return false;
      }
      Mail.Attachments = Attachments;
      // Declining leaves CloseAfter false, so the window stays open with its list while the
      // prepared files are removed.
      if (!FApp.AskWithNoMoreOption(FillMessageArgs(Text(emailtexts::S17), QString::number(Count), KBFigure(TotalBytes)),
                                    35, 3, 40, 30, -5))
        return false;
      FApp.Viewer().RepaintHostWindow();
      Mail.EditDialog = true;
      const bool Sent = Mail.Send();
      if (!Sent)
        Say(Text(emailtexts::S18) + QStringLiteral(": ") + MapiErrorText(Mail.LastError), mtError);
      // Set whether or not the mail went out, so a failed send also closes the window, after its
      // message.
      CloseAfter = true;
      return Sent;
    };
    // If the lambda throws, HandedOver keeps its false and the cleanup below still runs.
    HandedOver = Run();
  } catch (...) {
  }
  BorderOptionsWin.reset();
  ProgressDialog->hide();
  // A mail handed over may still need its attachments, so they stay until the next run empties the
  // folder.
  if (!HandedOver)
    DeleteFilesInFolder(WorkFolder);
  if (CloseAfter) {
    // Set before close(), so that the main frame finds it and shows the window again.
    Tag = 1;
    close();
  }
}

// Asks for a target folder and copies the files there. No choice, or a folder that does not exist,
// ends it quietly with nothing copied.
void TEmailImagesWindow::CopyFilesToFolder(const QStringList &Files) {
  TShellLister Lister(this);
  Lister.MultiObjects = Files;
  const QString Folder = FApp.Browser().ChooseTargetFolder(this, 0, Lister, int(Files.size()));
  if (Folder.isEmpty() || !FolderExistsQuiet(Folder))
    return;
  // The file operation, not the clipboard: the user's clipboard stays as it was.
  bool Aborted = false;
  // The browser is refreshed only after a copy that succeeded and was not aborted.
  if (ShellFileOperation(this, Files, {Folder}, Aborted, 0, FO_COPY) && !Aborted)
    FApp.Browser().RefreshCurrentFolder(true);
}
