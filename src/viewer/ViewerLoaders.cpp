// The frame's loaders for files the I/O engine does not read the ordinary way: animated GIFs
// played by GifPic and Photoshop files read through the picture reader.

#include "viewer/Viewer.h"

#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"

#include <memory>

#include "controls/GifPicture.h"
#include "controls/ImgView.h"
#include "formats/gif/GIFImage.h"
#include "formats/psd/GraphicX.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileStream.h"
#include "platform/base/OstrelUtils.h"

namespace {

// Property of GifPic that holds the path of its file. Loading writes it, clearing empties it and
// reloading reads it.
const char *const GifPicHint = "Hint";

} // namespace

void TViewer::LoadGifAnimation(const QString &FileName) {
  auto Gif = std::make_unique<TGIFImage>();
  try {
    Gif->LoadFromFile(FileName);
  } catch (...) {
    // The frames read before the failure still play; an unreadable file leaves GifPic empty
    // rather than playing the file before.
  }
  Gif->SetDrawOptions(GIFPreviewDrawOptions);
  GifPic->Clear();
  GifPic->SetPicture(Gif.get());
  // The path is stored even when loading failed, so ReloadGifPicture can try the same file again.
  GifPic->setProperty(GifPicHint, FileName);
}

// Does nothing while GifPic is hidden, has no file or its file is gone from disk, so the picture
// on show then stays.
void TViewer::ReloadGifPicture() {
  const QString FileName = GifPic->property(GifPicHint).toString();
  if (!GifPic->isHidden() && !FileName.isEmpty() && FileExistsNotDir(FileName))
    LoadGifAnimation(FileName);
}

void TViewer::ClearGifPicture() {
  // The path goes too, otherwise the next ReloadGifPicture would bring the cleared animation back.
  GifPic->setProperty(GifPicHint, QString());
  GifPic->Clear();
}

// Decodes into the work bitmap of IO. On failure it returns false with both sizes 0 and the abort
// flag set, and leaves a message in IO, except when there is no work bitmap.
bool TViewer::LoadPSDIntoIO(const QString &Path, TImgIO *IO, int &Width, int &Height) {
  Width = Height = 0;
  TPxBitmap *B = IO->WorkBitmap();
  if (!B) {
    IO->SetAbortFlag(true);
    return false;
  }
  IO->SetLastError(QString());
  try {
    // Others may read the file meanwhile but not write to it.
    TFileStream S(Path, fmOpenRead | fmShareDenyWrite);
    LoadPSDIntoPxBitmap(&S, B);
  } catch (const Exception &E) {
    // A decoder that fails half way can leave part of an image behind, so the bitmap is emptied.
    B->FreeImage(true);
    IO->SetLastError(E.Message());
    IO->SetAbortFlag(true);
    return false;
  } catch (...) {
    B->FreeImage(true);
    // What arrives here is not an Exception, std::bad_alloc for one, and gets this one message.
    IO->SetLastError(QStringLiteral("not enough memory"));
    IO->SetAbortFlag(true);
    return false;
  }
  if (B->IsEmpty()) {
    IO->SetLastError(QStringLiteral("the Photoshop file holds no image"));
    IO->SetAbortFlag(true);
    return false;
  }
  Width = B->GetWidth();
  Height = B->GetHeight();
  TIOParamsVals *P = IO->IOParams();
  const TPxPixelFormatId F = B->GetPixelFormat();
  P->WIDTH = Width;
  P->HEIGHT = Height;
  // The parameters describe the decoded bitmap, not the file: 24-bit colour is 8 bits by 3
  // samples, 1-bit is 1 by 1, and any other format counts as 8 by 1.
  P->BITSPERSAMPLE = F == px1Bit ? 1 : 8;
  P->SAMPLESPERPIXEL = F == pxRGB24 ? 3 : 1;
  P->FILETYPE = 19;
  IO->SetAbortFlag(false);
  return true;
}

void TViewer::LoadPSDIntoView(TImgView *View, const QString &Path) {
  int Width = 0, Height = 0;
  // The result is not needed here, as a failure can be read from the abort flag and error text of
  // the view's IO. The view is updated in both cases.
  LoadPSDIntoIO(Path, View->IO(), Width, Height);
  View->UpdateNoPaint();
}
