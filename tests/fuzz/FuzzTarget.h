#pragma once
// One entry point over every reader: the bytes go through content detection, the parameter
// probe, the full load and the metadata reader. Used by the replay suite and the libFuzzer build.

#include <cstddef>
#include <cstdint>

void TwFuzzOneInput(const uint8_t *Data, size_t Size);

// The option-file reader (".ccf"), for inputs that start with its signature.
void FuzzOptionFile(const uint8_t *Data, size_t Size);
// The contact sheet's options (".cssf"), for inputs that start with the same signature.
void FuzzSheetOptions(const uint8_t *Data, size_t Size);

// The slideshow program reader, for inputs whose trailer carries its marker.
void FuzzSlideshowProgram(const uint8_t *Data, size_t Size);

// The crop board's paper-ratio list (the setting PaperSizeList).
void FuzzPaperList(const uint8_t *Data, size_t Size);

// The download's cleaner of camera item names.
void FuzzCameraName(const uint8_t *Data, size_t Size);
// The zip central directory and the self-extractor's extraction plan.
void FuzzZipDirectory(const uint8_t *Data, size_t Size);
