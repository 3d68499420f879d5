#include <cstdlib>
#include <cstring>
#include <memory>

#include "FuzzTarget.h"
#include "settings/OptionsInfo.h"
#include "batch/OptionFiles.h"
#include "platform/base/ComponentStream.h"
#include "platform/base/Stream.h"
#include "tools/contactsheet/CSOptions.h"

// Option files (".ccf"): whatever reads as options writes again and reads back with the same
// bytes.
void FuzzOptionFile(const uint8_t *Data, size_t Size) {
  if (Size < 4 || std::memcmp(Data, "TPF0", 4) != 0)
    return;
  TMemoryStream S;
  S.WriteBuffer(Data, static_cast<int64_t>(Size));
  S.SetPosition(0);
  QString Error;
  const std::unique_ptr<TOptionsInfo> Info = LoadOptionsFromStream(&S, Error);
  if (!Info)
    return;
  TMemoryStream Out;
  WriteComponent(&Out, Info.get());
  Out.SetPosition(0);
  const std::unique_ptr<TOptionsInfo> Again = LoadOptionsFromStream(&Out, Error);
  if (!Again)
    std::abort();
  TMemoryStream Out2;
  WriteComponent(&Out2, Again.get());
  if (Out2.Size() != Out.Size() ||
      std::memcmp(Out.Memory(), Out2.Memory(), static_cast<size_t>(Out.Size())) != 0)
    std::abort();
}

// Contact-sheet options (".cssf", "TWCSOptions.db"): a stream that reads as options writes again
// and reads back with the same bytes.
void FuzzSheetOptions(const uint8_t *Data, size_t Size) {
  if (Size < 4 || std::memcmp(Data, "TPF0", 4) != 0)
    return;
  TCSOptions::Register();
  std::unique_ptr<TCSOptions> Read;
  try {
    TMemoryStream S;
    S.WriteBuffer(Data, static_cast<int64_t>(Size));
    S.SetPosition(0);
    Read = ReadComponentAs<TCSOptions>(&S);
  } catch (...) {
    return;
  }
  Read->Validate();
  TMemoryStream Out, Out2;
  WriteComponent(&Out, Read.get());
  Out.SetPosition(0);
  const std::unique_ptr<TCSOptions> Again = ReadComponentAs<TCSOptions>(&Out);
  WriteComponent(&Out2, Again.get());
  if (Out2.Size() != Out.Size() ||
      std::memcmp(Out.Memory(), Out2.Memory(), static_cast<size_t>(Out.Size())) != 0)
    std::abort();
}
