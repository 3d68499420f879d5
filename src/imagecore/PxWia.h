#pragma once
// TPxWia: the camera acquisition object of an I/O component. The camera layer installs its
// transfer routine with SetPxWiaTransfer; until one is installed Acquire answers false with a
// text and changes nothing.

#include <functional>

#include <QString>

class TIOParamsVals;
class TPxBitmap;
class TPxWia;

// Fills Target and Params from the camera; false on failure (Wia.LastErrorText says why).
using TPxWiaTransfer = std::function<bool(TPxWia &Wia, TPxBitmap *Target, TIOParamsVals &Params)>;
void SetPxWiaTransfer(TPxWiaTransfer Transfer);

class TPxWia {
public:
  // Percent done; answers false to stop the transfer.
  std::function<bool(int Percent)> OnProgress;
  QString LastErrorText;

  bool Acquire(TPxBitmap *Target, TIOParamsVals &Params);
};
