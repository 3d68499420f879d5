#pragma once
// Data processing of stored data: registries of named compression and encryption algorithms and
// the managers a database uses to select and drive them. The engine registers "ZLIB" (zlib
// deflate) and the ciphers "Blowfish", "Twofish" and "Gost" (Ciphers.h). Registries are made by
// InitMiniDB and freed by DoneMiniDB; managers and algorithm objects are used from one thread at
// a time.

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

class TStream;
class TDataProcessAlgo;
class TCompressAlgo;
class TEncryptAlgo;

// Progress of an algorithm in percent.
using TDataProgressEvent = std::function<void(int Percent)>;

// An algorithm class: identity for the registries plus a factory.
struct TCompressAlgoClass {
  std::unique_ptr<TCompressAlgo> (*Create)();
};
struct TEncryptAlgoClass {
  std::unique_ptr<TEncryptAlgo> (*Create)();
};

template <class T> const TCompressAlgoClass *CompressAlgoClassOf() {
  static const TCompressAlgoClass C{[]() -> std::unique_ptr<TCompressAlgo> { return std::make_unique<T>(); }};
  return &C;
}
template <class T> const TEncryptAlgoClass *EncryptAlgoClassOf() {
  static const TEncryptAlgoClass C{[]() -> std::unique_ptr<TEncryptAlgo> { return std::make_unique<T>(); }};
  return &C;
}

class TDataProcessAlgo {
public:
  virtual ~TDataProcessAlgo() = default;
  TDataProgressEvent OnEncodeProgress;
  TDataProgressEvent OnDecodeProgress;

protected:
  void EncodeProgress(int Percent) {
    if (OnEncodeProgress)
      OnEncodeProgress(Percent);
  }
  void DecodeProgress(int Percent) {
    if (OnDecodeProgress)
      OnDecodeProgress(Percent);
  }
};

// Size bytes from Source's position (Size < 0: the whole of Source from 0) to Dest's position.
class TCompressAlgo : public TDataProcessAlgo {
public:
  int Level = 1;
  virtual void Compress(TStream *Source, TStream *Dest, int64_t Size) = 0;
  // Raises EDatabaseError when the data is not what Compress made.
  virtual void Decompress(TStream *Source, TStream *Dest, int64_t Size) = 0;
};

class TEncryptAlgo : public TDataProcessAlgo {
public:
  virtual void SetMode(int) {}
  virtual void SetPassword(const QString &) {}
  // Length bytes from Source to Dest (which may be the same buffer); any length.
  virtual void EncodeBuffer(const void *Source, void *Dest, int64_t Length) = 0;
  virtual void DecodeBuffer(const void *Source, void *Dest, int64_t Length) = 0;
  // Runs after every buffer operation.
  virtual void DoneProcess() {}
  // In chunks of at most 4096 bytes, reporting progress before, after each chunk, and 0 at the end.
  void EncodeStream(TStream *Source, TStream *Dest, int64_t Size);
  void DecodeStream(TStream *Source, TStream *Dest, int64_t Size);

private:
  void ProcessStream(TStream *Source, TStream *Dest, int64_t Size, bool Encode);
};

// zlib deflate at Level; the stored form is a zlib stream.
class TZlibCompressAlgo : public TCompressAlgo {
public:
  void Compress(TStream *Source, TStream *Dest, int64_t Size) override;
  void Decompress(TStream *Source, TStream *Dest, int64_t Size) override;
};

class TDataProcessMgr {
public:
  virtual ~TDataProcessMgr() = default;
  // Raises the manager's "not found" message for an unregistered name (case ignored).
  virtual void SetAlgoName(const QString &Name) = 0;
  bool Selected() const { return CurrentAlgo() != nullptr; }
  // Pass the work to the current algorithm; "General error" when none is selected.
  virtual void Encode(TStream *Source, TStream *Dest, int64_t Size) = 0;
  virtual void Decode(TStream *Source, TStream *Dest, int64_t Size) = 0;

  TDataProgressEvent OnEncodeProgress;
  TDataProgressEvent OnDecodeProgress;

protected:
  virtual TDataProcessAlgo *CurrentAlgo() const = 0;
  void BindProgress(TDataProcessAlgo *Algo);
};

class TCompressMgr : public TDataProcessMgr {
public:
  void SetAlgoName(const QString &Name) override;
  void SetLevel(int Level);
  void Encode(TStream *Source, TStream *Dest, int64_t Size) override;
  void Decode(TStream *Source, TStream *Dest, int64_t Size) override;
  TCompressAlgo *Algo() const { return FAlgo.get(); }

protected:
  TDataProcessAlgo *CurrentAlgo() const override { return FAlgo.get(); }

private:
  std::unique_ptr<TCompressAlgo> FAlgo;
  const TCompressAlgoClass *FClass = nullptr;
  int FLevel = 1;
};

class TEncryptMgr : public TDataProcessMgr {
public:
  void SetAlgoName(const QString &Name) override;
  void SetMode(int Mode);
  void SetPassword(const QString &Password);
  void Encode(TStream *Source, TStream *Dest, int64_t Size) override;
  void Decode(TStream *Source, TStream *Dest, int64_t Size) override;
  void EncodeBuffer(const void *Source, void *Dest, int64_t Length);
  void DecodeBuffer(const void *Source, void *Dest, int64_t Length);
  TEncryptAlgo *Algo() const { return FAlgo.get(); }

protected:
  TDataProcessAlgo *CurrentAlgo() const override { return FAlgo.get(); }

private:
  TEncryptAlgo *Checked() const;
  std::unique_ptr<TEncryptAlgo> FAlgo;
  const TEncryptAlgoClass *FClass = nullptr;
};

// A class already registered gets the new name; otherwise the pair is added.
void RegisterCompressAlgo(const TCompressAlgoClass *Class, const QString &Name);
void RegisterEncryptAlgo(const TEncryptAlgoClass *Class, const QString &Name);
// Case-insensitive lookups; null when absent.
const TCompressAlgoClass *FindCompressAlgo(const QString &Name);
const TEncryptAlgoClass *FindEncryptAlgo(const QString &Name);
// Registry lifetime (InitMiniDB / DoneMiniDB); Init registers "ZLIB" and the three ciphers.
void InitAlgoRegistries();
void DoneAlgoRegistries();

// Encipher or decipher a buffer in place with a temporary manager.
void EncipherBuffer(void *Buffer, int64_t Length, const QString &AlgoName, const QString &Password, int Mode);
void DecipherBuffer(void *Buffer, int64_t Length, const QString &AlgoName, const QString &Password, int Mode);
