#pragma once
// Switches an engine's automatic undo off for a scope.

#include "imagecore/ImgProc.h"

class TNoAutoUndo {
public:
  explicit TNoAutoUndo(TImgProc *Proc) : FProc(Proc), FOld(Proc->AutoUndo()) { FProc->SetAutoUndo(false); }
  ~TNoAutoUndo() { FProc->SetAutoUndo(FOld); }
  TNoAutoUndo(const TNoAutoUndo &) = delete;
  TNoAutoUndo &operator=(const TNoAutoUndo &) = delete;

private:
  TImgProc *FProc;
  bool FOld;
};
