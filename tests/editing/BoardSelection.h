#pragma once
// The selection of a board's picture as "left,top widthxheight", "none" without one.

#include <QString>

#include "controls/ImgView.h"

namespace editingtest {

inline QString SelOf(TImgView &V) {
  if (!V.Selected())
    return QStringLiteral("none");
  const TRect S = V.SelectionRect();
  return QStringLiteral("%1,%2 %3x%4").arg(S.Left).arg(S.Top).arg(S.Right - S.Left + 1).arg(S.Bottom - S.Top + 1);
}

} // namespace editingtest
