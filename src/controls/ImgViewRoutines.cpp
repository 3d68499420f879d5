#include "ImgViewRoutines.h"

#include "controls/ImgView.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"

void DrawBorderEffects(TImgView *View, const TBorderOptions &Options) {
  if (View && !View->IsEmpty() && View->Proc())
    DrawBorderEffects(View->Proc(), Options);
}

int GetImagePageCount(TImgView *View) {
  if (!View || !View->IO() || !View->IO()->IOParams())
    return 1;
  return GetImagePageCount(*View->IO()->IOParams());
}
