#pragma once
// Expanding the caption variables "($A)" to "($S)" from a loaded image, its file and its EXIF
// data: the batch text overlay, the slideshow text (also in the stand-alone player, whose
// images live in its database rather than in files) and the contact-sheet captions. No widgets.

#include <functional>
#include <optional>

#include <QString>

#include "controls/ExifTexts.h"
#include "platform/base/DateTime.h"

class TIOParamsVals;
class TImgView;

// The file behind the image. Without Exists the size is 0 and the dates, the comment and the
// EXIF values are empty. The two functions are asked only when the template needs them.
struct TInfoVariableFile {
  bool Exists = false;
  TDateTime FileDate = 0;
  // A JPEG's picture date: its EXIF date taken, else the file date.
  std::function<TDateTime()> JpegPictureDate;
  // The EXIF read from the file itself (which camera tags it holds, the 35 mm text); nothing
  // when it cannot be read.
  std::function<std::optional<exiftexts::TExifFileValues>()> ExifTags;
};

// Template with every variable replaced (any case) in one pass: values go in verbatim, so a
// file name or an EXIF text that looks like a variable stays as it is. Width and Height are
// those of the current image; NameForVariables supplies ($C1) to ($C3). "($SN)" and "($T)" are
// left for the caller. Never raises: a value whose source fails is empty.
QString ExpandInfoVariables(const QString &Template, int Width, int Height, TIOParamsVals &Params,
                            const TInfoVariableFile &File, const QString &NameForVariables);
// The same with FileName's existence, date and EXIF (a missing file gives 0 for the size and
// empty dates, comment and EXIF values).
QString ExpandInfoVariables(const QString &Template, int Width, int Height, TIOParamsVals &Params,
                            const QString &FileName, const QString &NameForVariables);
// The same for the image of a view.
QString ExpandInfoVariables(const QString &Template, TImgView *View, const QString &FileName,
                            const QString &NameForVariables);
