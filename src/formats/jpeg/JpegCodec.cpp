// The glue between libjpeg and the program: error manager and message texts, the stream source
// and destination, and the guarded calls (see jpegfilt_p.h).

#include "formats/jpeg/jpegfilt_p.h"

#include <cstring>

#include <jerror.h>

#include "formats/jpeg/jpegfilt.h"
#include "platform/base/Stream.h"

namespace {

// The library requires that this does not return. The casts to TJpegErrorMgr hold only while Pub
// is its first member. The first fatal code and text are kept; a message code of 0 is stored as
// -1, because 0 in FatalCode means no failure.
[[noreturn]] void ErrorExit(j_common_ptr Cinfo) {
  auto *Err = reinterpret_cast<TJpegErrorMgr *>(Cinfo->err);
  if (Err->FatalCode == 0) {
    Err->FatalCode = Err->Pub.msg_code != 0 ? Err->Pub.msg_code : -1;
    Err->Pub.format_message(Cinfo, Err->FatalText);
  }
  if (Err->Aborting)
    *Err->Aborting = true;
  // Lands in the guarded call now running, and no destructors run on the way. Library calls that
  // can fail therefore belong inside a function that has set Jump.
  std::longjmp(Err->Jump, 1);
}

// The warnings that mean lost picture data; EmitMessage counts the others without recording them
// as damage.
bool LosesData(int Code) {
  return Code == JWRN_JPEG_EOF || Code == JWRN_HIT_MARKER || Code == JWRN_HUFF_BAD_CODE ||
         Code == JWRN_MUST_RESYNC || Code == JWRN_ARITH_BAD_CODE;
}

// Negative levels are warnings, the rest trace output, which is ignored. DamageCode keeps the
// first data loss, so later warnings do not replace it.
void EmitMessage(j_common_ptr Cinfo, int Level) {
  if (Level >= 0)
    return;
  ++Cinfo->err->num_warnings;
  auto *Err = reinterpret_cast<TJpegErrorMgr *>(Cinfo->err);
  if (Err->DamageCode == 0 && LosesData(Err->Pub.msg_code))
    Err->DamageCode = Err->Pub.msg_code;
}

// The library's default would print to stderr.
void OutputMessage(j_common_ptr) {}

void InitSource(j_decompress_ptr Cinfo) {
  reinterpret_cast<TJpegSource *>(Cinfo->src)->AnyRead = false;
}

boolean FillInput(j_decompress_ptr Cinfo) {
  auto *Src = reinterpret_cast<TJpegSource *>(Cinfo->src);
  int64_t Got = 0;
  bool Failed = false;
  // An exception must not unwind through the library's C frames. It is parked in Pending, and the
  // jump waits until the handler has ended, since leaving a handler by longjmp would skip its
  // cleanup.
  try {
    Got = Src->Stream->Read(Src->Buffer, JpegBufferSize);
  } catch (...) {
    Src->Err->Pending = std::current_exception();
    Failed = true;
  }
  if (Failed)
    ErrorExit(reinterpret_cast<j_common_ptr>(Cinfo));
  if (Got <= 0) {
    // A stream with no data at all sets the abort flag instead of giving the warning. It still
    // gets the fake EOI below, which the library refuses because no SOI came first.
    if (!Src->AnyRead && Src->Aborting)
      *Src->Aborting = true;
    // EndReached limits the warning to once, though the fake EOI is supplied at every further
    // call.
    if (Src->AnyRead && !Src->EndReached) {
      Src->EndReached = true;
      WARNMS(Cinfo, JWRN_JPEG_EOF); // as the codec's own file source says it
    }
    // A fake EOI lets the codec end with a warning.
    Src->Buffer[0] = 0xFF;
    Src->Buffer[1] = JPEG_EOI;
    Got = 2;
  } else {
    Src->AnyRead = true;
  }
  Src->Pub.next_input_byte = Src->Buffer;
  Src->Pub.bytes_in_buffer = size_t(Got);
  return TRUE;
}

void SkipInput(j_decompress_ptr Cinfo, long Count) {
  auto *Src = reinterpret_cast<TJpegSource *>(Cinfo->src);
  if (Count <= 0)
    return;
  // A skip can span several buffers: with 100 bytes left and Count 250, the other 150 come off the
  // following ones. Past the end each refill still yields the two EOI bytes, so the loop ends.
  while (Count > long(Src->Pub.bytes_in_buffer)) {
    Count -= long(Src->Pub.bytes_in_buffer);
    FillInput(Cinfo);
  }
  Src->Pub.next_input_byte += Count;
  Src->Pub.bytes_in_buffer -= size_t(Count);
}

// Bytes read ahead are not given back, so the stream may stand beyond the end of the JPEG data.
void TermSource(j_decompress_ptr) {}

// Writes the first Count bytes of the buffer; a short write sets the abort flag.
void Flush(j_compress_ptr Cinfo, size_t Count) {
  auto *Dst = reinterpret_cast<TJpegDest *>(Cinfo->dest);
  int64_t Put = 0;
  bool Failed = false;
  // Exceptions are parked as in FillInput and end the call by a jump. A short write only sets the
  // flag, and compression goes on until the caller looks at it.
  try {
    Put = Dst->Stream->Write(Dst->Buffer, int64_t(Count));
  } catch (...) {
    Dst->Err->Pending = std::current_exception();
    Failed = true;
  }
  if (Failed)
    ErrorExit(reinterpret_cast<j_common_ptr>(Cinfo));
  if (Put != int64_t(Count) && Dst->Aborting)
    *Dst->Aborting = true;
}

void InitDest(j_compress_ptr Cinfo) {
  auto *Dst = reinterpret_cast<TJpegDest *>(Cinfo->dest);
  Dst->Pub.next_output_byte = Dst->Buffer;
  Dst->Pub.free_in_buffer = JpegBufferSize;
}

// The library calls this when the buffer is full, and its pointer and count may be out of date by
// then, so the whole buffer is written without consulting them.
boolean EmptyOutput(j_compress_ptr Cinfo) {
  Flush(Cinfo, JpegBufferSize);
  InitDest(Cinfo);
  return TRUE;
}

// Writes just the used part of the buffer. The library calls it on finishing, so a compression
// given up earlier leaves its last bytes unwritten.
void TermDest(j_compress_ptr Cinfo) {
  auto *Dst = reinterpret_cast<TJpegDest *>(Cinfo->dest);
  Flush(Cinfo, JpegBufferSize - Dst->Pub.free_in_buffer);
}

} // namespace

// Turns a printf-style message into plain text with a question mark for each value: "Unsupported
// marker type 0x%02x" becomes "Unsupported marker type 0x?".
QString JpegMessageText(int Code) {
  jpeg_error_mgr Err;
  jpeg_std_error(&Err);
  if (Code == JMSG_VERSION || Code == JMSG_COPYRIGHT)
    return QString();
  if (Code < 0 || Code > Err.last_jpeg_message || !Err.jpeg_message_table[Code])
    return QStringLiteral("Corrupted");
  const char *T = Err.jpeg_message_table[Code];
  QString Out;
  for (const char *P = T; *P; ++P) {
    if (*P != '%') {
      Out += QLatin1Char(*P);
      continue;
    }
    if (P[1] == '%') {
      Out += QLatin1Char('%');
      ++P;
      continue;
    }
    // Flags, width, precision and length, then the conversion letter.
    ++P;
    // The test of *P is needed because strchr also finds the terminating zero, and the loop would
    // run past the end.
    while (*P && std::strchr("-+ #0123456789.lhzjt", *P))
      ++P;
    Out += QLatin1Char('?');
    if (!*P)
      break;
  }
  return Out;
}

QString JpegDamageReason(int WarningCode) {
  // LosesData accepts this code too, so it has to be tested first to get its own text.
  if (WarningCode == JWRN_JPEG_EOF)
    return QStringLiteral("the file ends early");
  if (LosesData(WarningCode))
    return QStringLiteral("the picture data is damaged");
  return QString();
}

QString JpegFailureReason(const TJpegErrorMgr &Err, bool EndReached) {
  // Running out of data outranks the fatal code, which may be just a consequence of it.
  if (EndReached)
    return QStringLiteral("the file ends early");
  switch (Err.FatalCode) {
  case 0: return QString();
  case JERR_NO_SOI: return QStringLiteral("not a JPEG file");
  case JERR_NO_IMAGE: return QStringLiteral("the file holds no picture");
  case JERR_OUT_OF_MEMORY: return QStringLiteral("not enough memory");
  case JERR_IMAGE_TOO_BIG:
  case JERR_WIDTH_OVERFLOW: return QStringLiteral("the picture is too large");
  case JERR_BAD_PRECISION:
  case JERR_NOT_COMPILED:
  case JERR_CONVERSION_NOTIMPL:
  case JERR_ARITH_NOTIMPL:
    return QStringLiteral("a kind of JPEG this reader does not take (%1)")
        .arg(QString::fromLatin1(Err.FatalText));
  case JERR_FILE_WRITE:
  case JERR_FILE_READ: return QString::fromLatin1(Err.FatalText);
  default:
    // Damaged markers, tables and scans: the codec's own words with their values after ours.
    return QStringLiteral("the picture data is damaged (%1)").arg(QString::fromLatin1(Err.FatalText));
  }
}

// Tells damage in the file from memory, size, support and I/O failures and from the -1 of
// ErrorExit. Unlisted codes count as damage, and so does 0, so the answer has meaning only after a
// failure.
bool JpegStoppedOnDamage(int FatalCode) {
  switch (FatalCode) {
  case JERR_OUT_OF_MEMORY:
  case JERR_IMAGE_TOO_BIG:
  case JERR_WIDTH_OVERFLOW:
  case JERR_BAD_PRECISION:
  case JERR_NOT_COMPILED:
  case JERR_CONVERSION_NOTIMPL:
  case JERR_ARITH_NOTIMPL:
  case JERR_FILE_WRITE:
  case JERR_FILE_READ:
  case JERR_NO_BACKING_STORE:
  case JERR_TFILE_CREATE:
  case JERR_TFILE_READ:
  case JERR_TFILE_SEEK:
  case JERR_TFILE_WRITE:
  case -1: return false;
  default: return true;
  }
}

// The result belongs in Cinfo->err before the create call, which can itself fail. jpeg_std_error
// fills in the whole table, so our handlers must be set after it.
jpeg_error_mgr *JpegInitError(TJpegErrorMgr *Err, std::atomic<bool> *Aborting) {
  jpeg_std_error(&Err->Pub);
  Err->Pub.error_exit = ErrorExit;
  Err->Pub.emit_message = EmitMessage;
  Err->Pub.output_message = OutputMessage;
  Err->Aborting = Aborting;
  Err->Pending = nullptr;
  Err->DamageCode = 0;
  Err->FatalCode = 0;
  Err->FatalText[0] = 0;
  return &Err->Pub;
}

// Call it after JpegCreateDecompress, which clears the structure except for err. Src and Stream
// must outlive the decompression, as only pointers are kept.
void JpegAttachSource(j_decompress_ptr Cinfo, TJpegSource *Src, TStream *Stream, std::atomic<bool> *Aborting,
                      TJpegErrorMgr *Err) {
  Src->Pub.init_source = InitSource;
  Src->Pub.fill_input_buffer = FillInput;
  Src->Pub.skip_input_data = SkipInput;
  Src->Pub.resync_to_restart = jpeg_resync_to_restart;
  Src->Pub.term_source = TermSource;
  Src->Pub.next_input_byte = nullptr;
  // An empty buffer makes the library call FillInput for its first byte.
  Src->Pub.bytes_in_buffer = 0;
  Src->Stream = Stream;
  Src->Aborting = Aborting;
  Src->Err = Err;
  Src->AnyRead = false;
  Src->EndReached = false;
  Cinfo->src = &Src->Pub;
}

// Also comes after the create call. The buffer fields are left to InitDest, which runs when
// compression starts.
void JpegAttachDest(j_compress_ptr Cinfo, TJpegDest *Dst, TStream *Stream, std::atomic<bool> *Aborting,
                    TJpegErrorMgr *Err) {
  Dst->Pub.init_destination = InitDest;
  Dst->Pub.empty_output_buffer = EmptyOutput;
  Dst->Pub.term_destination = TermDest;
  Dst->Stream = Stream;
  Dst->Aborting = Aborting;
  Dst->Err = Err;
  Cinfo->dest = &Dst->Pub;
}

// The guarded calls. Each holds nothing that needs destruction between setjmp and the jump.

bool JpegCreateDecompress(j_decompress_ptr Cinfo, TJpegErrorMgr *Err) {
  // Each guarded call sets Jump anew, because it is valid only while the function that set it is
  // still running.
  if (setjmp(Err->Jump))
    return false;
  jpeg_create_decompress(Cinfo);
  return true;
}

bool JpegReadHeader(j_decompress_ptr Cinfo, TJpegErrorMgr *Err, bool RequireImage, bool SaveMarkers) {
  if (setjmp(Err->Jump))
    return false;
  // Markers are kept only if asked for before the header is read. The limit of 0xFFFF exceeds what
  // a segment can hold, so none is cut short.
  if (SaveMarkers) {
    jpeg_save_markers(Cinfo, JPEG_COM, 0xFFFF);
    for (int M = 0; M < 16; ++M)
      jpeg_save_markers(Cinfo, JPEG_APP0 + M, 0xFFFF);
  }
  jpeg_read_header(Cinfo, RequireImage ? TRUE : FALSE);
  return true;
}

bool JpegCalcOutput(j_decompress_ptr Cinfo, TJpegErrorMgr *Err) {
  if (setjmp(Err->Jump))
    return false;
  jpeg_calc_output_dimensions(Cinfo);
  return true;
}

bool JpegStartDecompress(j_decompress_ptr Cinfo, TJpegErrorMgr *Err) {
  if (setjmp(Err->Jump))
    return false;
  jpeg_start_decompress(Cinfo);
  return true;
}

// Asks for one row; Got is left unset when the call fails.
bool JpegReadScanline(j_decompress_ptr Cinfo, TJpegErrorMgr *Err, JSAMPROW Row, JDIMENSION *Got) {
  if (setjmp(Err->Jump))
    return false;
  *Got = jpeg_read_scanlines(Cinfo, &Row, 1);
  return true;
}

// The library raises an error here if output rows are still unread.
bool JpegFinishDecompress(j_decompress_ptr Cinfo, TJpegErrorMgr *Err) {
  if (setjmp(Err->Jump))
    return false;
  jpeg_finish_decompress(Cinfo);
  return true;
}

bool JpegCreateCompress(j_compress_ptr Cinfo, TJpegErrorMgr *Err) {
  if (setjmp(Err->Jump))
    return false;
  jpeg_create_compress(Cinfo);
  return true;
}

bool JpegSetupCompress(j_compress_ptr Cinfo, TJpegErrorMgr *Err, const TJpegCompressSetup *S) {
  if (setjmp(Err->Jump))
    return false;
  // jpeg_set_defaults reads the input colour space, so it must be set first. The defaults
  // overwrite most other fields, so the remaining settings follow.
  Cinfo->in_color_space = S->InSpace;
  Cinfo->input_components = S->InComponents;
  jpeg_set_defaults(Cinfo);
  jpeg_set_colorspace(Cinfo, S->FileSpace);
  // Unit 1 is dots per inch.
  Cinfo->density_unit = 1;
  Cinfo->X_density = UINT16(S->DensityX);
  Cinfo->Y_density = UINT16(S->DensityY);
  if (S->DctMethod >= 0)
    Cinfo->dct_method = J_DCT_METHOD(S->DctMethod);
  Cinfo->optimize_coding = S->Optimize ? TRUE : FALSE;
  Cinfo->smoothing_factor = S->Smoothing;
  // TRUE limits the quantiser entries to 255, as baseline files need.
  jpeg_set_quality(Cinfo, S->Quality, TRUE);
  if (S->FileSpace == JCS_YCbCr) {
    // Subsampling 0 gives 1x1 luma factors (4:4:4), 1 gives 2x1 (4:2:2) and other values 2x2
    // (4:2:0). jpeg_set_colorspace resets these factors, so this must come after it.
    const int H = S->Subsampling == 0 ? 1 : 2;
    const int V = S->Subsampling == 0 || S->Subsampling == 1 ? 1 : 2;
    Cinfo->comp_info[0].h_samp_factor = H;
    Cinfo->comp_info[0].v_samp_factor = V;
    for (int C = 1; C < 3; ++C)
      Cinfo->comp_info[C].h_samp_factor = Cinfo->comp_info[C].v_samp_factor = 1;
  }
  // Only switches the header on; otherwise the choice made by jpeg_set_colorspace stands.
  if (S->WriteJfif)
    Cinfo->write_JFIF_header = TRUE;
  // The scan script depends on the components and colour space, so it is built once they are
  // settled.
  if (S->Progressive)
    jpeg_simple_progression(Cinfo);
  jpeg_start_compress(Cinfo, TRUE);
  return true;
}

// Belongs between JpegSetupCompress, which starts the file, and the first JpegWriteScanline.
bool JpegWriteMarker(j_compress_ptr Cinfo, TJpegErrorMgr *Err, int Marker, const JOCTET *Data,
                     unsigned Length) {
  if (setjmp(Err->Jump))
    return false;
  jpeg_write_marker(Cinfo, Marker, Data, Length);
  return true;
}

// The row count can be ignored because EmptyOutput returns TRUE, so the library does not suspend
// with the row untaken.
bool JpegWriteScanline(j_compress_ptr Cinfo, TJpegErrorMgr *Err, JSAMPROW Row) {
  if (setjmp(Err->Jump))
    return false;
  jpeg_write_scanlines(Cinfo, &Row, 1);
  return true;
}

// Flushes the last bytes through TermDest. True does not prove that they were all stored, as a
// short write shows only in the abort flag.
bool JpegFinishCompress(j_compress_ptr Cinfo, TJpegErrorMgr *Err) {
  if (setjmp(Err->Jump))
    return false;
  jpeg_finish_compress(Cinfo);
  return true;
}
