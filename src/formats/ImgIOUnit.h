#pragma once
// Start and end of the I/O engine, run from the image core's start and end: every built-in
// format's codec and content test, the LZW coders, the format registry and the temporary-file
// folder. The one place that names each format; user-interface thread.

void InitImgIOUnit();
void FinalizeImgIOUnit();
