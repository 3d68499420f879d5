/*
 * Compresses and enciphers streams and buffers through algorithms looked up by name. The
 * registries map names to classes; a manager finds a class, creates its algorithm object and
 * forwards calls and progress reports to it. A manager raises an error when used before
 * SetAlgoName, and a cipher's mode and password are set after the name. The stream functions take
 * a byte count, or a negative one for the whole source.
 */
#include "DataProcess.h"

#include <cmath>
#include <mutex>
#include <vector>

#include <zlib.h>

#include "Ciphers.h"
#include "MiniDBConsts_p.h"
#include "platform/base/Stream.h"
#include "platform/base/data/DBError.h"

using namespace minidb;

namespace {

// A blob inflates to at most this many bytes; more means the stored data is damaged.
constexpr int64_t MaxDecompressedSize = int64_t(1) << 31;

template <class C> struct TRegistry { std::vector<std::pair<QString, const C *>> Items; };

// Guards both registries, including their creation and deletion.
std::mutex RegistryMutex;
TRegistry<TCompressAlgoClass> *CompressRegistry = nullptr;
TRegistry<TEncryptAlgoClass> *EncryptRegistry = nullptr;

template <class C> void Register(TRegistry<C> *&Reg, const C *Class, const QString &Name) {
  std::lock_guard<std::mutex> G(RegistryMutex);
  if (!Reg)
    Reg = new TRegistry<C>;
  // Registering a class again renames its entry instead of adding a second one. Two classes may
  // still share a name, in which case Find returns the one registered first.
  for (auto &E : Reg->Items)
    if (E.second == Class) {
      E.first = Name;
      return;
    }
  Reg->Items.emplace_back(Name, Class);
}

template <class C> const C *Find(TRegistry<C> *Reg, const QString &Name) {
  std::lock_guard<std::mutex> G(RegistryMutex);
  if (!Reg)
    return nullptr;
  for (const auto &E : Reg->Items)
    if (E.first.compare(Name, Qt::CaseInsensitive) == 0)
      return E.second;
  return nullptr;
}

int64_t SourceSize(TStream *Source, int64_t Size) {
  // A negative size means the whole stream from its start; any other size counts from the current
  // position, which is left alone.
  if (Size < 0) {
    Source->SetPosition(0);
    return Source->Size();
  }
  return Size;
}

} // namespace

// --- encryption streams

void TEncryptAlgo::ProcessStream(TStream *Source, TStream *Dest, int64_t Size, bool Encode) {
  // Works in chunks of 4096 bytes, each coded on its own: 10000 bytes go as 4096, 4096 and 1808,
  // reporting 41, 82 and 100 percent. The chunk size is thus part of the stored format, and
  // changing it would make existing data undecodable past the first chunk.
  const int64_t Total = SourceSize(Source, Size);
  auto Report = [&](int64_t Done) {
    const int P = Total == 0 ? 0 : static_cast<int>(std::lround(double(Done) / double(Total) * 100));
    Encode ? EncodeProgress(P) : DecodeProgress(P);
  };
  std::vector<uint8_t> Buf(4096);
  int64_t Done = 0;
  Report(0);
  while (Done < Total) {
    const int64_t N = std::min<int64_t>(4096, Total - Done);
    Source->ReadBuffer(Buf.data(), N);
    if (Encode)
      EncodeBuffer(Buf.data(), Buf.data(), N);
    else
      DecodeBuffer(Buf.data(), Buf.data(), N);
    // Returns the cipher to its starting state, which is what makes each chunk independent.
    DoneProcess();
    Dest->WriteBuffer(Buf.data(), N);
    Done += N;
    Report(Done);
  }
  // A closing report of 0 resets the progress display.
  Encode ? EncodeProgress(0) : DecodeProgress(0);
}

void TEncryptAlgo::EncodeStream(TStream *Source, TStream *Dest, int64_t Size) {
  ProcessStream(Source, Dest, Size, true);
}

void TEncryptAlgo::DecodeStream(TStream *Source, TStream *Dest, int64_t Size) {
  ProcessStream(Source, Dest, Size, false);
}

// --- zlib

void TZlibCompressAlgo::Compress(TStream *Source, TStream *Dest, int64_t Size) {
  const int64_t Total = SourceSize(Source, Size);
  z_stream Z{};
  const int L = Level < 0 || Level > 9 ? Z_DEFAULT_COMPRESSION : Level;
  if (deflateInit(&Z, L) != Z_OK)
    DatabaseError(SGeneralError);
  std::vector<uint8_t> In(65536), Out(65536);
  int64_t Done = 0;
  int Flush = Z_NO_FLUSH;
  try {
    do {
      // New input is read only when zlib has used up the last chunk, since one chunk may need
      // several rounds of output. Once Flush is Z_FINISH it must stay so until the stream ends.
      if (Z.avail_in == 0 && Flush == Z_NO_FLUSH) {
        const int64_t N = std::min<int64_t>(static_cast<int64_t>(In.size()), Total - Done);
        Source->ReadBuffer(In.data(), N);
        Done += N;
        Z.next_in = In.data();
        Z.avail_in = static_cast<uInt>(N);
        // 100000 bytes are read as 65536 and then 34464, the second with Z_FINISH. An empty source
        // gets Z_FINISH at once and still yields a valid, empty zlib stream.
        if (Done >= Total)
          Flush = Z_FINISH;
        EncodeProgress(Total == 0 ? 0 : static_cast<int>(std::lround(double(Done) / double(Total) * 100)));
      }
      Z.next_out = Out.data();
      Z.avail_out = static_cast<uInt>(Out.size());
      const int R = deflate(&Z, Flush);
      if (R == Z_STREAM_ERROR)
        DatabaseError(SGeneralError);
      Dest->WriteBuffer(Out.data(), static_cast<int64_t>(Out.size() - Z.avail_out));
      if (R == Z_STREAM_END)
        break;
    } while (true);
  } catch (...) {
    // Frees zlib's internal state, which the exception would otherwise leak.
    deflateEnd(&Z);
    throw;
  }
  deflateEnd(&Z);
  EncodeProgress(0);
}

void TZlibCompressAlgo::Decompress(TStream *Source, TStream *Dest, int64_t Size) {
  const int64_t Total = SourceSize(Source, Size);
  z_stream Z{};
  if (inflateInit(&Z) != Z_OK)
    DatabaseError(SGeneralError);
  std::vector<uint8_t> In(65536), Out(65536);
  int64_t Done = 0;
  bool Ended = false;
  try {
    while (!Ended) {
      if (Z.avail_in == 0) {
        // An empty source ends here too, so it raises an error below rather than giving empty
        // output.
        if (Done >= Total)
          break; // data ends before the stream does
        const int64_t N = std::min<int64_t>(static_cast<int64_t>(In.size()), Total - Done);
        Source->ReadBuffer(In.data(), N);
        Done += N;
        Z.next_in = In.data();
        Z.avail_in = static_cast<uInt>(N);
        DecodeProgress(Total == 0 ? 0 : static_cast<int>(std::lround(double(Done) / double(Total) * 100)));
      }
      Z.next_out = Out.data();
      Z.avail_out = static_cast<uInt>(Out.size());
      const int R = inflate(&Z, Z_NO_FLUSH);
      // Z_BUF_ERROR only says that no progress was possible. With the input used up the loop goes
      // on to read more; with input left and a fresh output buffer it is stuck and gives up.
      if (R != Z_OK && R != Z_STREAM_END && R != Z_BUF_ERROR)
        break;
      Dest->WriteBuffer(Out.data(), static_cast<int64_t>(Out.size() - Z.avail_out));
      if (R == Z_STREAM_END)
        Ended = true;
      else if (R == Z_BUF_ERROR && Z.avail_in != 0)
        break;
      // Deflated data can expand about a thousandfold, so the size is watched while it grows and
      // not just at the end.
      if (Dest->Size() > MaxDecompressedSize)
        break;
    }
  } catch (...) {
    inflateEnd(&Z);
    throw;
  }
  inflateEnd(&Z);
  DecodeProgress(0);
  // Truncated or corrupt data leaves the loop with Ended false and raises here. Dest may already
  // hold part of the output by then, so the caller has to discard it.
  if (!Ended)
    DatabaseError(SGeneralError);
}

// --- managers

void TDataProcessMgr::BindProgress(TDataProcessAlgo *Algo) {
  // The manager's handlers are looked up at each report, so they may be assigned after the
  // algorithm is created. The lambdas hold the manager's address, so it must stay in place while
  // the algorithm is in use.
  Algo->OnEncodeProgress = [this](int P) {
    if (OnEncodeProgress)
      OnEncodeProgress(P);
  };
  Algo->OnDecodeProgress = [this](int P) {
    if (OnDecodeProgress)
      OnDecodeProgress(P);
  };
}

void TCompressMgr::SetAlgoName(const QString &Name) {
  const TCompressAlgoClass *C = FindCompressAlgo(Name);
  if (!C)
    DatabaseErrorFmt(SCompressNotFound, {Name});
  // Naming the current class again keeps the existing object. The stored level is passed to a new
  // one, so SetLevel works before or after SetAlgoName.
  if (C != FClass) {
    FAlgo = C->Create();
    FClass = C;
    FAlgo->Level = FLevel;
    BindProgress(FAlgo.get());
  }
}

void TCompressMgr::SetLevel(int Level) {
  FLevel = Level;
  if (FAlgo)
    FAlgo->Level = Level;
}

void TCompressMgr::Encode(TStream *Source, TStream *Dest, int64_t Size) {
  if (!FAlgo)
    DatabaseError(SGeneralError);
  FAlgo->Compress(Source, Dest, Size);
}

void TCompressMgr::Decode(TStream *Source, TStream *Dest, int64_t Size) {
  if (!FAlgo)
    DatabaseError(SGeneralError);
  FAlgo->Decompress(Source, Dest, Size);
}

void TEncryptMgr::SetAlgoName(const QString &Name) {
  const TEncryptAlgoClass *C = FindEncryptAlgo(Name);
  if (!C)
    DatabaseErrorFmt(SEncryptNotFound, {Name});
  // Naming the same cipher again keeps its password. A different cipher starts as a new object
  // without one, so SetMode and SetPassword have to be called again.
  if (C != FClass) {
    FAlgo = C->Create();
    FClass = C;
    BindProgress(FAlgo.get());
  }
}

TEncryptAlgo *TEncryptMgr::Checked() const {
  if (!FAlgo)
    DatabaseError(SGeneralError);
  return FAlgo.get();
}

void TEncryptMgr::SetMode(int Mode) {
  Checked()->SetMode(Mode);
}

void TEncryptMgr::SetPassword(const QString &Password) {
  Checked()->SetPassword(Password);
}

void TEncryptMgr::Encode(TStream *Source, TStream *Dest, int64_t Size) {
  Checked()->EncodeStream(Source, Dest, Size);
}

void TEncryptMgr::Decode(TStream *Source, TStream *Dest, int64_t Size) {
  Checked()->DecodeStream(Source, Dest, Size);
}

void TEncryptMgr::EncodeBuffer(const void *Source, void *Dest, int64_t Length) {
  TEncryptAlgo *A = Checked();
  // The whole buffer is one chain, whereas the stream functions restart every 4096 bytes. With the
  // engine's ciphers a 5000-byte buffer encoded here therefore has to be decoded with
  // DecodeBuffer, not Decode.
  A->EncodeBuffer(Source, Dest, Length);
  A->DoneProcess();
}

void TEncryptMgr::DecodeBuffer(const void *Source, void *Dest, int64_t Length) {
  TEncryptAlgo *A = Checked();
  A->DecodeBuffer(Source, Dest, Length);
  A->DoneProcess();
}

// --- registries

void RegisterCompressAlgo(const TCompressAlgoClass *Class, const QString &Name) {
  Register(CompressRegistry, Class, Name);
}

void RegisterEncryptAlgo(const TEncryptAlgoClass *Class, const QString &Name) {
  Register(EncryptRegistry, Class, Name);
}

const TCompressAlgoClass *FindCompressAlgo(const QString &Name) {
  return Find(CompressRegistry, Name);
}

const TEncryptAlgoClass *FindEncryptAlgo(const QString &Name) {
  return Find(EncryptRegistry, Name);
}

// Has to run before a manager is given a name, or the lookup fails with the not-found error.
void InitAlgoRegistries() {
  RegisterCompressAlgo(CompressAlgoClassOf<TZlibCompressAlgo>(), QStringLiteral("ZLIB"));
  RegisterEngineCiphers();
}

void DoneAlgoRegistries() {
  std::lock_guard<std::mutex> G(RegistryMutex);
  delete CompressRegistry;
  // Nulled so that later lookups find nothing and a later registration starts a new list.
  CompressRegistry = nullptr;
  delete EncryptRegistry;
  EncryptRegistry = nullptr;
}

void EncipherBuffer(void *Buffer, int64_t Length, const QString &AlgoName, const QString &Password,
                    int Mode) {
  // The name comes first because mode and password go to the algorithm object it creates. The
  // result replaces the input at the same length.
  TEncryptMgr M;
  M.SetAlgoName(AlgoName);
  M.SetMode(Mode);
  M.SetPassword(Password);
  M.EncodeBuffer(Buffer, Buffer, Length);
}

void DecipherBuffer(void *Buffer, int64_t Length, const QString &AlgoName, const QString &Password,
                    int Mode) {
  TEncryptMgr M;
  M.SetAlgoName(AlgoName);
  M.SetMode(Mode);
  M.SetPassword(Password);
  M.DecodeBuffer(Buffer, Buffer, Length);
}
