/*
 * Keeps one codec record per built-in file type, indexed by the type number itself. Types outside
 * 1..ioRAW are ignored when set and answered with an empty record.
 */
#include "imagecore/ImgIOCodecs.h"

#include "imagecore/ImgIODefs.h"

namespace {

TIOBuiltinCodec Codecs[ioRAW + 1];
const TIOBuiltinCodec NoCodec;

} // namespace

void SetBuiltinCodec(int FileType, const TIOBuiltinCodec &Codec) {
  if (FileType >= 1 && FileType <= ioRAW)
    Codecs[FileType] = Codec;
}

const TIOBuiltinCodec &BuiltinCodec(int FileType) {
  return FileType >= 1 && FileType <= ioRAW ? Codecs[FileType] : NoCodec;
}

void ClearBuiltinCodecs() {
  for (TIOBuiltinCodec &C : Codecs)
    C = TIOBuiltinCodec();
}
