// TPrintWindow: the preview, the print job, loading the pages and adding files.
#include "tools/print/PrintWindow.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRadioButton>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgMView.h"
#include "controls/ImgView.h"
#include "controls/ImgViewRoutines.h"
#include "editing/ViewerImageCopy.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/Bitmap.h"
#include "controls/ImgDialogs.h"
#include "platform/Messager.h"
#include "platform/Printer.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "tools/print/PrintWindow_p.h"
#include "viewer/MainFrameViewer_p.h"

using namespace printwindow;

// The result depends on the image in the work view as well as on the controls, since ApplyAspect
// reads that image's size, so call this after the page is loaded. Text that can't be read counts
// as 0 for a margin and as 1 for a width, height or gamma.
TIOPrintLayout TPrintWindow::CurrentLayout() {
  TIOPrintLayout L;
  const int Pos = PositionNumber();
  // Position 8 gives vertical 2, the bottom row, and through (8 - 1) % 3 horizontal 1, the middle
  // column.
  L.VerticalPosition = Pos <= 3 ? 0 : Pos >= 7 ? 2 : 1;
  const int Column = (Pos - 1) % 3;
  L.HorizontalPosition = Column;
  const int Mode = ComboBox1->currentIndex();
  L.Size = Mode == 0 || Mode == 2 || Mode == 3 ? Mode : 1;
  // The boxes hold lengths in the chosen unit while the layout is in inches: with centimetres
  // chosen, 5.08 becomes 2.
  const double Factor = UnitKind == 3 ? 2.54 : 1;
  L.LeftMargin = ReadNumber(Edit2->Text(), 0) / Factor;
  L.TopMargin = ReadNumber(Edit1->Text(), 0) / Factor;
  L.RightMargin = ReadNumber(Edit3->Text(), 0) / Factor;
  L.BottomMargin = ReadNumber(Edit4->Text(), 0) / Factor;
  L.Width = ReadNumber(Edit5->Text(), 1) / Factor;
  L.Height = ReadNumber(Edit6->Text(), 1) / Factor;
  ApplyAspect(L);
  L.Gamma = ReadNumber(Edit7->Text(), 1);
  if (L.Gamma == 0)
    L.Gamma = 0.0001;
  return L;
}

// The specified size keeps the work image's proportions: the side that would be too long shrinks.
void TPrintWindow::ApplyAspect(TIOPrintLayout &L) {
  // Besides picking out size mode 3, these checks and the one for an empty image keep the
  // divisions below away from zero.
  if (!ChkAspectRatio->isChecked() || L.Size != 3 || L.Width <= 0 || L.Height <= 0)
    return;
  TPxBitmap *B = TempImg->PxBitmap();
  if (!B || B->IsEmpty())
    return;
  const double W = B->GetWidth(), H = B->GetHeight();
  // The larger ratio decides. A 3000 x 2000 image in a 4 x 4 box has ratios 750 and 500, so the
  // width stays and the height becomes 2000 / 750, about 2.67.
  if (W / L.Width >= H / L.Height)
    L.Height = H / (W / L.Width);
  else
    L.Width = W / (H / L.Height);
}

// Does nothing until PreviewReady is set, nor while FFilling is. The page is made as large as the
// view's client area, so zoom 100 shows it pixel for pixel. An exception ends the drawing without
// a message.
void TPrintWindow::printpreview() {
  if (!PreviewReady || FFilling)
    return;
  try {
    const TIOPrintLayout L = CurrentLayout();
    Printer()->SetOrientation(RadLandscape->isChecked() ? poLandscape : poPortrait);
    TBitmap Page;
    if (PrintIO->PreviewPrintImage(&Page, ImgView1->ClientWidth(), ImgView1->ClientHeight(), nullptr, L)) {
      ImgView1->PxBitmap()->Assign(&Page);
      ImgView1->SetDpi(96, 96);
    } else {
      ImgView1->Clear();
    }
    ImgView1->SetZoom(100);
    ImgView1->Update();
  } catch (...) {
  }
}

int TPrintWindow::Copies() {
  const double Read = ReadNumber(Edit8->Text(), 1);
  // The clamp works on the double before the cast, so a huge number can't overflow the int: 2.9
  // gives 2, 0 gives 1, 900 gives 500, and a value that isn't finite gives 1.
  const int N = int(std::clamp(std::isfinite(Read) ? std::trunc(Read) : 1.0, 1.0, 500.0));
  Edit8->SetText(QString::number(N));
  return N;
}

void TPrintWindow::StoreSettings(double Gamma) {
  try {
    TProgramSettings &S = Settings();
    // Lengths are stored as thousandths of the unit in the box, without conversion to inches: 0.75
    // becomes 750. The limit of 2e9 keeps the product within a qint32.
    for (const auto &[E, Stored] : StoredLengths(S))
      *Stored = qint32(std::clamp(std::nearbyint(ReadNumber(E->Text(), E == Edit5 || E == Edit6 ? 1 : 0) * 1000), -2e9, 2e9));
    S.Print_AspectRatio = ChkAspectRatio->isChecked();
    S.Print_Position = PositionNumber();
    S.Print_GammaCorrection = qint32(std::clamp(std::nearbyint(Gamma * 1000), -2e9, 2e9));
    S.Print_Size = ComboBox1->currentIndex();
    S.Print_Unit = ComboBox2->currentIndex();
    S.DefaultUnit = ComboBox2->currentIndex();
    S.Print_Orientation = RadPortrait->isChecked() ? 0 : 1;
  } catch (...) {
  }
}

void TPrintWindow::PrintImages() {
  if (FileList.isEmpty() || ImgMView1->ImageCount() == 0) {
    Say(MyStringCollection->S02(), mtInformation);
    return;
  }
  const int N = Copies();
  // Stored before the output file is asked for, so the settings are kept even when the user backs
  // out there or the job fails.
  StoreSettings(CurrentLayout().Gamma);
  Printer()->SetOrientation(RadLandscape->isChecked() ? poLandscape : poPortrait);
  Printer()->Title = FillMessageArgs(MyStringCollection->S07(), QStringLiteral("Tallowick Image Viewer"),
                                     QString::number(FileList.size()));
  if (!Printer()->ChooseOutputFile(this))
    return;
  if (RunJob(N))
    accept();
}

bool TPrintWindow::RunJob(int Copies) {
  if (!ProgressDialog) {
    ProgressDialog = new QProgressDialog(this);
    ProgressDialog->setObjectName(QStringLiteral("ProgressDialog"));
    ProgressDialog->setWindowModality(Qt::WindowModal);
    // The bar reaches 100 while the job still has to be ended, so the dialog must not reset or
    // close by itself; it is hidden further down.
    ProgressDialog->setAutoReset(false);
    ProgressDialog->setAutoClose(false);
    connect(ProgressDialog, &QProgressDialog::canceled, this, [this] { FCancelled = true; });
  }
  FCancelled = false;
  ProgressDialog->reset();
  ProgressDialog->setWindowTitle(MyStringCollection->S03());
  ProgressDialog->setLabelText(MyStringCollection->S06());
  ProgressDialog->setRange(0, 100);
  ProgressDialog->setValue(0);
  ProgressDialog->show();

  const int Selected = ImgMView1->SelectedImage();
  const bool CurrentOnly = ChkPrintCurrentPage->isChecked();
  const int Items = int(FileList.size());
  QStringList Failed;
  int Printed = 0;
  QString Error;
  try {
    Printer()->BeginDoc();
    // The whole list is repeated for each copy: two copies of A and B come out as A, B, A, B.
    for (int K = 1; K <= Copies && !FCancelled; ++K) {
      for (int S = 0; S < Items; ++S) {
        // Lets a click on Cancel arrive. The flag is tested between list entries, so a multi-page
        // file that has been started is finished first.
        QCoreApplication::processEvents();
        FCancelled = FCancelled || ProgressDialog->wasCanceled();
        if (FCancelled)
          break;
        if (!CurrentOnly || S == Selected) {
          const int Pages = CurrentOnly ? 1 : std::max(1, ImgMView1->ImagePageCount(S));
          for (int J = 1; J <= Pages; ++J) {
            // The current page only is the one shown in the preview: the first.
            const bool Loaded = LoadImageForPrint(FileList[S], J, CurrentOnly || Pages == 1);
            bool Drawn = false;
            if (Loaded) {
              // Pages go one after the other: a new one before every page but the first.
              if (Printed > 0)
                Printer()->NewPage();
              // Counts loaded pages even when the drawing then fails, because a page of the job
              // has been taken by then.
              ++Printed;
              // The layout is worked out anew for every page, as keeping the proportions depends
              // on the image just loaded.
              Drawn = PrintIO->PrintImage(nullptr, CurrentLayout());
            }
            if (!Drawn && !Failed.contains(FileList[S]))
              Failed << FileList[S];
          }
        }
        // With 3 entries and 2 copies, the first entry of the second copy gives (3 * 1 + 0 + 1) *
        // 100 / 6 = 66.
        const int Percent = std::clamp((Items * (K - 1) + S + 1) * 100 / (Items * Copies), 0, 100);
        ProgressDialog->setValue(Percent);
        if (OnPrintProgress)
          OnPrintProgress(Percent);
      }
    }
    // A last look for a Cancel that came during the final entry, before choosing between ending
    // and aborting the job.
    QCoreApplication::processEvents();
    FCancelled = FCancelled || ProgressDialog->wasCanceled();
    ProgressDialog->setValue(100);
    if (FCancelled || Printed == 0) {
      Printer()->Abort();
    } else {
      Printer()->EndDoc();
    }
  } catch (const std::exception &E) {
    Error = QString::fromUtf8(E.what());
    // BeginDoc itself may have thrown, so a job is aborted only if one is running.
    if (Printer()->Printing())
      Printer()->Abort();
  }
  ProgressDialog->hide();
  if (!Error.isEmpty()) {
    Say(QString(MyStringCollection->S09()) + u'\n' + Error, mtError);
    return false;
  }
  if (!Failed.isEmpty())
    Say(QString(MyStringCollection->S08()) + u'\n' + Failed.join(u'\n'), mtWarning);
  // Failed files alone don't make this false: with at least one page loaded the window closes
  // after the warning.
  return !FCancelled && Printed > 0;
}

// Single means that the page asked for stands for the whole file. Only then may the viewer's image
// replace a file that exists on disk; a name without such a file takes the viewer's image whenever
// there is one to take.
bool TPrintWindow::LoadImageForPrint(const QString &FileName, int Page, bool Single) {
  const TViewerBusyCursor Busy;
  try {
    // Emptied first because the result is read from the view: after a load that throws, the
    // previous page must not pass for this one.
    TempImg->Clear();
    // The viewer's own image (with its edits) stands for the file it shows.
    if (FApp && !FApp->Viewer().PreviewIsMinimized() && !FApp->Viewer().GetImg().IsEmpty() &&
        (!FileExistsNotDir(FileName) || (FileName == FApp->Viewer().GetCurrentFile() && Single)))
      CopyViewerImageTo(FApp->Viewer(), *TempImg);
    else if (FApp)
      FApp->Viewer().LoadFileIntoView(FileName, TempImg, Page);
    else {
      TempImg->IO()->IOParams()->SetDefaultParams();
      // Page counts from 1, the image index from 0.
      TempImg->IO()->IOParams()->SetImageIndex(Page - 1);
      TempImg->IO()->LoadFromFile(FileName);
      TempImg->Update();
    }
  } catch (...) {
  }
  return !TempImg->IsEmpty();
}

void TPrintWindow::BntAddClick() {
  if (!FApp)
    return;
  std::unique_ptr<TOpenImgDialog> Dialog = FApp->CreateOpenDialog(this, true);
  if (!Dialog)
    return;
  if (QFileInfo(FApp->Browser().GetCurrentFolder()).isDir())
    Dialog->InitialDir = FApp->Browser().GetCurrentFolder();
  if (!Dialog->Execute())
    return;
  QStringList Files = Dialog->Files.isEmpty() ? QStringList{Dialog->FileName} : Dialog->Files;
  Dialog.reset();
  std::sort(Files.begin(), Files.end());
  QProgressDialog Progress(MyStringCollection->S04(), QStringLiteral("Cancel"), 0, int(Files.size()), this);
  Progress.setWindowTitle(MyStringCollection->S03());
  Progress.setWindowModality(Qt::WindowModal);
  Progress.show();
  // Cancel stops the loading but keeps the entries added so far.
  for (int I = 0; I < Files.size() && !Progress.wasCanceled(); ++I) {
    TempImg->Clear();
    FApp->Viewer().LoadFileIntoViewFitted(Files[I], TempImg, 150, 120);
    // A file that fails leaves an entry without picture.
    AddImage(Files[I], TempImg->IsEmpty() ? nullptr : TempImg->PxBitmap(), GetImagePageCount(TempImg));
    Progress.setValue(I + 1);
    QCoreApplication::processEvents();
  }
  UpdateCaption();
  // The loop used the work view for its thumbnails, so the selection handler runs again for the
  // selected entry.
  ImgMView1ImageSelect(ImgMView1->SelectedImage());
}
