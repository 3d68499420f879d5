#include "formats/pnm/pnmfilt.h"

#include <QChar>

#include "imagecore/PxStreamHead.h"

namespace {

constexpr int HeadBytes = 65536;
constexpr int MaxTokens = 501;

bool IsAlnum(char C) {
  return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// Header tokens: runs of letters and digits; "#" starts a comment token up to the line's end.
class TTokenizer {
public:
  explicit TTokenizer(const QByteArray &Data) : FData(Data) {}
  // False at the end of the data.
  bool Next(QByteArray &Token) {
    while (FPos < FData.size() && !IsAlnum(FData[FPos])) {
      if (FData[FPos] == '#') {
        const int Start = FPos;
        while (FPos < FData.size() && FData[FPos] != '\n' && FData[FPos] != '\r')
          ++FPos;
        Token = FData.mid(Start, FPos - Start).trimmed();
        return true;
      }
      ++FPos;
    }
    if (FPos >= FData.size())
      return false;
    const int Start = FPos;
    while (FPos < FData.size() && IsAlnum(FData[FPos]))
      ++FPos;
    Token = FData.mid(Start, FPos - Start);
    return true;
  }

private:
  const QByteArray &FData;
  int FPos = 0;
};

int NumberOrMinus1(const QByteArray &Token) {
  bool Ok = false;
  const int V = Token.toInt(&Ok);
  return Ok ? V : -1;
}

} // namespace

bool IsPNMStream(TStream *Stream) {
  const QByteArray Head = PeekStream(Stream, HeadBytes);
  TTokenizer T(Head);
  QByteArray Tok;
  QByteArray Fields[3]; // magic, width, height
  int Got = 0;
  for (int N = 0; N < MaxTokens && Got < 3 && T.Next(Tok); ++N)
    if (!Tok.startsWith('#'))
      Fields[Got++] = Tok;
  if (Got < 3)
    return false;
  const QByteArray &M = Fields[0];
  if (M.size() != 2 || M[0] != 'P' || M[1] < '1' || M[1] > '6')
    return false;
  return NumberOrMinus1(Fields[1]) > 0 && NumberOrMinus1(Fields[2]) > 0;
}
