#pragma once
// The PNM header tokenizer shared by the content test and the reader.

#include <cstdint>

#include <QByteArray>

inline bool PnmIsAlnum(char C) {
  return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// Tokens: runs of letters and digits; "#" met between tokens makes a comment token ("#" and
// the rest of its line, trimmed).
class TPnmTokenizer {
public:
  TPnmTokenizer(const char *Data, int64_t Size) : FData(Data), FSize(Size) {}
  // False at the end of the data.
  bool Next(QByteArray &Token) {
    while (FPos < FSize && !PnmIsAlnum(FData[FPos])) {
      if (FData[FPos] == '#') {
        const int64_t Start = FPos;
        while (FPos < FSize && FData[FPos] != '\n' && FData[FPos] != '\r')
          ++FPos;
        Token = QByteArray(FData + Start, qsizetype(FPos - Start)).trimmed();
        return true;
      }
      ++FPos;
    }
    if (FPos >= FSize)
      return false;
    const int64_t Start = FPos;
    while (FPos < FSize && PnmIsAlnum(FData[FPos]))
      ++FPos;
    Token = QByteArray(FData + Start, qsizetype(FPos - Start));
    return true;
  }
  // A sample token: its value, 0 for a token that is not a number; -1 at the end.
  int64_t NextNumber() {
    QByteArray T;
    while (Next(T)) {
      if (T.startsWith('#'))
        continue;
      int64_t V = 0;
      for (char C : T) {
        if (C < '0' || C > '9')
          return 0;
        V = V * 10 + (C - '0');
        if (V > 0x7FFFFFFF)
          V = 0x7FFFFFFF;
      }
      return V;
    }
    return -1;
  }
  int64_t Pos() const { return FPos; }
  void SetPos(int64_t P) { FPos = P; }

private:
  const char *FData;
  int64_t FSize;
  int64_t FPos = 0;
};

// A header token read as a positive number, -1 otherwise.
inline int PnmNumberOrMinus1(const QByteArray &Token) {
  bool Ok = false;
  const int V = Token.toInt(&Ok);
  return Ok ? V : -1;
}
