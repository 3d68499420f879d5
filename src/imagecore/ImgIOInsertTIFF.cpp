// TImgIO: a page inserted into a TIFF file. The insertion runs on a copy in the file's folder,
// which replaces the file only when every write succeeded.

#include <cstdio>

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIO_p.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSystem.h"
#include "platform/base/FileReplace.h"
#include "platform/base/FileStream.h"

namespace {

// A temporary copy of FileName in its folder; empty when it cannot be made.
QString CopyBeside(const QString &FileName) {
  QFile In(FileName);
  if (!In.open(QIODevice::ReadOnly))
    return QString();
  QString Name;
  const int Fd = CreateTempFileExclusive(QStringLiteral("tiff"), QFileInfo(FileName).absolutePath(), Name);
  if (Fd < 0)
    return QString();
  bool Ok = true;
  char Buf[65536];
  for (;;) {
    const qint64 N = In.read(Buf, sizeof Buf);
    if (N < 0 || (N > 0 && WriteFully(Fd, Buf, N) != N))
      Ok = false;
    if (N <= 0 || !Ok)
      break;
  }
  Ok = ::close(Fd) == 0 && Ok;
  if (!Ok) {
    QFile::remove(Name);
    return QString();
  }
  return Name;
}

} // namespace

int TImgIO::InsertToFileTIFF(const QString &FileName) {
  if (!BuiltinCodec(ioTIFF).Write) {
    NotAvailable();
    return 0;
  }
  if (QueueCall(ioshFileCount, [this, FileName] { InsertToFileTIFF(FileName); }))
    return -1;
  FAbortFlag = true;
  if (!MakeConsistentBitmap()) {
    DoFinishWork();
    return 0;
  }
  TIOFinishGuard Guard(this);
  ApplyPixelRule(pr24Bit);
  const QString Temp = CopyBeside(FileName);
  int Pages = 0;
  if (!Temp.isEmpty()) {
    FAbortFlag = false;
    try {
      TFileStream Stream(Temp, fmOpenReadWrite);
      TIOProgressState Progress = NewProgress();
      TIOWriteRequest Request;
      Request.Insert = true;
      Request.PageCount = &Pages;
      BuiltinCodec(ioTIFF).Write(&Stream, FWorkBitmap, *FParams, Progress, Request);
    } catch (...) {
      QFile::remove(Temp);
      throw;
    }
    // The rename replaces the file in one step; a failure leaves it as it was.
    if (FAbortFlag || Pages <= 0 || !ReplaceFileWithTemp(Temp, FileName)) {
      QFile::remove(Temp);
      FAbortFlag = true;
      Pages = 0;
    }
  }
  DoFinishWork();
  return Pages;
}
