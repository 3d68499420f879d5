// A format plug-in for the host's tests. What a read returns is spelled in the image parameter
// RAW_CAMERA: "w=W h=H fmt=F" rows of a known pattern, "jpeg" the whole stream as an embedded
// JPEG, "nobuf" no rows, "short" a buffer too small, "fail" a failed read, "failwrite" a failed
// write. A read sets RAW_CAMERA to "overlap" when another call was inside the plug-in meanwhile.
// Variants: FAKE_FORMATS formats, FAKE_MISSING drops PXX_AddParameter, FAKE_THREADSAFE.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "formats/plugins/ExtIOPluginAbi.h"

// The host finds these functions by name, so they need C linkage and must stay visible when the
// library hides its symbols by default.
#define PXX_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef FAKE_FORMATS
#define FAKE_FORMATS 1
#endif

namespace {

// Calls now inside a read, counted over all contexts of the loaded library.
std::atomic<int> Inside{0};

// One context per PXX_Initialize. PXX_GetInfo hands out pointers into it, so they end with
// PXX_Finalize, and those into Out with the next read that resizes it.
struct TFake {
  int32_t Index = 0;
  TPxxReadCallback Read = nullptr;
  TPxxWriteCallback Write = nullptr;
  TPxxGetSizeCallback GetSize = nullptr;
  TPxxSetPositionCallback SetPosition = nullptr;
  TPxxGetParameterCallback GetParameter = nullptr;
  TPxxSetParameterCallback SetParameter = nullptr;
  void *User = nullptr;
  int32_t Width = 0, Height = 0, Format = 0, Caps = 0, Count = FAKE_FORMATS, Exif = 0;
  int64_t Size = 0;
  std::vector<unsigned char> Out;
  int32_t InW = 0, InH = 0, InF = 0;
  const unsigned char *InRows = nullptr;
  std::string Name, Suffix;
};

// V starts zeroed, so a host without the callback, or one that writes nothing, yields an empty
// command and the defaults apply.
std::string Command(TFake *F) {
  char V[PXX_PARAM_BUFFER] = {};
  if (F->GetParameter)
    F->GetParameter("RAW_CAMERA", V, F->User);
  return V;
}

// Takes the number right after the first match of Key: in "w=7 h=5" the key "h=" gives 5, and atoi
// stops at the first character that is no digit.
int Value(const std::string &C, const char *Key, int Default) {
  const size_t P = C.find(Key);
  return P == std::string::npos ? Default : std::atoi(C.c_str() + P + std::strlen(Key));
}

// fetch_add returns the count before this call, so the second of two callers sees 1 and notes the
// overlap, while the first sees 0. The 5 ms sleep keeps a call inside long enough for another to
// meet it.
struct TInside {
  bool Overlap;
  TInside() : Overlap(Inside.fetch_add(1) > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~TInside() { Inside.fetch_sub(1); }
};

} // namespace

PXX_EXPORT void *PXX_Initialize(int32_t Index) {
  auto *F = new TFake;
  F->Index = Index;
  F->Caps = PXX_CAN_READ | PXX_CAN_WRITE;
#ifdef FAKE_THREADSAFE
  F->Caps |= PXX_CAN_THREADS;
#endif
  F->Name = "Fake format " + std::to_string(Index);
  // Index 0 gives "FKA;FKZ0", index 1 "FKB;FKZ1", so formats never share a suffix.
  F->Suffix = "FK" + std::string(1, char('A' + Index)) + ";FKZ" + std::to_string(Index);
  return F;
}

PXX_EXPORT void PXX_Finalize(void *Ctx) {
  delete static_cast<TFake *>(Ctx);
}

PXX_EXPORT void *PXX_GetInfo(void *Ctx, int32_t Code) {
  auto *F = static_cast<TFake *>(Ctx);
  switch (Code) {
  case PXX_INFO_WIDTH: return &F->Width;
  case PXX_INFO_HEIGHT: return &F->Height;
  case PXX_INFO_PIXELFORMAT: return &F->Format;
  case PXX_INFO_BUFFER: return F->Out.empty() ? nullptr : F->Out.data();
  case PXX_INFO_BUFFERSIZE: return &F->Size;
  case PXX_INFO_CAPABILITIES: return &F->Caps;
  case PXX_INFO_FULLNAME: return const_cast<char *>(F->Name.c_str());
  case PXX_INFO_SUFFIXES: return const_cast<char *>(F->Suffix.c_str());
  case PXX_INFO_TIFFEXIF: return &F->Exif;
  case PXX_INFO_FORMATCOUNT: return &F->Count;
  default: return nullptr;
  }
}

PXX_EXPORT void PXX_SetInfo(void *Ctx, int32_t Code, void *Value) {
  auto *F = static_cast<TFake *>(Ctx);
  switch (Code) {
  case PXX_INFO_WIDTH: F->InW = *static_cast<int32_t *>(Value); break;
  case PXX_INFO_HEIGHT: F->InH = *static_cast<int32_t *>(Value); break;
  case PXX_INFO_PIXELFORMAT: F->InF = *static_cast<int32_t *>(Value); break;
  // The pointer is kept, not the rows: they must stay alive until PXX_ExecuteWrite has run.
  case PXX_INFO_BUFFER: F->InRows = static_cast<const unsigned char *>(Value); break;
  default: break;
  }
}

PXX_EXPORT void PXX_SetCallBacks(void *Ctx, TPxxProgressCallback, TPxxReadCallback Read, TPxxWriteCallback Write,
                                 TPxxSetPositionCallback SetPosition, TPxxGetPositionCallback,
                                 TPxxGetSizeCallback GetSize, TPxxGetParameterCallback GetParameter,
                                 TPxxSetParameterCallback SetParameter, void *User) {
  auto *F = static_cast<TFake *>(Ctx);
  F->Read = Read;
  F->Write = Write;
  F->SetPosition = SetPosition;
  F->GetSize = GetSize;
  F->GetParameter = GetParameter;
  F->SetParameter = SetParameter;
  F->User = User;
}

#ifndef FAKE_MISSING
// Does nothing, as the command is fetched through GetParameter during each call.
PXX_EXPORT void PXX_AddParameter(void *, const char *) {}
#endif

PXX_EXPORT int32_t PXX_ExecuteTry(void *Ctx) {
  auto *F = static_cast<TFake *>(Ctx);
  char Head[4] = {};
  return F->Read(Head, 4, F->User) == 4 && std::memcmp(Head, "FAKE", 4) == 0;
}

PXX_EXPORT int32_t PXX_ExecuteRead(void *Ctx, int32_t ParamsOnly) {
  auto *F = static_cast<TFake *>(Ctx);
  TInside In;
  const std::string C = Command(F);
  // Reported after C was taken, so this read still follows its own command.
  if (In.Overlap && F->SetParameter)
    F->SetParameter("RAW_CAMERA", "overlap", F->User);
  // The width field carries the byte count and the height field the marker that tells the host to
  // decode a JPEG.
  if (C.find("jpeg") != std::string::npos) {
    const int64_t N = F->GetSize(F->User);
    F->Out.resize(size_t(N));
    F->SetPosition(0, F->User);
    F->Read(F->Out.data(), int32_t(N), F->User);
    F->Width = int32_t(N);
    F->Height = PXX_EMBEDDED_JPEG;
    F->Size = N;
    return 1;
  }
  F->Width = Value(C, "w=", 4);
  F->Height = Value(C, "h=", 3);
  F->Format = Value(C, "fmt=", PXX_PF_RGB24);
  // "failwrite" contains "fail", so it has to be ruled out here or reads would fail too.
  if (C.find("fail") != std::string::npos && C.find("failwrite") == std::string::npos)
    return 0;
  // Out stays untouched; in a fresh context it is empty and PXX_GetInfo answers null for the
  // buffer.
  if (ParamsOnly || C.find("nobuf") != std::string::npos)
    return 1;
  // Bits per pixel by format code; a code outside 0 to 8 counts as 8 bits.
  static const int Bits[9] = {0, 1, 8, 8, 16, 24, 32, 32, 48};
  const int B = F->Format >= 0 && F->Format <= 8 ? Bits[F->Format] : 8;
  // Rows are rounded up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2. The 64-bit
  // product keeps huge widths from overflowing.
  const int64_t Row = (int64_t(F->Width) * B + 7) / 8;
  const int64_t Total = Row * F->Height;
  if (Total <= 0 || Total > (int64_t(1) << 26)) {
    F->Out.assign(16, 0); // a small buffer for a claimed huge image
    F->Size = 16;
    return 1;
  }
  F->Out.resize(size_t(Total));
  // The extra 13 per row makes a wrong stride show: with rows of 12 bytes, byte 12 is 84 + 13 =
  // 97.
  for (int64_t I = 0; I < Total; ++I)
    F->Out[size_t(I)] = (unsigned char)((I * 7 + I / Row * 13) & 0xFF);
  // Just the reported size is halved; Out keeps all its rows.
  F->Size = C.find("short") != std::string::npos ? Total / 2 : Total;
  return 1;
}

PXX_EXPORT int32_t PXX_ExecuteWrite(void *Ctx) {
  auto *F = static_cast<TFake *>(Ctx);
  if (Command(F).find("failwrite") != std::string::npos)
    return 0;
  static const int Bits[9] = {0, 1, 8, 8, 16, 24, 32, 32, 48};
  const int64_t Row = (int64_t(F->InW) * Bits[F->InF] + 7) / 8;
  int32_t Head[3] = {F->InW, F->InH, F->InF};
  // The same four bytes PXX_ExecuteTry looks for, so a written file is recognised when read back.
  F->Write("FAKE", 4, F->User);
  F->Write(Head, sizeof Head, F->User);
  F->Write(F->InRows, int32_t(Row * F->InH), F->User);
  return 1;
}
