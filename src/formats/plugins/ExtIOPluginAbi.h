/* The format plug-in interface shared by the host (ExtIOPlugin.cpp) and the plug-ins in helpers/.
 * Plain C: nine exported functions, the host's callbacks and the info codes. Every operation is
 * one PXX_Initialize .. PXX_Finalize bracket on a context the plug-in owns. No exception crosses
 * this interface: a plug-in catches everything inside its exports.
 *
 * Rows, both directions: top row first, each ceil(width * bits per pixel / 8) bytes, no padding;
 * 24-bit rows are red, green, blue. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Info codes of PXX_GetInfo (a pointer to the value) and PXX_SetInfo. */
enum {
  PXX_INFO_WIDTH = 0,          /* int32: width; for an embedded JPEG its length in bytes */
  PXX_INFO_HEIGHT = 1,         /* int32: height; PXX_EMBEDDED_JPEG marks an embedded JPEG */
  PXX_INFO_PIXELFORMAT = 2,    /* int32: PXX_PF_* */
  PXX_INFO_BUFFER = 4,         /* the rows (or the JPEG bytes) */
  PXX_INFO_BUFFERSIZE = 5,     /* int64: bytes behind PXX_INFO_BUFFER (get only) */
  PXX_INFO_CAPABILITIES = 257, /* int32: PXX_CAN_* */
  PXX_INFO_FULLNAME = 258,     /* text */
  PXX_INFO_SUFFIXES = 259,     /* text: upper case, ";"-separated */
  PXX_INFO_TIFFEXIF = 260,     /* int32: non-zero when the host can read the file's EXIF */
  PXX_INFO_FORMATCOUNT = 261   /* int32: formats in the library */
};

enum { PXX_EMBEDDED_JPEG = -18298 };

enum { PXX_CAN_READ = 1, PXX_CAN_WRITE = 16, PXX_CAN_THREADS = 256 };

/* Pixel formats, numbered as the host's pixel formats. */
enum {
  PXX_PF_NONE = 0,
  PXX_PF_1BIT = 1,
  PXX_PF_PALETTE8 = 2,
  PXX_PF_GRAY8 = 3,
  PXX_PF_GRAY16 = 4,
  PXX_PF_RGB24 = 5,
  PXX_PF_GRAYFLOAT = 6,
  PXX_PF_CMYK32 = 7,
  PXX_PF_RGB48 = 8
};

/* The get-parameter destination holds this many bytes, the closing zero included; longer values
 * are cut. */
enum { PXX_PARAM_BUFFER = 1024 };

typedef void (*TPxxProgressCallback)(int32_t Percent, void *User);
typedef int32_t (*TPxxReadCallback)(void *Buffer, int32_t Count, void *User);
typedef int32_t (*TPxxWriteCallback)(const void *Buffer, int32_t Count, void *User);
typedef void (*TPxxSetPositionCallback)(int64_t Position, void *User);
typedef int64_t (*TPxxGetPositionCallback)(void *User);
typedef int64_t (*TPxxGetSizeCallback)(void *User);
typedef void (*TPxxGetParameterCallback)(const char *Name, char *Dest, void *User);
typedef void (*TPxxSetParameterCallback)(const char *Name, const char *Value, void *User);

typedef void *(*TPxxInitialize)(int32_t FormatIndex);
typedef void (*TPxxFinalize)(void *Ctx);
typedef void *(*TPxxGetInfo)(void *Ctx, int32_t Code);
typedef void (*TPxxSetInfo)(void *Ctx, int32_t Code, void *Value);
typedef void (*TPxxSetCallBacks)(void *Ctx, TPxxProgressCallback Progress, TPxxReadCallback Read,
                                 TPxxWriteCallback Write, TPxxSetPositionCallback SetPosition,
                                 TPxxGetPositionCallback GetPosition, TPxxGetSizeCallback GetSize,
                                 TPxxGetParameterCallback GetParameter, TPxxSetParameterCallback SetParameter,
                                 void *User);
typedef void (*TPxxAddParameter)(void *Ctx, const char *Name);
typedef int32_t (*TPxxExecuteTry)(void *Ctx);
/* ParamsOnly is 0 or -1. Returns non-zero on success. */
typedef int32_t (*TPxxExecuteRead)(void *Ctx, int32_t ParamsOnly);
/* Returns non-zero on success. */
typedef int32_t (*TPxxExecuteWrite)(void *Ctx);

#ifdef __cplusplus
}
#endif
