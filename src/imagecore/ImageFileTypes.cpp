/*
 * Holds the extension table in one constant vector, built on the first call, and searches it in
 * order, so a found entry's pointer stays good until static destruction.
 */
#include "imagecore/ImageFileTypes.h"

const std::vector<TImageFileType> &ImageFileTypes() {
  // An empty MIME type goes with icon -1 in every row; icon 0 (bmp) is valid, so test for -1, not
  // zero.
  static const std::vector<TImageFileType> Types = {
      {"jpg", "image/jpeg", 4},
      {"jpe", "image/jpeg", 4},
      {"jpeg", "image/jpeg", 4},
      {"bmp", "image/bmp", 0},
      {"gif", "image/gif", 3},
      {"tif", "image/tiff", 10},
      {"tiff", "image/tiff", 10},
      {"cur", "", -1},
      {"ico", "", -1},
      {"png", "image/png", 7},
      {"pcx", "image/vnd.zbrush.pcx", 6},
      {"jp2", "", -1},
      {"j2k", "", -1},
      {"tga", "image/x-tga", 9},
      {"ppm", "", -1},
      {"wmf", "image/wmf", 11},
      {"psd", "image/vnd.adobe.photoshop", 8},
      {"crw", "image/x-canon-crw", 2},
      {"nef", "image/x-nikon-nef", 5},
      {"cr2", "image/x-canon-cr2", 1},
      {"orf", "image/x-olympus-orf", 12},
      {"raf", "image/x-fuji-raf", 13},
      {"dng", "image/x-adobe-dng", 14},
      {"mrw", "image/x-minolta-mrw", 15},
      {"pef", "image/x-pentax-pef", 16},
      {"srf", "image/x-sony-srf", 17},
      {"arw", "image/x-sony-arw", 18},
      {"rw2", "image/x-panasonic-rw2", 19},
      {"x3f", "", -1},
      {"jfif", "", -1},
      {"pgm", "", -1},
      {"pbm", "", -1},
      {"wbmp", "", -1},
      {"dcx", "", -1},
  };
  return Types;
}

const TImageFileType *FindImageFileType(const QString &Ext) {
  // Drops one leading dot only: ".JPG" becomes "JPG" and matches "jpg", but "..jpg" leaves ".jpg"
  // and finds nothing, as does an empty string.
  const QString E = Ext.startsWith(QLatin1Char('.')) ? Ext.mid(1) : Ext;
  for (const TImageFileType &T : ImageFileTypes())
    if (E.compare(QLatin1String(T.Ext), Qt::CaseInsensitive) == 0)
      return &T;
  return nullptr;
}
