// TImgVect: saving and loading the objects as a "PXV" stream.
#include <algorithm>

#include "controls/ImgVect.h"
#include "formats/pxv/PxvStream.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

void TImgVect::SaveObjectsToStream(TStream *Stream) {
  // Compact the table: empty entries go, the others keep their order.
  std::vector<int> NewIndex(FBitmaps.size(), -1);
  std::vector<TVectBitmapSlot> Compact;
  for (size_t I = 0; I < FBitmaps.size(); ++I)
    if (FBitmaps[I].Bitmap) {
      NewIndex[I] = int(Compact.size());
      Compact.push_back(std::move(FBitmaps[I]));
    }
  FBitmaps = std::move(Compact);
  auto Renumber = [&](TVectObject &O) {
    if (O.BitmapIndex >= 0)
      O.BitmapIndex = O.BitmapIndex < int(NewIndex.size()) ? NewIndex[size_t(O.BitmapIndex)] : -1;
  };
  Renumber(FTemplate);
  for (auto &O : FObjects)
    if (O)
      Renumber(*O);

  std::vector<TPxvObjectRef> Refs;
  Refs.reserve(FOrder.size());
  for (int H : FOrder)
    Refs.push_back({H, FObjects[size_t(H)].get()});
  WritePxvStream(Stream, FScale, FBitmaps, FTemplate.BitmapIndex, Refs);
}

bool TImgVect::LoadObjectsFromStream(TStream *Stream) {
  TLogFont RulerFont = FTemplate.Font ? *FTemplate.Font : DefaultVectFont();
  TPxvContent Content;
  // Decoded whole into a temporary model first: a damaged stream leaves the layer as it was.
  if (!ReadPxvStream(Stream, Content, RulerFont))
    return false;

  // Take the template's picture aside, clear everything, then rebuild from the content.
  std::unique_ptr<TPxBitmap> TemplatePicture;
  if (TPxBitmap *B = GetObjectBitmap(-1)) {
    TemplatePicture = std::make_unique<TPxBitmap>();
    TemplatePicture->SetLocation(pxInMemory);
    TemplatePicture->Assign(B);
  }
  const bool Share = ShareBitmaps, AutoUndo = ObjAutoUndo;
  struct TRestore {
    TImgVect *V;
    bool Share, AutoUndo;
    ~TRestore() {
      V->ShareBitmaps = Share;
      V->ObjAutoUndo = AutoUndo;
    }
  } Restore{this, Share, AutoUndo};
  ShareBitmaps = true;
  ObjAutoUndo = false;
  RemoveAllObjects();
  ObjAutoUndo = AutoUndo;
  SetObjectBitmap(-1, nullptr);
  FBitmaps.clear();

  // Stored counts are not kept: each entry gains one reference per object that uses it.
  FBitmaps.resize(Content.Bitmaps.size());
  for (size_t I = 0; I < Content.Bitmaps.size(); ++I)
    FBitmaps[I].Bitmap = std::move(Content.Bitmaps[I]);
  ++FBitmapGeneration;
  FScale = Content.Scale;
  for (const TVectObject &O : Content.Objects) {
    const int H = AddRecord(O, nullptr);
    TVectObject &N = *FObjects[size_t(H)];
    if (O.Kind == okBitmap && O.BitmapIndex >= 0 && O.BitmapIndex < int(FBitmaps.size()) &&
        FBitmaps[size_t(O.BitmapIndex)].Bitmap) {
      N.BitmapIndex = O.BitmapIndex;
      ++FBitmaps[size_t(O.BitmapIndex)].RefCount;
    }
  }
  // Entries no object took are dropped.
  for (TVectBitmapSlot &S : FBitmaps)
    if (S.RefCount == 0)
      S.Bitmap.reset();
  ShareBitmaps = Share;
  if (TemplatePicture)
    SetObjectBitmap(-1, TemplatePicture.get());
  Invalidate();
  return true;
}
