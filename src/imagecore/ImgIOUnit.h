#pragma once
// Start and end of the I/O engine, run from the image core's start and end: the LZW coders,
// the format registry, the built-in codecs and the temporary-file folder.

void InitImgIOUnit();
void FinalizeImgIOUnit();
