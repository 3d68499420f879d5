/*
 * Tells from a stream's opening bytes whether a PNM image starts there, by the magic, width and
 * height alone.
 */
#include "formats/pnm/pnmfilt.h"

#include "formats/pnm/pnmfilt_p.h"
#include "imagecore/PxStreamHead.h"

namespace {

constexpr int FilterHeadBytes = 65536;
constexpr int MaxTokens = 501;

} // namespace

bool IsPNMStream(TStream *Stream) {
  const QByteArray Head = PeekStream(Stream, FilterHeadBytes);
  TPnmTokenizer T(Head.constData(), Head.size());
  QByteArray Tok;
  QByteArray Fields[3]; // magic, width, height
  int Got = 0;
  // Comment tokens use up MaxTokens but do not raise Got, so a long run of comments ends the
  // search.
  for (int N = 0; N < MaxTokens && Got < 3 && T.Next(Tok); ++N)
    if (!Tok.startsWith('#'))
      Fields[Got++] = Tok;
  if (Got < 3)
    return false;
  const QByteArray &M = Fields[0];
  if (M.size() != 2 || M[0] != 'P' || M[1] < '1' || M[1] > '6')
    return false;
  return PnmNumberOrMinus1(Fields[1]) > 0 && PnmNumberOrMinus1(Fields[2]) > 0;
}
