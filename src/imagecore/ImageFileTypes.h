#pragma once
// The image files the program lists and opens by extension: one table for the browser's filter,
// the file associations and the checks against the format registry. Each extension is read by
// the registry's reader of that suffix, or by the Photoshop or camera-RAW loaders. Read-only.

#include <vector>

#include <QString>

struct TImageFileType {
  const char *Ext;  // lower case, without the dot
  const char *Mime; // the desktop's MIME type of an associable type, else empty
  int Icon;         // the program's icon number of an associable type, else -1
};

// In the browser's order.
const std::vector<TImageFileType> &ImageFileTypes();
// The entry of an extension (any case, with or without the dot); none for others.
const TImageFileType *FindImageFileType(const QString &Ext);
