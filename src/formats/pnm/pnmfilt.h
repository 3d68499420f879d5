#pragma once
// PNM unit: the header test.

class TStream;

// Within up to 501 header tokens ("#" comments skipped) the first token is "P1" to "P6" and a
// positive width and height follow. Only the stream's first 64 KiB are looked at. The position
// is restored.
bool IsPNMStream(TStream *Stream);
