/*
 * Names attachments and produces their files, either as a copy of the source or as a freshly built
 * JPEG. Prepare is the whole path for one item: it takes a target name, copies videos and files
 * that are not to be resized, and sends the others through BuildImage and then SaveJpeg. These two
 * hand the picture over in the shared work view FWork, so nothing else may use that view between
 * them.
 */
#include "tools/email/EmailAttachment.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QFile>
#include <QFileInfo>

#include "app/AppServices.h"
#include "app/ImageFileRoutines.h"
#include "app/MainWin.h"
#include "controls/FolderScan.h"
#include "controls/ImgView.h"
#include "controls/ImgViewRoutines.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgProc.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSaveStream.h"
#include "platform/base/OstrelUtils.h"
#include "tools/email/EmailNames.h"
#include "viewer/ViewerDocument.h"

bool IsVideoFile(const QString &FileName) {
  static const QStringList Video = {QStringLiteral(".AVI"), QStringLiteral(".MPEG"), QStringLiteral(".MPG"),
                                    QStringLiteral(".WMV"), QStringLiteral(".MOV")};
  return Video.contains(UpperExtension(QFileInfo(FileName).fileName()));
}

// "Trip_###_b" with 7 gives "Trip_007_b". The run's length is a minimum width, so 1234 comes out
// in full, and a second run stays as it is: "a#b#" with 5 gives "a5b#". Only the number's own
// pattern goes through arg(), so a percent sign in the mask is left alone.
QString MaskedName(const QString &Mask, int Number) {
  const int First = int(Mask.indexOf(u'#'));
  if (First < 0)
    return {};
  int End = First;
  while (End < Mask.size() && Mask[End] == u'#')
    ++End;
  return Mask.left(First) + QStringLiteral("%1").arg(Number, End - First, 10, QLatin1Char('0')) + Mask.mid(End, 100);
}

QString AttachmentName(const TAttachmentOptions &O, int Index, const QString &Source, bool KeepOwnExtension) {
  // Index counts from 0, so the third item (Index 2) with StartNo 10 gets number 12.
  const QString Masked = O.Rename ? MaskedName(O.Mask, Index + O.StartNo) : QString();
  const QString Base = Masked.isEmpty() ? FileNameWithoutExt(Source) : Masked;
  const QString Name = QFileInfo(Source).fileName();
  const int Dot = int(Name.lastIndexOf(u'.'));
  // A dot in first place starts a hidden file's name and not an extension, hence > 0.
  const QString OwnExt = Dot > 0 ? Name.mid(Dot) : QString();
  return Base + (KeepOwnExtension || !O.Resize || IsVideoFile(Source) ? OwnExt : QStringLiteral(".jpg"));
}

// Draws the border around a 10 x 10 test picture and takes the difference: a result of 18 x 20
// means a growth of 8 and 10, and BuildImage then fits the picture into 632 x 470 for a box of 640
// x 480.
void TAttachmentBuilder::MeasureGrowth(const TBorderOptions &Options) {
  FWork.Clear();
  FWork.PxBitmap()->Allocate(10, 10, pxRGB24);
  FWork.PxBitmap()->Fill(255);
  DrawBorderEffects(&FWork, Options);
  GrowthX = FWork.PxBitmap()->GetWidth() - 10;
  GrowthY = FWork.PxBitmap()->GetHeight() - 10;
  FWork.Clear();
}

bool TAttachmentBuilder::BuildImage(const QString &Source, const TAttachmentOptions &O) {
  int BoxW = O.Width, BoxH = O.Height;
  if (O.Border) {
    // Has to run before the source is loaded, because measuring overwrites and clears the work
    // view. The result is kept, so one builder serves one set of border options.
    if (GrowthX < 0)
      MeasureGrowth(O.BorderOptions);
    BoxW = std::max(1, BoxW - GrowthX);
    BoxH = std::max(1, BoxH - GrowthY);
  }
  FApp.Viewer().LoadFileIntoView(Source, &FWork, 1);
  if (FWork.IsEmpty())
    return false;
  // A 2000 x 3000 picture with a 640 x 480 box is fitted into 480 x 640.
  const int W = FWork.PxBitmap()->GetWidth(), H = FWork.PxBitmap()->GetHeight();
  // A square image counts as landscape, and so does a square box.
  if ((W >= H && BoxW < BoxH) || (W < H && BoxW >= BoxH))
    std::swap(BoxW, BoxH);
  // Compares H / W with BoxH / BoxW by cross-multiplying in 64 bits, without rounding. 3000 x 2000
  // in 640 x 480 gives 1280000 against 1440000, so the width decides; 1000 x 1000 gives 640000
  // against 480000, so the height does. The side passed as -1 follows from the other.
  if (int64_t(H) * BoxW > int64_t(W) * BoxH)
    FWork.Proc()->Resample(-1, BoxH, rfLanczos3);
  else
    FWork.Proc()->Resample(BoxW, -1, rfLanczos3);
  // Drawn after the resampling, so the border is not scaled with the picture; the smaller box has
  // left room for it.
  if (O.Border)
    DrawBorderEffects(&FWork, O.BorderOptions);
  TIOParamsVals *P = FWork.IO()->IOParams();
  P->JPEG_QUALITY = O.Quality;
  if (!O.Exif) {
    P->ResetInfo();
    P->EXIF_HASEXIF = false;
  }
  return true;
}

bool TAttachmentBuilder::SaveJpeg(const QString &Source, const QString &Target, const TAttachmentOptions &O,
                                  bool ShowError) {
  bool Saved = false;
  try {
    // Both the loaded picture and the file's content have to be JPEG before the source is used for
    // its metadata; anything else is written from the view alone.
    if (FWork.IO()->IOParams()->FILETYPE == ioJPEG && FindFileFormat(Source, false) == ioJPEG) {
      Saved = FApp.OwnerWindow()->SaveJpegKeepExif(&FWork, Source, Target, O.Exif, ShowError);
    } else {
      FWork.IO()->SaveToFileJpeg(Target);
      Saved = !FWork.IO()->AbortFlag() && QFileInfo(Target).isFile();
    }
  } catch (...) {
    Saved = false;
  }
  // The viewer may hold a preloaded picture of this very file, which no longer matches what was
  // just written.
  if (Target == FApp.Viewer().GetPreloadedFile())
    FApp.Viewer().ClearNextImageCache();
  FWork.Clear();
  if (!Saved)
    QFile::remove(Target);
  return Saved;
}

QString TAttachmentBuilder::Prepare(int Index, const QString &Source, const TAttachmentOptions &O,
                                    TAttachmentNamer &Namer, QString *Why) {
  auto Fail = [Why](const QString &Reason) {
    if (Why)
      *Why = Reason;
    return QString();
  };
  if (Source.isEmpty() || !QFileInfo(Source).isFile())
    return Fail(QStringLiteral("the file no longer exists"));
  // QFile::copy does not overwrite, so the name taken from Namer has to be free in the work
  // folder.
  const QString Target = Namer.Take(AttachmentName(O, Index, Source));
  QString Reason;
  try {
    if (!O.Resize || IsVideoFile(Source)) {
      // Copied, never moved: the run empties the work folder afterwards.
      QFile In(Source);
      if (In.copy(Target))
        return Target;
      QFile::remove(Target);
      return Fail(In.errorString());
    }
    if (!BuildImage(Source, O)) {
      Reason = FWork.IO()->LastError();
      if (Reason.isEmpty())
        Reason = GetFileSize64(Source) == 0 ? QStringLiteral("the file is empty")
                                            : QStringLiteral("the file cannot be read as a picture");
    } else {
      // Cleared so that a leftover value from an earlier call is not reported as the reason of
      // this failure.
      errno = 0;
      if (SaveJpeg(Source, Target, O, false))
        return Target;
      Reason = TPxSaveStream::LastError();
      if (Reason.isEmpty())
        Reason = errno ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("the JPEG could not be written");
    }
  } catch (...) {
    if (Reason.isEmpty())
      Reason = QStringLiteral("the picture could not be prepared");
  }
  // Reached by failures on the JPEG path, exceptions included, so the view may still hold a
  // picture and the target may be half written.
  FWork.Clear();
  QFile::remove(Target);
  return Fail(Reason);
}
