// The builder window's Create: the build run under the progress dialog, through TSSExeBuilder.

#include "slideshow/SlideShowEXE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>

#include "settings/ProgramSettings.h"
#include "settings/StringCollection30.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgMView.h"
#include "controls/SSExeFile.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "slideshow/SSExeBuilder.h"

namespace {

int Message(const QString &Text, TMsgDlgType Type) {
  return TMessager().MessageDlg(Text, Type, mbOKOnly);
}

} // namespace

void TSlideShowEXE::BntOKClick() {
  TMyStringCollection30 &M = *MyStringCollection;
  if (!QFileInfo(FStubFile).isFile()) {
    Message(M.S07(), mtError);
    return;
  }
  StoreOptions();
  SQuality->setValue(FSettings.SSB_Quality);
  CollectMusicFiles();

  // The proposed name.
  const QString Title = PageCaption->text().trimmed();
  QString Proposed;
  if (!FLastOutputFile.isEmpty() && Title == FLastTitle)
    Proposed = FLastOutputFile;
  else if (PageCaption->isVisibleTo(this) && !Title.isEmpty())
    Proposed = MakeProgramFileName(Title);
  else
    Proposed = M.S08();
  TSaveImgDialog Save(this);
  Save.Title = windowTitle();
  Save.SetFilter(QStringLiteral("Slide show program|*"));
  Save.SetOverwritePrompt(true);
  Save.AdvancedButton()->hide();
  Save.InitialDir = FLastOutputFile.isEmpty() ? QString() : QFileInfo(FLastOutputFile).path();
  Save.FileName = Proposed;
  if (!Save.Execute() || Save.FileName.isEmpty())
    return;
  const QString Target = Save.FileName;
  FLastOutputFile = Target;
  FLastTitle = Title;
  // The old program stays until the new one is whole; only a folder that takes no new file
  // stops the build here.
  const QFileInfo TargetInfo(Target);
  if (TargetInfo.isDir() || !QFileInfo(TargetInfo.path()).isWritable()) {
    Message(M.S03(), mtError);
    return;
  }

  TSSExeBuildJob Job;
  Job.StubFile = FStubFile;
  Job.Target = Target;
  Job.Images = FFiles;
  Job.Music = FBuildMusic;
  Job.CoverIndex = std::max(0, ImgMView1->SelectedImage());
  Job.Resize = ChkResize->isChecked();
  Job.Width = SWidth->value();
  Job.Height = SHeight->value();
  Job.Quality = FSettings.SSB_Quality;
  Job.KeepExif = ChkKeepEXIF->isChecked();
  Job.StartupPage = ChkUseStartupPage->isChecked();
  Job.ViewButton = ChkView->isChecked();
  Job.ExportButton = ChkExport->isChecked();
  Job.Style = StyleList->currentIndex();
  Job.MaskFolder = FMaskFolder;
  Job.Title = Title;
  Job.Description = PageDescription->toPlainText();
  Job.Settings = &FSettings;

  ProgressDialog->setRange(0, TSSExeBuilder::StepCount(Job));
  ProgressDialog->setValue(0);
  ProgressDialog->setLabelText(M.S04());
  ProgressDialog->setProperty("Tag", 0);
  if (isVisible())
    ProgressDialog->show();
  QCoreApplication::processEvents();
  TSSExeBuilder Builder;
  Builder.OnStep = [this, &M](int64_t Total) {
    QCoreApplication::processEvents();
    ProgressDialog->setLabelText(M.S04() + QStringLiteral("   (") + FormatFileSize(Total, QStringLiteral(" ")) + u')');
    ProgressDialog->setValue(std::min(ProgressDialog->value() + 1, ProgressDialog->maximum()));
  };
  Builder.OnCheckCancel = [this] {
    QCoreApplication::processEvents();
    return Cancelled();
  };
  TSSExeBuildResult Result;
  try {
    Result = Builder.Build(Job);
  } catch (...) {
    Result.Status = TSSExeBuildStatus::Failed;
  }
  ProgressDialog->setValue(ProgressDialog->maximum());
  ProgressDialog->hide();
  switch (Result.Status) {
  case TSSExeBuildStatus::Ok: {
    QString Text = M.S05() + QStringLiteral(" (") + FormatFileSize(Result.Size, QStringLiteral(" ")) + u')';
    if (!Result.LeftOut.isEmpty())
      Text += u'\n' + FillMessageArgs(M.S11(), QString::number(Result.LeftOut.size())) + QStringLiteral("\n\n") +
              Result.LeftOut.join(u'\n');
    Message(Text, mtInformation);
    if (ChkRun->isChecked())
      QProcess::startDetached(Target, {});
    break;
  }
  case TSSExeBuildStatus::NoStub:
    Message(M.S07(), mtError);
    break;
  case TSSExeBuildStatus::Failed:
    Message(M.S03(), mtError);
    break;
  case TSSExeBuildStatus::Cancelled:
    break;
  }
}
