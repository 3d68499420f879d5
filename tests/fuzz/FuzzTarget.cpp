#include "FuzzTarget.h"

#include "formats/exif/ImgData.h"
#include "formats/psd/GraphicX.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgIO.h"
#include "platform/base/Stream.h"

void TwFuzzOneInput(const uint8_t *Data, size_t Size) {
  TMemoryStream S;
  S.WriteBuffer(Data, static_cast<int64_t>(Size));
  try {
    TImgIO IO;
    S.SetPosition(0);
    IO.ParamsFromStream(&S);
    S.SetPosition(0);
    IO.LoadFromStream(&S);
  } catch (...) {
    // The dispatch swallows reader errors; anything else is still a clean failure here.
  }
  // WBMP has no content test, PSD no engine type: both are fed directly.
  try {
    TImgIO IO;
    S.SetPosition(0);
    IO.LoadFromStreamFormat(&S, ioWBMP);
  } catch (...) {
  }
  try {
    TPSDGraphic Psd;
    S.SetPosition(0);
    Psd.LoadFromStream(&S);
  } catch (...) {
  }
  try {
    TimgData Meta;
    S.SetPosition(0);
    if (!Meta.ReadJpegSections(&S)) {
      S.SetPosition(0);
      Meta.ReadTiff(&S);
    }
  } catch (...) {
  }
}
