#pragma once
// TPxImagingAnnot: the image annotations of a TIFF page (tag 32932). For now it keeps the tag's
// bytes as they were read and gives them back unchanged when the page is written.

#include <cstdint>

#include <QByteArray>

class TPxImagingAnnot {
public:
  TPxImagingAnnot() = default;
  TPxImagingAnnot(const TPxImagingAnnot &) = delete;
  TPxImagingAnnot &operator=(const TPxImagingAnnot &) = delete;

  void LoadFromTagData(const void *Data, int64_t Length);
  // The tag's bytes; empty when there are no annotations.
  QByteArray SaveToTagData() const { return FTagData; }
  void Assign(const TPxImagingAnnot *Source);
  void Clear() { FTagData.clear(); }
  bool IsEmpty() const { return FTagData.isEmpty(); }

private:
  QByteArray FTagData;
};
