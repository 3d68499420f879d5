#pragma once
// Start of the image core and its formats: called once from main (and the test main) on the
// user-interface thread, before any image is loaded, converted or saved. Sets the process-wide
// converters and switches to their start values, builds the convolution presets and starts the
// I/O engine (format registry, codecs, content tests, LZW coders). FinalizeImageCore ends it.

void InitImageCore();
void FinalizeImageCore();
