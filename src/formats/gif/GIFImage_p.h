#pragma once
// Internals of TGIFImage's loader.

// Thrown by a frame whose indexes the image cannot take (too large, or past its budget); the
// loader ends there as at an unexpected byte, keeping the frames before.
struct TGIFLoadStop {};
