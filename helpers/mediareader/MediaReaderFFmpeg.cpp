// twmedia.so, the FFmpeg media reader: libavformat demuxes, libavcodec decodes, libswscale turns
// frames into RGB888. The program loads it on its first video (platform/MediaReader.cpp), so
// neither it nor a command-line tool loads FFmpeg at start.

#include <algorithm>
#include <memory>
#include <mutex>

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "platform/MediaReader.h"

namespace {

// Demuxers a video may come through: AVI, MPEG program and transport streams, ASF (WMV),
// QuickTime. Everything else (playlists, picture files, raw streams) is refused.
constexpr const char *Containers = "avi,mpeg,mpegts,asf,mov";
constexpr AVRational HundredNs{1, 10000000};

struct TFormatCloser {
  void operator()(AVFormatContext *C) const { avformat_close_input(&C); }
};
struct TCodecFreer {
  void operator()(AVCodecContext *C) const { avcodec_free_context(&C); }
};
struct TFrameFreer {
  void operator()(AVFrame *F) const { av_frame_free(&F); }
};
struct TPacketFreer {
  void operator()(AVPacket *P) const { av_packet_free(&P); }
};
struct TSwsFreer {
  void operator()(SwsContext *S) const { sws_freeContext(S); }
};
using TFramePtr = std::unique_ptr<AVFrame, TFrameFreer>;

bool ValidRate(AVRational R) {
  return R.num > 0 && R.den > 0;
}

// The colour range of a pixel format FFmpeg marks full range by name (the "J" formats).
bool FullRangeFormat(int Format) {
  switch (Format) {
  case AV_PIX_FMT_YUVJ420P:
  case AV_PIX_FMT_YUVJ422P:
  case AV_PIX_FMT_YUVJ444P:
  case AV_PIX_FMT_YUVJ440P:
  case AV_PIX_FMT_YUVJ411P: return true;
  default: return false;
  }
}

class TFFmpegMediaReader final : public TMediaReader {
public:
  ~TFFmpegMediaReader() override { Close(); }
  bool Open(const QString &FileName) override;
  void Close() override;
  int64_t FrameCount() override;
  int64_t TimeScale() override { return FRate.den; }
  int64_t TimeRate() override { return FRate.num; }
  int64_t Duration() override;
  int64_t DurationFrames() override;
  int64_t AverageFrameDuration() override;
  QSize FrameSize() override { return FSize; }
  QImage Frame(int64_t Index) override;
  QImage FrameAtTime(int64_t Time) override;

private:
  // The frame at stream time Target: seeks to the key frame before it and decodes forward.
  QImage DecodeAt(int64_t Target);
  bool SeekBefore(int64_t Ts);
  // Decodes from the current position; null when the first frame lies after Target (unless
  // FirstMayOvershoot) or no key frame follows.
  QImage DecodeForward(int64_t Target, bool FirstMayOvershoot);
  QImage ToImage(const AVFrame *F);

  std::unique_ptr<AVFormatContext, TFormatCloser> FFormat;
  std::unique_ptr<AVCodecContext, TCodecFreer> FCodec;
  std::unique_ptr<SwsContext, TSwsFreer> FSws;
  AVStream *FStream = nullptr;
  AVRational FRate{0, 1};
  int64_t FStart = 0;
  QSize FSize;
};

bool TFFmpegMediaReader::Open(const QString &FileName) {
  Close();
  static std::once_flag Quiet;
  std::call_once(Quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  const QFileInfo Info(FileName);
  if (FileName.isEmpty() || !Info.isFile())
    return false;
  // "file:" keeps a name with a colon from naming another protocol.
  const QByteArray Url = "file:" + QFile::encodeName(Info.absoluteFilePath());
  AVDictionary *Options = nullptr;
  av_dict_set(&Options, "protocol_whitelist", "file", 0);
  av_dict_set(&Options, "format_whitelist", Containers, 0);
  AVFormatContext *Ctx = nullptr;
  const int Opened = avformat_open_input(&Ctx, Url.constData(), nullptr, &Options);
  av_dict_free(&Options);
  if (Opened < 0)
    return false;
  FFormat.reset(Ctx);
  if (avformat_find_stream_info(Ctx, nullptr) < 0) {
    Close();
    return false;
  }
  const AVCodec *Decoder = nullptr;
  const int Index = av_find_best_stream(Ctx, AVMEDIA_TYPE_VIDEO, -1, -1, &Decoder, 0);
  if (Index < 0 || !Decoder) {
    Close();
    return false;
  }
  AVStream *S = Ctx->streams[Index];
  const AVCodecParameters *Par = S->codecpar;
  const int64_t Pixels = int64_t(Par->width) * Par->height;
  if ((S->disposition & AV_DISPOSITION_ATTACHED_PIC) || Par->width <= 0 || Par->height <= 0 ||
      (MaxPixels > 0 && Pixels > MaxPixels)) {
    Close();
    return false;
  }
  for (unsigned I = 0; I < Ctx->nb_streams; ++I)
    if (int(I) != Index)
      Ctx->streams[I]->discard = AVDISCARD_ALL;
  FCodec.reset(avcodec_alloc_context3(Decoder));
  if (!FCodec || avcodec_parameters_to_context(FCodec.get(), Par) < 0) {
    Close();
    return false;
  }
  FCodec->thread_count = 1;
  if (MaxPixels > 0)
    FCodec->max_pixels = MaxPixels;
  if (avcodec_open2(FCodec.get(), Decoder, nullptr) < 0) {
    Close();
    return false;
  }
  FRate = S->avg_frame_rate;
  if (!ValidRate(FRate))
    FRate = S->r_frame_rate;
  if (!ValidRate(FRate))
    FRate = av_guess_frame_rate(Ctx, S, nullptr);
  if (!ValidRate(FRate) || S->time_base.num <= 0 || S->time_base.den <= 0) {
    Close();
    return false;
  }
  FStream = S;
  FStart = S->start_time != AV_NOPTS_VALUE ? S->start_time : 0;
  FSize = QSize(Par->width, Par->height);
  return true;
}

void TFFmpegMediaReader::Close() {
  FSws.reset();
  FCodec.reset();
  FFormat.reset();
  FStream = nullptr;
  FRate = {0, 1};
  FStart = 0;
  FSize = QSize();
}

int64_t TFFmpegMediaReader::Duration() {
  if (!FStream)
    return 0;
  if (FStream->duration != AV_NOPTS_VALUE && FStream->duration > 0)
    return av_rescale_q(FStream->duration, FStream->time_base, HundredNs);
  if (FFormat->duration != AV_NOPTS_VALUE && FFormat->duration > 0)
    return av_rescale_q(FFormat->duration, AVRational{1, AV_TIME_BASE}, HundredNs);
  return 0;
}

int64_t TFFmpegMediaReader::AverageFrameDuration() {
  return FStream ? av_rescale(10000000, FRate.den, FRate.num) : 0;
}

// A container that stores the frame count can be positioned by frame; otherwise the frame
// duration equals the time duration, the sign the I/O engine reads as "seek by time".
int64_t TFFmpegMediaReader::DurationFrames() {
  if (!FStream)
    return 0;
  return FStream->nb_frames > 0 ? FStream->nb_frames : Duration();
}

int64_t TFFmpegMediaReader::FrameCount() {
  if (!FStream)
    return 0;
  if (FStream->nb_frames > 0)
    return FStream->nb_frames;
  const int64_t Step = AverageFrameDuration();
  return Step > 0 ? Duration() / Step : 0;
}

QImage TFFmpegMediaReader::Frame(int64_t Index) {
  if (!FStream || Index < 0 || (FStream->nb_frames > 0 && Index >= FStream->nb_frames))
    return {};
  return DecodeAt(FStart + av_rescale_q(Index, av_inv_q(FRate), FStream->time_base));
}

QImage TFFmpegMediaReader::FrameAtTime(int64_t Time) {
  if (!FStream || Time < 0)
    return {};
  return DecodeAt(FStart + av_rescale_q(Time, HundredNs, FStream->time_base));
}

bool TFFmpegMediaReader::SeekBefore(int64_t Ts) {
  return av_seek_frame(FFormat.get(), FStream->index, Ts, AVSEEK_FLAG_BACKWARD) >= 0 ||
         avformat_seek_file(FFormat.get(), FStream->index, INT64_MIN, Ts, Ts, 0) >= 0;
}

QImage TFFmpegMediaReader::DecodeAt(int64_t Target) {
  // Seeks go by decoding time, which runs ahead of presentation by the decoder's delay: land a
  // few frames early. When no key frame follows before the target (an index that lies, a seek
  // by time), start again from the beginning.
  const int64_t FrameTicks = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(FRate), FStream->time_base));
  const int64_t Margin = FrameTicks * (std::max(FCodec->has_b_frames, 0) + 3);
  const int64_t Early = av_rescale_q(10, AVRational{1, 1}, FStream->time_base);
  if (SeekBefore(Target - Margin)) {
    avcodec_flush_buffers(FCodec.get());
    QImage Image = DecodeForward(Target, false);
    if (!Image.isNull())
      return Image;
  }
  if (!SeekBefore(FStart - Early))
    SeekBefore(FStart);
  avcodec_flush_buffers(FCodec.get());
  return DecodeForward(Target, true);
}

QImage TFFmpegMediaReader::DecodeForward(int64_t Target, bool FirstMayOvershoot) {
  const int64_t FrameTicks = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(FRate), FStream->time_base));
  const int64_t Earliest = Target - FrameTicks / 2;
  const std::unique_ptr<AVPacket, TPacketFreer> Packet(av_packet_alloc());
  TFramePtr Decoded(av_frame_alloc()), Last(av_frame_alloc());
  if (!Packet || !Decoded || !Last)
    return {};
  // Containers that seek by time alone (MPEG) may land between key frames: decoding starts at
  // the first key frame after the landing point.
  bool HaveLast = false, First = true, Draining = false, SeenKey = false;
  for (;;) {
    if (!Draining) {
      const int Read = av_read_frame(FFormat.get(), Packet.get());
      if (Read < 0) {
        Draining = true;
        avcodec_send_packet(FCodec.get(), nullptr);
      } else {
        if (Packet->stream_index == FStream->index && (SeenKey || (Packet->flags & AV_PKT_FLAG_KEY))) {
          SeenKey = true;
          avcodec_send_packet(FCodec.get(), Packet.get()); // a corrupt packet is skipped
        }
        av_packet_unref(Packet.get());
      }
    }
    for (;;) {
      const int Got = avcodec_receive_frame(FCodec.get(), Decoded.get());
      if (Got == AVERROR_EOF || (Draining && Got < 0))
        return HaveLast ? ToImage(Last.get()) : QImage(); // past the end: the last frame
      if (Got < 0)
        break;
      int64_t Ts = Decoded->best_effort_timestamp;
      if (Ts == AV_NOPTS_VALUE)
        Ts = Decoded->pts;
      if (First && !FirstMayOvershoot && Ts != AV_NOPTS_VALUE && Ts > Target + FrameTicks / 2)
        return {};
      First = false;
      if (Ts == AV_NOPTS_VALUE || Ts >= Earliest)
        return ToImage(Decoded.get());
      av_frame_unref(Last.get());
      av_frame_move_ref(Last.get(), Decoded.get());
      HaveLast = true;
    }
  }
}

QImage TFFmpegMediaReader::ToImage(const AVFrame *F) {
  const int W = F->width, H = F->height;
  if (W <= 0 || H <= 0 || (MaxPixels > 0 && int64_t(W) * H > MaxPixels) || !av_pix_fmt_desc_get(AVPixelFormat(F->format)))
    return {};
  const bool Full = F->color_range == AVCOL_RANGE_JPEG || FullRangeFormat(F->format);
  FSws.reset(sws_getCachedContext(FSws.release(), W, H, AVPixelFormat(F->format), W, H, AV_PIX_FMT_RGB24,
                                  SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!FSws)
    return {};
  const int Space = F->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(F->colorspace);
  const int *Coefficients = sws_getCoefficients(Space);
  sws_setColorspaceDetails(FSws.get(), Coefficients, Full ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                           1 << 16, 1 << 16);
  QImage Image(W, H, QImage::Format_RGB888);
  if (Image.isNull())
    return {};
  uint8_t *Dest[4] = {Image.bits(), nullptr, nullptr, nullptr};
  const int DestStride[4] = {int(Image.bytesPerLine()), 0, 0, 0};
  if (sws_scale(FSws.get(), F->data, F->linesize, 0, H, Dest, DestStride) != H)
    return {};
  return Image;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int TwMediaModuleVersion() {
  return TwMediaModuleAbi;
}

extern "C" __attribute__((visibility("default"))) TMediaReader *TwCreateMediaReader() {
  try {
    return new TFFmpegMediaReader();
  } catch (...) {
    return nullptr;
  }
}
