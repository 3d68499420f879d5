#pragma once
// GIF unit of the I/O engine: one frame of a GIF into a TPxBitmap, alone or as the animation
// shows it (the frames before laid under it by their disposals), a bitmap as a one-frame GIF,
// a bitmap inserted as a frame of an existing GIF, the frame count, and the header rewrite with
// a logical screen size and the looping extension. The LZW data goes through the procedures of
// the parameters (GIF_LZWDECODER, GIF_LZWENCODER), else GIFLZWDecompressor / GIFLZWCompressor.
//
// Failure: the progress record's abort flag (not a GIF, damaged LZW data, no coder, a short
// write, a frame or composition canvas too large). Files are replaced only through a temporary
// file renamed over them on success, so a failed write leaves the old file whole. Stream
// exceptions pass through.
// One thread per call; the abort flag may be raised from another thread.

#include <cstdint>
#include <memory>

#include <QString>

class TIOParamsVals;
class TPxBitmap;
class TPxMask;
class TStream;
struct TIOProgressState;

// Reads frame GIF_IMAGEINDEX (counted from 0) from the stream's position: px1Bit for a black,
// white table, px8Palette with NativePixelFormat, else pxRGB24. FrameCount receives the number
// of image descriptors (also GIF_IMAGECOUNT). Unless NoMask, Mask (created when null) receives
// the transparency (255 opaque, 0 transparent) and is reset when nothing is transparent.
// ParamsOnly reads the parameters alone. An index past the last frame decodes nothing.
void ReadGIFStream(TStream *Stream, TPxBitmap *Bitmap, int &FrameCount, bool NoMask,
                   std::unique_ptr<TPxMask> &Mask, bool ParamsOnly, TIOProgressState &Progress,
                   TIOParamsVals &Params);

// Frame GIF_IMAGEINDEX as the animation shows it (what the loaders read): frames 0 to that one
// (the last one for an index past the end or below 0) are read in one walk and laid by their
// disposal methods onto a canvas of the logical screen, widened to a larger frame, or cut to the
// union of those frames when the file's bytes could never cover it (GIF_WINWIDTH and
// GIF_WINHEIGHT still give the screen); areas no frame covers are the background colour,
// transparent. The canvas comes back in the wanted frame's pixel format when that holds all its
// colours, else as pxRGB24, its transparency in Mask as ReadGIFStream gives it (none with
// NoMask). A file of one frame reads as ReadGIFStream reads it. A canvas above MaxImagePixels,
// or frames holding more than twice what the bytes can encode, raise the abort flag. Params end
// with the wanted frame's values. Returns the number of frames.
int ReadGIFComposed(TStream *Stream, TPxBitmap *Bitmap, bool NoMask, std::unique_ptr<TPxMask> &Mask,
                    TIOProgressState &Progress, TIOParamsVals &Params);

// Writes Bitmap as a complete one-frame GIF at the stream's position (an alpha channel becomes
// the transparent last entry of the table). The bitmap is not changed.
void WriteGIFStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress);
// The same into a new file that replaces FileName on success.
void WriteGIFFile(const QString &FileName, TPxBitmap *Bitmap, TIOParamsVals &Params,
                  TIOProgressState &Progress);

// Inserts Bitmap as frame GIF_IMAGEINDEX of the GIF starting at the stream's position (0 puts
// it first, the frame count appends it) and rewrites the stream from there. Returns the frames of
// the new GIF; 0 when the stream holds no GIF. An index outside 0..count, a truncated image or a
// failed encode raises the abort flag, leaves the stream unchanged and returns the old count.
int InsertGIFFrameInStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params,
                           TIOProgressState &Progress);
// The same on a file, replaced only when the insertion succeeds. Raises EFOpenError when the
// file cannot be read.
int InsertGIFFrameInFile(const QString &FileName, TPxBitmap *Bitmap, TIOParamsVals &Params,
                         TIOProgressState &Progress);

// Frames of a GIF file, leaving out frame SkipIndex (-1: none); 0 when it is not a GIF. With
// WriteBack the copy without that frame replaces the file. Raises EFOpenError when the file
// cannot be read.
int GIFFrameCountSkipping(const QString &FileName, int SkipIndex, bool WriteBack);
// The walk of GIFFrameCountSkipping on a stream from its position; the copy goes to Copy when
// given.
int GIFFrameCountOfStream(TStream *Stream, int SkipIndex = -1, TStream *Copy = nullptr);

// Rewrites a GIF file's header: version 89a, the screen size, and a looping extension with
// LoopCount (0 endless) right after the global colour table, replacing one that is there. False
// when the file is no GIF or cannot be read or replaced (the file is then unchanged).
bool SetGIFLoopAndScreen(const QString &FileName, int LoopCount, int ScreenWidth, int ScreenHeight);

// Installs the LZW coders and the GIF reader, writer, frame count and insertion behind TImgIO.
void RegisterGIFCodec();
