#pragma once
// Turning one list item into the file the mail carries (the send and copy runs), and the same
// JPEG built for the preview: loaded with the viewer's loader, the box turned to the image's
// orientation, fitted (Lanczos 3, smaller images enlarged), bordered, at the chosen quality,
// with or without the source's metadata. GUI thread; the work view is empty between calls.

#include <QString>

#include "imagecore/BorderEffects.h"

class TAttachmentNamer;
class TImgView;
class TAppServices;

struct TAttachmentOptions {
  bool Resize = true, Rename = false, Border = false, Exif = true;
  int Width = 640, Height = 480, Quality = 85;
  QString Mask; // trimmed
  int StartNo = 1;
  TBorderOptions BorderOptions;
};

// ".AVI", ".MPEG", ".MPG", ".WMV" or ".MOV" in any case.
bool IsVideoFile(const QString &FileName);
// The mask's first run of "#" replaced by Number padded with zeros to the run's length, at most
// 100 characters of the text after it kept; empty when the mask holds no "#".
QString MaskedName(const QString &Mask, int Number);
// The name the item's attachment carries before it is made safe: the masked name (rename on and
// a "#" in the mask) or the file's name without extension, then the source's own extension
// (resize off or a video; KeepOwnExtension forces it) or ".jpg".
QString AttachmentName(const TAttachmentOptions &O, int Index, const QString &Source, bool KeepOwnExtension = false);

class TAttachmentBuilder {
public:
  TAttachmentBuilder(TAppServices &App, TImgView &Work) : FApp(App), FWork(Work) {}
  // The growth the border adds (-1 until measured; measured once per builder).
  int GrowthX = -1, GrowthY = -1;

  // Loads Source into the work view and makes the attachment's image. False when it did not
  // load. The work view then holds the image with its JPEG parameters.
  bool BuildImage(const QString &Source, const TAttachmentOptions &O);
  // Writes the work view's image as JPEG Target (metadata from Source when Exif is on and
  // Source is JPEG by content) and clears the view. False on failure (Target then absent).
  bool SaveJpeg(const QString &Source, const QString &Target, const TAttachmentOptions &O, bool ShowError);
  // The item's attachment in the work folder (named through Namer): a copy of the source, or the
  // JPEG. Empty when the source is missing or anything failed, with the reason in Why; nothing
  // is left behind then.
  QString Prepare(int Index, const QString &Source, const TAttachmentOptions &O, TAttachmentNamer &Namer,
                  QString *Why = nullptr);

private:
  void MeasureGrowth(const TBorderOptions &Options);
  TAppServices &FApp;
  TImgView &FWork;
};
