// Saving the viewer's image: Save As, Save Selection As, the shared save and open dialogs and the
// multi-page TIFF written page by page.

#include "editing/Editing.h"
#include "browser/FolderNav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryFile>

#include "app/AppServices.h"
#include "app/ImageFileRoutines.h"
#include "app/MainWin.h"
#include "browser/BrowserFolder.h"
#include "browser/FolderList.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "browser/FrameRooms.h"
#include "viewer/Viewer.h"
#include "browser/ThumbCacheLink.h"
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "settings/StringCollection99.h"
#include "browser/FileCommandsLossless_p.h"
#include "browser/PreviewSwitch.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgView.h"
#include "editing/ViewerImageCopy.h"
#include "formats/tiff/tiffilt.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PdfPage.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/Colors.h"
#include "platform/base/FileReplace.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/VirtualKeys.h"
#include "viewer/MainFrameViewer_p.h"
#include "viewer/ViewerInput.h"
#include "tools/common/PxImageBridge.h"

namespace {

// The save dialog's entries: description, patterns, file type; the wide ones only with a view.
struct TSaveFilterEntry {
  // Description and patterns are separated by '|', the same sign PrepareSaveDialog puts between
  // entries.
  const char *Text;
  // Used to ask the codec table for a writer; a format without one is not offered.
  int FileType;
  bool NeedsView;
};
// Without a view at most BMP, GIF and JPEG remain, which is what the lossless crop's dialog gets.
const TSaveFilterEntry SaveFilterEntries[] = {
    {"BMP Format (*.bmp)|*.bmp", ioBMP, false},
    {"GIF Format (*.gif)|*.gif", ioGIF, false},
    {"JPEG Format (*.jpg;*.jpeg)|*.jpg;*.jpeg", ioJPEG, false},
    {"JPEG2000 (*.jp2;*.j2k)|*.jp2;*.j2k", ioJP2, true},
    {"PCX Format (*.pcx)|*.pcx", ioPCX, true},
    {"PNG Format (*.png)|*.png", ioPNG, true},
    {"PPM Format (*.ppm)|*.ppm", ioPXM, true},
    {"TGA Format (*.tga)|*.tga", ioTGA, true},
    {"TIFF Format (*.tif;*.tiff)|*.tif;*.tiff", ioTIFF, true},
    {"Adobe PDF Format (*.pdf)|*.pdf", ioPDF, true},
};

// Descriptions and patterns alternate, parted by '|'. Neighbouring literals are joined as they
// stand, so a '|' lost at a break would shift each pair after it.
const char *const OpenFilter =
    "All "
    "Formats|*.jpg;*.jpe;*.jpeg;*.bmp;*.gif;*.tif;*.tiff;*.cur;*.ico;*.png;*.pcx;*.jp2;*.j2k;*.tga;*.ppm;*."
    "wmf;"
    "*.psd;*.crw;*.nef;*.cr2;*.orf;*.raf;*.dng;*.mrw;*.pef;*.srf;*.arw;*.rw2;*.x3f|BMP Format "
    "(*.bmp)|*.bmp|CUR "
    "Format (*.cur)|*.cur|GIF Format (*.gif)|*.gif|ICO Format (*.ico)|*.ico|JPEG Format "
    "(*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe|JPEG2000 Format (*.jp2;*.j2k)|*.jp2;*.j2k|PCX Format "
    "(*.pcx)|*.pcx|PNG Format (*.png)|*.png|PPM Format (*.ppm)|*.ppm|PSD Format (*.psd)|*.psd|TGA Format "
    "(*.tga)|*.tga|TIFF Format (*.tif;*.tiff)|*.tif;*.tiff|WMF Format (*.wmf)|*.wmf|Camera RAW "
    "(*.crw;*.cr2;*.dng;*.mrw;*.nef;*.orf;*.pef;*.raf;*.srf)|*.crw;*.cr2;*.dng;*.mrw;*.nef;*.orf;*.pef;*.raf;"
    "*.srf;"
    "*.arw;*.rw2;*.x3f";

// The frame's texts of these commands, set once unless a language gave them.
void EnsureSaveTexts(TMyStringCollection99 *C) {
  // Fills only properties that are still empty, so repeated calls are harmless and a translated
  // text stays. Number 3 becomes the property "S03".
  const std::pair<int, const char *> Texts[] = {{1, "Save As"},
                                                {3, "Can NOT save an empty image."},
                                                {4, "This format is NOT supported in Save As dialog."},
                                                {5, "Save Selection As"}};
  for (const auto &[N, Text] : Texts) {
    const QByteArray Name = QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1();
    if (C->property(Name.constData()).value<AnsiString>().isEmpty())
      C->setProperty(Name.constData(), QVariant::fromValue(AnsiString(Text)));
  }
}

// Goes by the extension alone, so it also works for a target that does not exist yet.
int FileTypeOfName(const QString &FileName) {
  const TPxFileFormatEntry *E = FindFormatEntryByExt(QFileInfo(FileName).suffix());
  return E ? E->FileType : ioUnknown;
}

// Needs an existing file, unlike FileTypeOfName, because it decides whether there is a source JPEG
// whose Exif data can be carried over.
bool IsJpegFile(const QString &FileName) {
  return FileExistsNotDir(FileName) && FindFileFormat(FileName, false) == ioJPEG;
}

// The result ends in a separator, so a file name can be appended directly.
QString FolderOf(const QString &FileName) {
  return AddTrailingBackslash(QFileInfo(FileName).path());
}

// The view shows white behind transparent pixels while it is saved (painting held meanwhile).
class TWhiteBackgroundForSave {
public:
  // Whether alpha was present is decided once and kept in FActive. The destructor thus undoes
  // exactly what was done here, even if the save changes the bitmap.
  explicit TWhiteBackgroundForSave(TImgView &View) : FView(View) {
    FActive = View.PxBitmap()->HasAlphaChannel();
    if (!FActive)
      return;
    View.LockUpdate();
    FOld = View.Background();
    View.SetBackground(clWhite);
  }
  ~TWhiteBackgroundForSave() {
    if (!FActive)
      return;
    // The old colour comes back before painting is released, so the white is not painted on
    // screen.
    FView.SetBackground(FOld);
    FView.UnlockUpdate();
  }
  TWhiteBackgroundForSave(const TWhiteBackgroundForSave &) = delete;
  TWhiteBackgroundForSave &operator=(const TWhiteBackgroundForSave &) = delete;

private:
  TImgView &FView;
  bool FActive = false;
  TColor FOld = 0;
};

// Every page of Source into Target, page Current taken from View, the others read from Source.
// The file is built under an exclusive temporary name in Target's folder and renamed over Target
// only when every page went; a failure leaves Target as it was and no file behind.
bool SaveMultiPageTiff(TImgView &View, const QString &Source, const QString &Target) {
  TIOParamsVals *P = View.IO()->IOParams();
  // The loop writes the page index into the view's own parameters when it reaches the shown page,
  // so the real index is kept here and put back afterwards.
  const int Current = P->TIFF_IMAGEINDEX;
  TImgIO Probe;
  // The page count is read from the file itself. An unreadable source or a count below 1 stops
  // before any file is made.
  Probe.ParamsFromFileFormat(Source, ioTIFF);
  const int Count = Probe.IOParams()->TIFF_IMAGECOUNT;
  if (Probe.AbortFlag() || Count < 1)
    return false;
  // Being in the target's own folder keeps the final replacement on one volume.
  QTemporaryFile Temp(FolderOf(Target) + QStringLiteral(".tw-save-XXXXXX.tif"));
  // The file is kept or removed by the code at the end, according to Ok, and not by this object.
  Temp.setAutoRemove(false);
  if (!Temp.open())
    return false;
  const QString TempName = Temp.fileName();
  // Closed so that the TIFF writer can open the file by its name.
  Temp.close();
  bool Ok = true;
  try {
    for (int I = 0; I < Count && Ok; ++I) {
      // Declared before PageIO and so destroyed after it: the attached bitmap outlives the engine
      // that uses it.
      TPxBitmap PageBitmap;
      TImgIO PageIO;
      TImgIO *IO = View.IO();
      // For the shown page the view's engine is the writer, so edits not yet in Source are saved.
      // For other pages the pointer moves to PageIO.
      if (I != Current) {
        PageIO.SetAttachedPxBitmap(&PageBitmap);
        PageIO.IOParams()->SetImageIndex(I);
        PageIO.LoadFromFileTIFF(Source);
        if (PageIO.AbortFlag() || PageBitmap.IsEmpty()) {
          Ok = false;
          break;
        }
        IO = &PageIO;
      }
      IO->IOParams()->TIFF_JPEGQUALITY = 90;
      IO->IOParams()->TIFF_IMAGEINDEX = I;
      // The first page creates the file's content and later ones are added. The insert must report
      // the new page count: adding index 2 has to return 3, otherwise the save counts as failed.
      if (I == 0) {
        IO->SaveToFileTIFF(TempName);
        Ok = !IO->AbortFlag();
      } else {
        Ok = IO->InsertToFileTIFF(TempName) == I + 1 && !IO->AbortFlag();
      }
    }
  } catch (...) {
    Ok = false;
  }
  // Stands after the catch, so the view gets its page index back on failure as well.
  P->TIFF_IMAGEINDEX = Current;
  if (Ok && Count > 1)
    Ok = NumberTIFFFilePages(TempName);
  // Until this step Target has not been touched.
  if (Ok)
    Ok = ReplaceFileWithTemp(TempName, Target);
  // Also covers a failed numbering or replacement, so the temporary file does not stay behind.
  if (!Ok)
    QFile::remove(TempName);
  return Ok;
}

// PDF page settings of a page Width x Height: JPEG pages, the paper its size at 96 dpi.
void SetPdfPageParams(TIOParamsVals *P, int Width, int Height, int Subsampling, int Quality) {
  // Settings other than 0 and 1 become 2, which keeps the value in range before it is narrowed to
  // a byte.
  P->JPEG_CROMASUBSAMPLING = uint8_t(Subsampling == 0 || Subsampling == 1 ? Subsampling : 2);
  P->PDF_COMPRESSION = 4;
  // A page 960 pixels wide is 10 inches wide at 96 dpi.
  P->PDF_PAPERWIDTH = PdfPagePoints(Width, 96);
  P->PDF_PAPERHEIGHT = PdfPagePoints(Height, 96);
  P->JPEG_QUALITY = Quality;
}

// Why Target was not saved when no writer takes its extension.
QString UnsavedTypeText(const QString &Target) {
  // Only the part after the last dot counts, so "scan.v2.xyz" is reported as type "xyz". A name
  // without an extension gets its own text, since there is no type to name.
  const QString Ext = QFileInfo(Target).suffix();
  const QString Name = QFileInfo(Target).fileName();
  if (Ext.isEmpty())
    return QStringLiteral("\"%1\" was not saved: the name has no file type extension. Add one of the types "
                          "the list offers, such as \".png\".")
        .arg(Name);
  return QStringLiteral("\"%1\" was not saved: Tallowick does not save files of the type \".%2\". Choose one of "
                        "the types the list offers, such as \".png\" or \".ppm\".")
      .arg(Name, Ext);
}

} // namespace

// The selection's box of From into To's bitmap: the selected pixels, the others white; alpha only
// when From has it.
bool CopySelectionTo(TImgView &From, TImgView &To) {
  // Returns false without touching To when there is no selection or no image, so callers can fall
  // back or stop.
  TPxMask *Mask = From.SelectionMask();
  TPxBitmap *Src = From.PxBitmap();
  if (Mask->IsEmpty() || From.IsEmpty())
    return false;
  TPxBitmap *Box = To.PxBitmap();
  // The mask's corners are inclusive: X1 of 10 and X2 of 19 make a box 10 pixels wide.
  Box->Allocate(Mask->X2() - Mask->X1() + 1, Mask->Y2() - Mask->Y1() + 1, Src->GetPixelFormat());
  // Palette indexes are copied as they are, so the box needs the source's colours. The smaller
  // count limits the loop to entries both bitmaps have.
  for (int I = 0; I < std::min(Src->GetPaletteCount(), Box->GetPaletteCount()); ++I)
    Box->SetPaletteColor(I, Src->GetPaletteColor(I));
  // BackgroundFillValue works from the view's current background, so that is white for a moment.
  // Painting is held so that this does not show in the viewer.
  From.LockUpdate();
  const TColor Old = From.Background();
  From.SetBackground(clWhite);
  Box->Fill(From.Proc()->BackgroundFillValue());
  From.SetBackground(Old);
  From.UnlockUpdateQuiet();
  // Must follow the fill: only the selected pixels are written over the white, and those outside
  // the mask keep it.
  Mask->CopyBitmapMasked(Box, Src, Src->HasAlphaChannel(), false, true);
  if (!Src->HasAlphaChannel())
    Box->RemoveAlphaChannel();
  return true;
}

// Copies the selection when there is one, else the whole image; a selection that cannot be copied
// also falls back to the whole image. Parameters and resolution go along, so the copy can be saved
// or printed like the original.
bool CopyViewerImageTo(TViewerDocument &Viewer, TImgView &View) {
  TImgView &Img = Viewer.GetImg();
  if (Img.IsEmpty())
    return false;
  View.IO()->AssignParams(Img.IO());
  if (!Img.Selected() || !CopySelectionTo(Img, View))
    View.PxBitmap()->Assign(Img.PxBitmap());
  View.SetDpi(Img.DpiX(), Img.DpiY());
  View.Update();
  return !View.IsEmpty();
}

// A failure while the dialog is built becomes nullptr, so callers need only test the pointer and
// can give up quietly.
std::unique_ptr<TSaveImgDialog> TEditing::CreateSaveDialog(QWidget *Owner) {
  try {
    return std::make_unique<TSaveImgDialog>(Owner);
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<TOpenImgDialog> TEditing::CreateOpenDialog(QWidget *Owner, bool MultiSelect) {
  try {
    auto D = std::make_unique<TOpenImgDialog>(Owner);
    D->SetMultiSelect(MultiSelect);
    D->SetFilter(QString::fromLatin1(OpenFilter));
    return D;
  } catch (...) {
    return nullptr;
  }
}

// The caller must set AttachedImgIO first, or the parameter part below is skipped. Values a caller
// wants to differ, such as the original file's JPEG quality, must be set after this call, since it
// overwrites them.
void TEditing::PrepareSaveDialog(TSaveImgDialog *Dialog, const QString &Title, TImgView *View) {
  TProgramSettings &S = R.App().Settings();
  // Only formats whose writer is there.
  QStringList Entries;
  // An entry needs both a fitting view and a writer.
  for (const TSaveFilterEntry &E : SaveFilterEntries)
    if ((View || !E.NeedsView) && BuiltinCodec(E.FileType).Write)
      Entries << QString::fromLatin1(E.Text);
  Dialog->SetFilter(Entries.join(u'|'));
  Dialog->SetOverwritePrompt(S.ShowOverwriteConfirmation);
  if (TImgIO *IO = Dialog->AttachedImgIO) {
    TIOParamsVals *P = IO->IOParams();
    if (P->FILETYPE == ioJPEG)
      R.App().OwnerWindow()->FixExifVersion(IO);
    TPxBitmap *B = IO->WorkBitmap();
    // Parameters may still describe four 8-bit channels after the bitmap has lost its alpha. They
    // are set to three so that they match the pixels.
    if (P->BITSPERSAMPLE == 8 && P->SAMPLESPERPIXEL == 4 && B && !B->HasAlphaChannel())
      P->SAMPLESPERPIXEL = 3;
    P->TIFF_JPEGQUALITY = 90;
    P->JPEG_QUALITY = S.JPEGQuality;
    P->J2000_RATE = 0.1;
    P->PDF_COMPRESSION = 4;
    // Gives the PDF page the image's own size; without an image the paper settings stay as they
    // are.
    if (View && !View->IsEmpty()) {
      P->PDF_PAPERWIDTH = PdfPagePoints(View->PxBitmap()->GetWidth(), 96);
      P->PDF_PAPERHEIGHT = PdfPagePoints(View->PxBitmap()->GetHeight(), 96);
    }
  }
  Dialog->Title = Title;
}

void TEditing::AfterImageSaved() {}

// Checks the image, prepares the dialog on the viewer's own engine, picks a writer by the chosen
// extension, and on success lets ImageSavedAs bring viewer and browser up to date. Since the
// engine is shared, parameters set for the dialog are set on the shown image as well.
bool TEditing::BntSaveAsClick() {
  TMainWin *Owner = R.App().OwnerWindow();
  TViewerDocument &Viewer = R.App().Viewer();
  TImgView &Img = R.W().Img;
  TMessager *Messager = R.W().Messager;
  EnsureSaveTexts(R.W().MyStringCollection);
  Viewer.FlushDelayedImageUpdates(true);
  R.Form().EnsurePreviewShown(true);
  TPxBitmap *Bitmap = Img.PxBitmap();
  // Refused only when both sides are under 2 pixels: 1 x 1 is rejected, 1 x 50 can be saved.
  if (Img.IsEmpty() || (Bitmap->GetWidth() < 2 && Bitmap->GetHeight() < 2)) {
    Messager->MessageDlg(R.App().Msg(3), mtInformation, mbOKOnly);
    return false;
  }
  if (Viewer.PreviewIsMinimized())
    R.W().PreviewSwitch->SetRolled(true);
  // Holds the busy flag until the function returns, including the time the dialog is open.
  const TImageBusyGuard Busy(R.Form().ImageBusyFlag());
  QString CurrentFile = Viewer.GetCurrentFile();
  TIOParamsVals *P = Img.IO()->IOParams();
  // A GIF with several frames that comes from an existing file is turned away before any dialog
  // opens.
  if (P->FILETYPE == ioGIF && P->GIF_IMAGECOUNT > 1 && FileExistsNotDir(CurrentFile)) {
    Messager->MessageDlg(u' ' + R.App().Msg(4), mtConfirmation, mbOKOnly);
    return false;
  }
  std::unique_ptr<TSaveImgDialog> Dialog = CreateSaveDialog(&R.Form().FormWidget());
  if (!Dialog)
    return false;
  TProgramSettings &S = R.App().Settings();
  Dialog->AttachedImgIO = Img.IO();
  PrepareSaveDialog(Dialog.get(), R.App().Msg(1), &Img);
  // Replaces the quality PrepareSaveDialog took from the settings. A result outside 1 to 100 means
  // none could be used, and the setting stays.
  if (S.UseOriginalJPEGQuality && !CurrentFile.isEmpty() && P->FILETYPE == ioJPEG) {
    const int Q = Owner->GetJpegFileQuality(CurrentFile);
    if (Q >= 1 && Q <= 100)
      P->JPEG_QUALITY = Q;
  }
  // The remembered folder may have been deleted or unplugged since, so it is used only while it
  // exists.
  const QString Folder =
      !FLastSaveFolder.isEmpty() && FolderExistsQuiet(FLastSaveFolder) ? FLastSaveFolder
                                                                       : R.App().Browser().GetCurrentFolder();
  // Dialog and writers work on these shared parameters and may change the type. The value is kept
  // here to be put back on both the accepted and the cancelled path.
  const int FileType = P->FILETYPE;
  QString Name;
  if (CurrentFile.isEmpty()) {
    S.NewImageSaveFormat = NewImageExtension(S.NewImageSaveFormat);
    Name = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss")) + S.NewImageSaveFormat;
  } else if (FileType == ioCUR) {
    // Cursor files are proposed as PNG. The next branch proposes JPEG for types numbered above
    // ioPDF and so relies on the numeric order of the type constants.
    Name = FileNameWithoutExt(CurrentFile) + QStringLiteral(".png");
  } else if (FileType > ioPDF) {
    Name = FileNameWithoutExt(CurrentFile) + QStringLiteral(".jpg");
  } else {
    Name = QFileInfo(CurrentFile).fileName();
  }
  Dialog->InitialDir = Folder;
  Dialog->FileName = AddTrailingBackslash(Folder) + Name;
  Dialog->SelectFilterOf(Name);
  if (FileExistsNotDir(CurrentFile))
    P->FILENAME = CurrentFile;
  P->JPEG_CROMASUBSAMPLING =
      uint8_t(S.JPEGSubsampling == 0 || S.JPEGSubsampling == 1 ? S.JPEGSubsampling : 2);
  P->JPEG_OPTIMALHUFFMAN = S.JPEGHuffman;

  bool Saved = false;
  const bool Accepted = Dialog->Execute();
  // Shown after a cancel too, so each branch below must hide it.
  Owner->ShowBusyCursor();
  Viewer.RepaintHostWindow();
  if (Accepted) {
    const QString Target = Dialog->FileName;
    // Read again because the shown file may have changed while the dialog was open.
    CurrentFile = Viewer.GetCurrentFile();
    // Saving into the browser's folder clears the memory, so the next proposal follows the browser
    // again.
    FLastSaveFolder =
        IsSameFolder(FolderOf(Target), R.App().Browser().GetCurrentFolder()) ? QString() : FolderOf(Target);
    // Saving a multi-page TIFF as TIFF must keep the pages that are not shown, and those exist
    // only in the file on disk.
    const bool MultiPage =
        FileTypeOfName(Target) == ioTIFF && P->TIFF_IMAGECOUNT > 1 && FileExistsNotDir(CurrentFile);
    // Kept apart from Saved so that the message can tell an unsupported extension from a failed
    // write.
    const bool Known = TImgIO::SavesFileName(Target);
    try {
      // Lives only inside the try block, so the view has its own background back before
      // ImageSavedAs or a message runs. The order of the branches matters: the special cases for
      // multi-page files and for Exif data come before the general writer that would also match
      // them.
      const TWhiteBackgroundForSave White(Img);
      if (!Known)
        Saved = false;
      else if (MultiPage)
        Saved = SaveMultiPageTiff(Img, CurrentFile, Target);
      else if (FileTypeOfName(Target) == ioJPEG && IsJpegFile(CurrentFile))
        Saved = Owner->SaveJpegKeepExif(&Img, CurrentFile, Target, true, false);
      else if (FileTypeOfName(Target) == ioPDF && FileType == ioTIFF && P->TIFF_IMAGECOUNT > 1)
        Saved = SaveMultiPagePdf(&Img, CurrentFile, P->JPEG_QUALITY, Target);
      else if (FileTypeOfName(Target) == ioPDF)
        Saved = SavePdfPage(Img.PxBitmap(), Target, P->JPEG_QUALITY);
      else
        Saved = SaveImageByExtension(Img.IO(), Target, S.AutoOrientation);
    } catch (...) {
      Saved = false;
    }
    P->FILETYPE = FileType;
    if (Saved)
      ImageSavedAs(Target, MultiPage);
    // Hidden before the message box, which waits for the user.
    Owner->HideBusyCursor();
    if (!Saved)
      Messager->MessageDlg(Known ? SaveFailText(Owner->MyStringCollection->S01(), Img.IO()) : UnsavedTypeText(Target),
                           mtError, mbOKOnly);
  } else {
    P->FILETYPE = FileType;
    Owner->HideBusyCursor();
  }
  R.App().LoadCursors();
  Dialog.reset();
  AfterImageSaved();
  // A Shift key let go while the dialog had the focus does not reach the view, so the view is
  // given a release here.
  int Key = VK_SHIFT;
  R.ViewInput().ImgKeyUp(&Img, Key, {});
  return Saved;
}

bool TEditing::SavePdfPage(TPxBitmap *Bitmap, const QString &Target, int JpegQuality) {
  if (!Bitmap || Bitmap->IsEmpty())
    return false;
  // The engine works on a copy, so the caller's bitmap stays as it is whatever the writer does.
  TPxBitmap Page;
  Page.Assign(Bitmap);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Page);
  TIOParamsVals *P = IO.IOParams();
  // A quality outside 1 to 100 keeps the value a new engine starts with.
  SetPdfPageParams(P, Page.GetWidth(), Page.GetHeight(), R.App().Settings().JPEGSubsampling,
                   JpegQuality >= 1 && JpegQuality <= 100 ? JpegQuality : P->JPEG_QUALITY);
  IO.SaveToFilePDF(Target);
  return !IO.AbortFlag();
}

// Every page of the TIFF Source as a PDF page, the one View shows taken from View. A cancel keeps
// the pages done; a failing page leaves Target as it was.
bool TEditing::SaveMultiPagePdf(TImgView *View, const QString &Source, int JpegQuality, const QString &Target) {
  // Unlike SavePdfPage, this pulls odd values into range: 5 becomes 10 and 120 becomes 100.
  const int Quality = std::clamp(JpegQuality, 10, 100);
  const int Current = View->IO()->IOParams()->TIFF_IMAGEINDEX;
  R.Form().InitProgressDialog(R.App().Msg(61), R.App().Msg(17));
  QProgressDialog *ProgressDialog = R.Form().SharedProgressDialog();
  ProgressDialog->show();
  // The loop below blocks the GUI thread, so events are handled here to let the dialog appear.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  // One bitmap serves all pages. Out stays attached to it, so whatever is put into Page is what
  // SaveToPDF writes next. It is declared before Out and therefore outlives it.
  TPxBitmap Page;
  TImgIO Out;
  Out.SetAttachedPxBitmap(&Page);
  bool Ok = true;
  try {
    TImgIO Probe;
    Probe.ParamsFromFileFormat(Source, ioTIFF);
    const int Count = Probe.IOParams()->TIFF_IMAGECOUNT;
    // The source must prove readable before the output file is created.
    Ok = !Probe.AbortFlag() && Count >= 1;
    if (Ok)
      Out.CreatePDFFile(Target);
    Ok = Ok && !Out.AbortFlag();
    for (int I = 0; Ok && I < Count; ++I) {
      if (I == Current) {
        // The shown page comes from memory, so edits not in the source are included.
        Page.Assign(View->PxBitmap());
      } else {
        TImgIO PageIO;
        PageIO.SetAttachedPxBitmap(&Page);
        PageIO.IOParams()->SetImageIndex(I);
        PageIO.LoadFromFileTIFF(Source);
        Ok = !PageIO.AbortFlag() && !Page.IsEmpty();
      }
      if (!Ok)
        break;
      // Set again for each page, since pages may differ in size.
      SetPdfPageParams(Out.IOParams(), Page.GetWidth(), Page.GetHeight(), R.App().Settings().JPEGSubsampling,
                       Quality);
      Out.SaveToPDF();
      Ok = !Out.AbortFlag();
      ProgressDialog->setValue((I + 1) * 100 / Count);
      QCoreApplication::processEvents();
      // Pressing cancel leaves Ok true, so the loop ends early and the file is still closed
      // properly below with the pages written so far.
      if (ProgressDialog->property("Tag").toInt() == 1)
        break;
    }
  } catch (...) {
    Ok = false;
  }
  ProgressDialog->setValue(ProgressDialog->maximum());
  ProgressDialog->hide();
  if (!Ok) {
    // Drops the unfinished document instead of completing it.
    Out.AbortPDFFile();
    return false;
  }
  // Closing writes to the file too, so the abort flag is read only after it.
  Out.ClosePDFFile();
  return !Out.AbortFlag();
}

// The viewer and the browser after a good Save As to Target.
void TEditing::ImageSavedAs(const QString &Target, bool MultiPage) {
  TImgView &Img = R.W().Img;
  TProgramSettings &S = R.App().Settings();
  // An empty name means a new image: it takes the target's name, except for a PDF, and the chosen
  // extension becomes the next proposal.
  if (R.View().GetCurrentFile().isEmpty()) {
    if (FileTypeOfName(Target) != ioPDF)
      R.View().NameNewImage(Target);
    S.NewImageSaveFormat = NewImageExtension(u'.' + QFileInfo(Target).suffix());
  }
  // The preloaded copy shows the file as it was before this save.
  if (Target == R.App().Viewer().GetPreloadedFile())
    R.App().Viewer().ClearNextImageCache();
  if (Img.Proc()->UndoCount() > 0 || Img.Proc()->RedoCount() > 0)
    ClearUndoRedo();
  // Read after the naming above, so a new image that just took the target's name counts as the
  // shown file below.
  const QString &CurrentFile = R.View().GetCurrentFile();
  if (CurrentFile == Target) {
    if (MultiPage) {
      // The file now holds what the viewer shows: no later check may show it again from page 1.
      R.View().RefreshFileStamp();
      R.App().Viewer().UpdateImageCaption();
    } else if (IsLocalDrivePath(Target)) {
      R.App().Viewer().ShowImageFile(CurrentFile, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, false);
    }
    const int Rows = R.App().Browser().GetActiveListView()->Model()->Count();
    // An index outside the rows means that the shown file is not in the list yet, so the folder
    // has to be read again before it can be selected.
    if (IsSameFolder(FolderOf(Target), R.Nav().CurrentFolder()) && (R.View().GetCurrentIndex() < 0 || R.View().GetCurrentIndex() >= Rows)) {
      // While thumbnails are being made the list is only marked for a later rescan; otherwise it
      // is rescanned at once and the file selected.
      if (R.ThumbLink().ThumbThreadBusy()) {
        R.List().MarkQuietRescan();
      } else {
        R.ThumbLink().WaitForThumbThread();
        R.List().RescanCurrentFolder();
        R.View().SelectAndShowFileNoScroll(Target);
      }
    }
  }
  R.List().MarkQuietRescan();
}

// The extension a new image is proposed with: Ext when the browser lists it (or PDF), else JPEG.
QString TEditing::NewImageExtension(const QString &Ext) const {
  // The filter is searched in capitals, but Ext is returned in the case it came in: ".png" is
  // looked up as ".PNG" and stays ".png".
  const QString Up = Ext.toUpper();
  return R.App().Browser().GetExtensionFilter().contains(Up) || Up == QLatin1String(".PDF")
             ? Ext
             : QStringLiteral(".jpg");
}

// A selection is proposed in the last selection folder, else beside the shown file, else in the
// browser's folder, as "<name>_cr<Ext>" or "CropImage<Ext>".
void TEditing::ProposeSelectionName(TSaveImgDialog *Dialog, const QString &Ext) {
  // With "cat.jpg" shown and ".png" as Ext the name is "cat_cr.png".
  const QString CurrentFile = R.App().Viewer().GetCurrentFile();
  const bool HasFile = FileExistsNotDir(CurrentFile);
  const QString Folder = FolderExistsQuiet(FLastSelectionSaveFolder) ? FLastSelectionSaveFolder
                         : HasFile                                   ? FolderOf(CurrentFile)
                                                                     : R.App().Browser().GetCurrentFolder();
  const QString Name =
      (HasFile ? FileNameWithoutExt(CurrentFile) + QStringLiteral("_cr") : QStringLiteral("CropImage")) + Ext;
  Dialog->InitialDir = Folder;
  Dialog->FileName = AddTrailingBackslash(Folder) + Name;
  Dialog->SelectFilterOf(Name);
}

// A target inside the browser's folder leaves the remembered folder alone, while Save As clears
// its own in that case.
void TEditing::RememberSelectionFolder(const QString &Target) {
  if (!IsSameFolder(FolderOf(Target), R.App().Browser().GetCurrentFolder()))
    FLastSelectionSaveFolder = FolderOf(Target);
}

void TEditing::SaveSelectiontoFile1Click() {
  TImgView &Img = R.W().Img;
  if (!Img.Selected())
    return;
  TViewerDocument &Viewer = R.App().Viewer();
  TMainWin *Owner = R.App().OwnerWindow();
  EnsureSaveTexts(R.W().MyStringCollection);
  Viewer.FlushDelayedImageUpdates(true);
  QString CurrentFile = Viewer.GetCurrentFile();
  // A separate view holds the selection, so the dialog's and writer's parameter changes do not
  // reach the viewer's image.
  TImgView Work;
  Work.IO()->AssignParams(Img.IO());
  if (!CopySelectionTo(Img, Work))
    return;
  std::unique_ptr<TSaveImgDialog> Dialog = CreateSaveDialog(&R.Form().FormWidget());
  if (!Dialog)
    return;
  TProgramSettings &S = R.App().Settings();
  TIOParamsVals *P = Work.IO()->IOParams();
  Dialog->AttachedImgIO = Work.IO();
  // Runs after the engine is attached and before the quality below, which would otherwise be
  // overwritten.
  PrepareSaveDialog(Dialog.get(), R.App().Msg(5), &Work);
  if (S.UseOriginalJPEGQuality && !CurrentFile.isEmpty() && P->FILETYPE == ioJPEG) {
    const int Q = Owner->GetJpegFileQuality(CurrentFile);
    if (Q >= 1 && Q <= 100)
      P->JPEG_QUALITY = Q;
  }
  S.NewImageSaveFormat = NewImageExtension(S.NewImageSaveFormat);
  ProposeSelectionName(Dialog.get(), QString(S.NewImageSaveFormat));
  if (FileExistsNotDir(CurrentFile))
    P->FILENAME = CurrentFile;
  P->JPEG_CROMASUBSAMPLING =
      uint8_t(S.JPEGSubsampling == 0 || S.JPEGSubsampling == 1 ? S.JPEGSubsampling : 2);
  P->JPEG_OPTIMALHUFFMAN = S.JPEGHuffman;
  if (Dialog->Execute()) {
    const QString Target = Dialog->FileName;
    // The dialog ran its own event loop, so the file is asked for again before its Exif data is
    // used.
    CurrentFile = Viewer.GetCurrentFile();
    RememberSelectionFolder(Target);
    bool Saved = false;
    const bool Known = TImgIO::SavesFileName(Target);
    const TViewerBusyCursor Busy;
    try {
      // No multi-page branches are needed, because the cut-out is a single image even when it
      // comes from a multi-page file.
      if (!Known)
        Saved = false;
      else if (FileTypeOfName(Target) == ioJPEG && IsJpegFile(CurrentFile))
        Saved = Owner->SaveJpegKeepExif(&Work, CurrentFile, Target, true, false);
      else if (FileTypeOfName(Target) == ioPDF)
        Saved = SavePdfPage(Work.PxBitmap(), Target, P->JPEG_QUALITY);
      else
        Saved = SaveImageByExtension(Work.IO(), Target, S.AutoOrientation);
    } catch (...) {
      Saved = false;
    }
    if (Saved) {
      if (Target == Viewer.GetPreloadedFile())
        Viewer.ClearNextImageCache();
      // The type just used is proposed for the next new image or selection.
      S.NewImageSaveFormat = NewImageExtension(u'.' + QFileInfo(Target).suffix());
    } else {
      R.W().Messager->MessageDlg(
          Known ? SaveFailText(Owner->MyStringCollection->S01(), Work.IO()) : UnsavedTypeText(Target), mtError,
          mbOKOnly);
    }
  }
  // The dialog points at Work's engine, so it is released while Work still exists.
  Dialog.reset();
  R.App().LoadCursors();
  AfterImageSaved();
}
