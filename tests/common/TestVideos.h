#pragma once
// Small test videos made by the ffmpeg tool (a test oracle, never run by the program): two
// seconds of FFmpeg's test pattern at 320 x 240 and 25 frames per second, and ffprobe's and
// ffmpeg's own answers about a file.

#include <algorithm>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

namespace twtest {

// Output of a tool run with Args; empty when it fails.
inline QByteArray RunTool(const QString &Tool, const QStringList &Args) {
  QProcess P;
  P.start(Tool, Args);
  if (!P.waitForFinished(120000) || P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0)
    return {};
  return P.readAllStandardOutput();
}

// Encodes the test pattern with the video codec Codec into Path (the container by its suffix).
inline bool MakeTestVideo(const QString &Path, const QString &Codec, const QString &Pattern = QStringLiteral("testsrc"),
                          const QString &Duration = QStringLiteral("2")) {
  QProcess P;
  P.start(QStringLiteral("ffmpeg"),
          {"-v", "error", "-y", "-f", "lavfi", "-i", Pattern + "=duration=" + Duration + ":size=320x240:rate=25",
           "-c:v", Codec, "-q:v", "3", Path});
  return P.waitForFinished(120000) && P.exitStatus() == QProcess::NormalExit && P.exitCode() == 0;
}

// ffprobe's counted frames of the first video stream; -1 when it cannot say.
inline int ProbeFrameCount(const QString &Path) {
  const QByteArray Out =
      RunTool(QStringLiteral("ffprobe"), {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                          "stream=nb_read_frames", "-of", "csv=p=0", Path});
  bool Ok = false;
  const int N = QString::fromLatin1(Out).trimmed().toInt(&Ok);
  return Ok ? N : -1;
}

// ffprobe's duration of the file in seconds; -1 when it cannot say.
inline double ProbeDuration(const QString &Path) {
  const QByteArray Out = RunTool(QStringLiteral("ffprobe"),
                                 {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", Path});
  bool Ok = false;
  const double D = QString::fromLatin1(Out).trimmed().toDouble(&Ok);
  return Ok ? D : -1;
}

// Frame Index (0-based, in decoding order of presentation) as ffmpeg gives it in rgb24.
inline QByteArray OracleFrameRgb(const QString &Path, int Index) {
  return RunTool(QStringLiteral("ffmpeg"), {"-v", "error", "-i", Path, "-vf", QStringLiteral("select=eq(n\\,%1)").arg(Index),
                                            "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
}

// Frames Indices of Path as OracleFrameRgb gives each, from one ffmpeg run; Size is the frame
// size. Each maps to empty bytes when ffmpeg does not give them all.
inline QMap<int, QByteArray> OracleFramesRgb(const QString &Path, const QList<int> &Indices, QSize Size) {
  QList<int> Sorted = Indices;
  std::sort(Sorted.begin(), Sorted.end());
  Sorted.erase(std::unique(Sorted.begin(), Sorted.end()), Sorted.end());
  QStringList Select;
  for (int I : Sorted)
    Select << QStringLiteral("eq(n\\,%1)").arg(I);
  const QByteArray Out = RunTool(QStringLiteral("ffmpeg"),
                                 {"-v", "error", "-i", Path, "-vf", "select=" + Select.join('+'), "-fps_mode",
                                  "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  const qsizetype Bytes = qsizetype(Size.width()) * Size.height() * 3;
  QMap<int, QByteArray> Frames;
  for (qsizetype K = 0; K < Sorted.size(); ++K)
    Frames[Sorted[K]] = Out.size() == Bytes * Sorted.size() ? Out.mid(K * Bytes, Bytes) : QByteArray();
  return Frames;
}

} // namespace twtest
