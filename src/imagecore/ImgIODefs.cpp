/*
 * Holds the process-wide default resolution and LZW coder slots, and turns finished work units
 * into a truncated percentage for the progress handler.
 */
#include "imagecore/ImgIODefs.h"

#include <cmath>

int DefaultDPIX = 300;
int DefaultDPIY = 300;

TGIFLZWDecompressorProc GIFLZWDecompressor = nullptr;
TGIFLZWCompressorProc GIFLZWCompressor = nullptr;
TTIFFLZWDecompressorProc TIFFLZWDecompressor = nullptr;
TTIFFLZWCompressorProc TIFFLZWCompressor = nullptr;

void TIOProgressState::Advance(int Units) {
  Done += Units;
  if (OnProgress)
    OnProgress(Sender, static_cast<int>(std::trunc(Done * PerUnit)));
}
