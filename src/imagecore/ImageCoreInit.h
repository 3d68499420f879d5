#pragma once
// Start of the image core: called once from main (and the test main) on the user-interface
// thread, before any image is loaded, converted or saved. Sets the process-wide converters and
// switches to their start values, builds the convolution presets and starts the I/O engine
// (format registry, codecs, LZW coders). FinalizeImageCore ends it again.

void InitImageCore();
void FinalizeImageCore();
