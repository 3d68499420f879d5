/*
 * Holds one color profile opened through Little CMS, plus a cached transform from it to a
 * destination profile. Loading clears the old state, then opens a private copy of the bytes or
 * builds sRGB, and takes a new serial. Transform compares the destination's serial with the one
 * its cache was built for, so a reloaded destination is noticed without any link between the
 * objects.
 */
#include "PxICC.h"

#include <atomic>
#include <cstring>
#include <limits>

#include <lcms2.h>

namespace {

// Shared by all objects and atomic, so no two loads get the same serial even on different threads.
std::atomic<uint64_t> NextSerial{0};

} // namespace

TPxICC::~TPxICC() {
  Clear();
}

void TPxICC::LoadFromBuffer(const void *Data, int64_t Length) {
  Clear();
  if (!Data || Length <= 0 || Length > std::numeric_limits<int32_t>::max())
    return;
  const auto *P = static_cast<const uint8_t *>(Data);
  FRawData.assign(P, P + Length);
  OpenProfile();
}

void TPxICC::Assign(const TPxICC *Source) {
  if (Source == this)
    return;
  Clear();
  if (!Source)
    return;
  // The built-in profile has no bytes in FRawData to copy, so it is created anew.
  if (Source->FBuiltInSRGB) {
    LoadSRGB();
    return;
  }
  FRawData = Source->FRawData;
  if (!FRawData.empty())
    OpenProfile();
}

void TPxICC::LoadSRGB() {
  Clear();
  FProfile = cmsCreate_sRGBProfile();
  FBuiltInSRGB = FProfile != nullptr;
  FSerial = ++NextSerial;
}

void TPxICC::Clear() {
  CloseProfile();
  FRawData.clear();
  FRawData.shrink_to_fit();
  FApplied = false;
}

void TPxICC::OpenProfile() {
  CloseProfile();
  // Bytes that the library rejects leave FProfile null but stay in FRawData; Transform then
  // returns false.
  FProfile = cmsOpenProfileFromMem(FRawData.data(), static_cast<cmsUInt32Number>(FRawData.size()));
  FSerial = ++NextSerial;
}

void TPxICC::CloseProfile() {
  // The cached transform belongs to the old profile. Dropping it also resets FTried, so the next
  // Transform builds a new one.
  FreeTransform();
  if (FProfile)
    cmsCloseProfile(static_cast<cmsHPROFILE>(FProfile));
  FProfile = nullptr;
  FBuiltInSRGB = false;
  FInputFormat = FOutputFormat = 0;
  FIntent = 0;
  FFlags = 0;
}

void TPxICC::FreeTransform() {
  if (FTransform)
    cmsDeleteTransform(static_cast<cmsHTRANSFORM>(FTransform));
  FTransform = nullptr;
  FTried = false;
}

bool TPxICC::Transform(TPxICC *Destination, uint32_t InputFormat, uint32_t OutputFormat, int Intent,
                       uint32_t Flags, const void *Input, void *Output, int Count) {
  if (!FProfile || !Destination || !Destination->FProfile)
    return false;
  // A failed attempt is remembered too: converters call this once per row.
  if (!FTried || InputFormat != FInputFormat || OutputFormat != FOutputFormat || Intent != FIntent ||
      Flags != FFlags || Destination->FSerial != FDestSerial) {
    FreeTransform();
    FTransform = cmsCreateTransform(static_cast<cmsHPROFILE>(FProfile), InputFormat,
                                    static_cast<cmsHPROFILE>(Destination->FProfile), OutputFormat,
                                    static_cast<cmsUInt32Number>(Intent), Flags);
    FInputFormat = InputFormat;
    FOutputFormat = OutputFormat;
    FIntent = Intent;
    FFlags = Flags;
    FDestSerial = Destination->FSerial;
    FTried = true;
  }
  if (!FTransform)
    return false;
  if (Count > 0 && Input && Output) {
    // Count is in pixels, not bytes. Without pixels or buffers the call still builds the transform
    // and reports whether it exists, leaving FApplied alone.
    cmsDoTransform(static_cast<cmsHTRANSFORM>(FTransform), Input, Output,
                   static_cast<cmsUInt32Number>(Count));
    FApplied = true;
  }
  return true;
}
