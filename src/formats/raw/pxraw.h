#pragma once
// Camera RAW unit: the built-in content test (RAW images come from the format plug-ins).

class TStream;

bool IsCameraRawStream(TStream *Stream);
