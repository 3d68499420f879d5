#pragma once
// TPxICC: one ICC colour profile (the bytes as found in a file, or the built-in sRGB profile),
// opened through Little CMS, with one cached transform towards another holder's profile.
// Threads: one thread at a time per holder. Errors: a profile the library cannot open leaves the
// holder invalid (IsValid false); Transform then reports false and the caller converts by its
// own rules. Nothing here raises.

#include <cstdint>
#include <vector>

class TPxICC {
public:
  TPxICC() = default;
  ~TPxICC();
  TPxICC(const TPxICC &) = delete;
  TPxICC &operator=(const TPxICC &) = delete;

  // Keeps a copy of the bytes and opens them as a profile.
  void LoadFromBuffer(const void *Data, int64_t Length);
  // A copy of Source's bytes, opened; a holder with the built-in sRGB profile copies as sRGB.
  void Assign(const TPxICC *Source);
  // The library's built-in sRGB profile (no bytes).
  void LoadSRGB();
  void Clear();
  bool IsValid() const { return FProfile != nullptr; }
  bool IsBuiltInSRGB() const { return FBuiltInSRGB; }

  // Converts Count pixels from Input (InputFormat, this profile) to Output (OutputFormat,
  // Destination's profile); formats, intent and flags are Little CMS values. The transform is
  // cached and made again only when a format, the intent, the flags or Destination's profile
  // change. False, with nothing written, when no transform can be made.
  bool Transform(TPxICC *Destination, uint32_t InputFormat, uint32_t OutputFormat, int Intent, uint32_t Flags,
                 const void *Input, void *Output, int Count);
  void FreeTransform();
  // Pixels went through a transform since the profile was loaded.
  bool Applied() const { return FApplied; }
  bool HasTransform() const { return FTransform != nullptr; }
  // What the cached transform was made with.
  uint32_t InputFormat() const { return FInputFormat; }
  uint32_t OutputFormat() const { return FOutputFormat; }
  int Intent() const { return FIntent; }
  uint32_t Flags() const { return FFlags; }

  const uint8_t *RawData() const { return FRawData.empty() ? nullptr : FRawData.data(); }
  int RawSize() const { return static_cast<int>(FRawData.size()); }

private:
  void OpenProfile();
  void CloseProfile();

  std::vector<uint8_t> FRawData;
  void *FProfile = nullptr;
  bool FBuiltInSRGB = false;
  uint64_t FSerial = 0; // changes with every profile opened, so transforms towards it are remade
  bool FApplied = false;
  void *FTransform = nullptr;
  bool FTried = false; // FTransform (or its failure) belongs to the remembered values below
  uint64_t FDestSerial = 0;
  uint32_t FInputFormat = 0;
  uint32_t FOutputFormat = 0;
  int FIntent = 0;
  uint32_t FFlags = 0;
};
