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

#include "browser/MainFrame.h"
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

using namespace emailtexts;

void TEmailImagesWindow::BntSendClick() {
  Run(false);
}

void TEmailImagesWindow::BntCopyToClick() {
  Run(true);
}

void TEmailImagesWindow::Run(bool Copy) {
  if (!ValidateRun())
    return;
  if (!PrepareEmailFolder(WorkFolder)) {
    Say(Text(S12), mtError);
    return;
  }
  // What a mail handed over earlier left behind.
  DeleteFilesInFolder(WorkFolder);
  struct TBusy {
    TMainFrame &F;
    explicit TBusy(TMainFrame &Frame) : F(Frame) { F.SetBusy(true); }
    ~TBusy() { F.SetBusy(false); }
  } Busy(FFrame);
  BorderGrowthX = BorderGrowthY = -1;
  bool HandedOver = false, CloseAfter = false;
  try {
    BorderOptionsWin = std::make_unique<TBorderEffectsWin>(FFrame, nullptr);
    const TAttachmentOptions O = Options();
    TAttachmentNamer Namer(WorkFolder);
    TAttachmentBuilder Builder(FFrame, *ImgView2);
    TMAPIMail Mail;
    Mail.WorkFolder = WorkFolder;
    QStringList Prepared;
    Cancelled = false;
    ProgressDialog->setLabelText(Text(Copy ? S19 : S14));
    ProgressDialog->setValue(0);
    ProgressDialog->show();
    QCoreApplication::processEvents();
    TotalBytes = 0;
    int Count = 0;
    const bool Packing = ChkZip->isChecked() && PackingAvailable();
    QString ArchivePath;
    auto Run = [&]() -> bool {
      if (Packing) {
        ArchivePath = WorkFolder + SafeAttachmentName(ChangeFileExtension(ZipFilename->text().trimmed(), QStringLiteral(".zip")));
        QFile::remove(ArchivePath);
        if (QFileInfo::exists(ArchivePath))
          return Say(Text(S15), mtError), false;
        Zip->OpenZip(ArchivePath);
        // The archive's own name is taken.
        Namer.Take(QFileInfo(ArchivePath).fileName());
        Namer.Take(QFileInfo(ChangeFileExtension(ArchivePath, SelfExtractorExtension)).fileName());
        Namer.Take(QFileInfo(ChangeFileExtension(ArchivePath, QStringLiteral(".txt"))).fileName());
      }
      const int Items = ImgMView1->ImageCount();
      for (int I = 0; I < Items; ++I) {
        const QString T = Builder.Prepare(I, ImgMView1->ImageFileName(I), O, Namer);
        if (!T.isEmpty() && QFileInfo(T).isFile()) {
          Prepared << T;
          if (Packing) {
            Zip->FSpecArgs = QStringList{T};
            bool Added = false;
            try {
              Added = Zip->Add() > 0;
            } catch (...) {
            }
            if (!Added)
              return Say(Text(S15), mtError), false;
          }
          ++Count;
          TotalBytes += GetFileSize64(T);
        }
        ProgressDialog->setValue((I + 1) * 100 / Items);
        QCoreApplication::processEvents();
        if (Cancelled)
          return false;
      }
      BorderGrowthX = Builder.GrowthX;
      BorderGrowthY = Builder.GrowthY;
      if (Prepared.isEmpty())
        return Say(Text(Copy ? S20 : S16)), false;
      ProgressDialog->setValue(100);
      QStringList Attachments = Prepared;
      if (Packing) {
        if (!QFileInfo(ArchivePath).isFile())
          return Say(Text(S15), mtError), false;
        QString Single = ArchivePath;
        if (ZipTypeList->currentIndex() == 1) {
          const QString Summary = QString::number(Count) + QStringLiteral(" File(s), ") + KBFigure(TotalBytes) +
                                  QStringLiteral("KB.");
          if (BuildSelfExtractor(ArchivePath, Summary, StubPath))
            Single = ChangeFileExtension(ArchivePath, SelfExtractorExtension);
        }
        Attachments = {Single};
        TotalBytes = GetFileSize64(Single);
      }
      ProgressDialog->hide();
      if (Copy) {
        CopyFilesToFolder(Attachments);
        return false;
      }
      Mail.Attachments = Attachments;
      if (!FFrame.AskWithNoMoreOption(FillMessageArgs(Text(S17), QString::number(Count), KBFigure(TotalBytes)), 35, 3,
                                      40, 30, -5))
        return false;
      FFrame.RepaintHostWindow();
      Mail.EditDialog = true;
      const bool Sent = Mail.Send();
      if (!Sent)
        Say(Text(S18) + QStringLiteral(": ") + MapiErrorText(Mail.LastError), mtError);
      CloseAfter = true;
      return Sent;
    };
    HandedOver = Run();
  } catch (...) {
  }
  BorderOptionsWin.reset();
  ProgressDialog->hide();
  if (!HandedOver)
    DeleteFilesInFolder(WorkFolder);
  if (CloseAfter) {
    Tag = 1;
    close();
  }
}

void TEmailImagesWindow::CopyFilesToFolder(const QStringList &Files) {
  TShellLister Lister(this);
  Lister.MultiObjects = Files;
  const QString Folder = FFrame.ChooseTargetFolder(this, 0, Lister, int(Files.size()));
  if (Folder.isEmpty() || !FolderExistsQuiet(Folder))
    return;
  // The file operation, not the clipboard: the user's clipboard stays as it was.
  bool Aborted = false;
  if (ShellFileOperation(this, Files, {Folder}, Aborted, 0, FO_COPY) && !Aborted)
    FFrame.RefreshCurrentFolder(true);
}
