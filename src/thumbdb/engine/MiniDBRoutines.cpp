/*
 * Parses dates, times and integers, compares and matches text, and supplies random bytes and the
 * current year. The date and time parsers share TScanner, which moves a position through the text:
 * ScanDate stops after the year, and ScanTime goes on from there and demands the end of the text.
 * The TryParse functions write Value only on success. CurrentYear feeds the two-digit-year rule,
 * so a year set for tests changes how such dates are read.
 */
#include "MiniDBRoutines.h"

#include <atomic>
#include <charconv>
#include <limits>
#include <vector>

#include <QDate>
#include <QRandomGenerator>

namespace {

constexpr int TwoDigitYearWindow = 50;
std::atomic<int> YearOverride{0};

// Holds a reference, so the text must outlive the scanner. Char and Marker move Pos only on a
// match.
struct TScanner {
  const QString &S;
  qsizetype Pos = 0;

  bool AtEnd() const { return Pos >= S.size(); }
  void SkipSpaces() {
    while (Pos < S.size() && S[Pos] == u' ')
      ++Pos;
  }
  bool Char(char16_t C) {
    if (Pos < S.size() && S[Pos] == C) {
      ++Pos;
      return true;
    }
    return false;
  }
  // Digits read while the value so far is below 1000; Digits receives how many were read.
  bool Number(int &Value, int &Digits) {
    Value = 0;
    Digits = 0;
    // The limit keeps the value at 9999 or below, so it cannot overflow: "20245" yields 2024 and
    // leaves the "5" unread. Leading zeros do not use up the limit but do count in Digits.
    while (Pos < S.size() && S[Pos] >= u'0' && S[Pos] <= u'9' && Value < 1000) {
      Value = Value * 10 + (S[Pos].unicode() - u'0');
      ++Pos;
      ++Digits;
    }
    return Digits > 0;
  }
  // 0 none, 1 AM, 2 PM (case ignored).
  int Marker() {
    for (int K = 1; K <= 2; ++K) {
      const QString M = K == 1 ? QStringLiteral("AM") : QStringLiteral("PM");
      if (S.mid(Pos, 2).compare(M, Qt::CaseInsensitive) == 0) {
        Pos += 2;
        return K;
      }
    }
    return 0;
  }
};

bool ScanDate(TScanner &Sc, TDateTime &Value) {
  Sc.SkipSpaces();
  int M = 0, D = 0, Y = 0, Dg = 0;
  if (!Sc.Number(M, Dg) || !Sc.Char(u'/') || !Sc.Number(D, Dg) || !Sc.Char(u'/') || !Sc.Number(Y, Dg))
    return false;
  // Dg now holds the digit count of the year, the last number read, so "0024" is taken as year 24
  // and not windowed.
  if (Dg <= 2) {
    const int Cur = CurrentYear();
    // With 2024 as the current year the window starts at 1974 and the base is 1900: 74 gives 1974,
    // while 73 gives 1973, falls before the window and becomes 2073.
    Y += ((Cur - TwoDigitYearWindow) / 100) * 100;
    if (TwoDigitYearWindow > 0 && Y < Cur - TwoDigitYearWindow)
      Y += 100;
  }
  return TryEncodeDate(Y, M, D, Value);
}

// From the scanner's position to the end of the text.
bool ScanTime(TScanner &Sc, TDateTime &Value) {
  Sc.SkipSpaces();
  int Marker = Sc.Marker();
  Sc.SkipSpaces();
  int H = 0, Mi = 0, Se = 0, Ms = 0, Dg = 0;
  if (!Sc.Number(H, Dg))
    return false;
  if (Sc.Char(u':')) {
    if (!Sc.Number(Mi, Dg))
      return false;
    if (Sc.Char(u':')) {
      if (!Sc.Number(Se, Dg))
        return false;
      // The digits are a plain count of milliseconds, not a fraction: ".5" is 5 ms.
      if (Sc.Char(u'.') && !Sc.Number(Ms, Dg))
        return false;
    }
  }
  if (Marker == 0) {
    Sc.SkipSpaces();
    Marker = Sc.Marker();
  }
  if (Marker != 0) {
    // A marker means a 12-hour clock: 12 AM becomes 0, 12 PM becomes 12 and 1 PM becomes 13.
    if (H < 1 || H > 12)
      return false;
    if (H == 12)
      H = 0;
    if (Marker == 2)
      H += 12;
  }
  Sc.SkipSpaces();
  return Sc.AtEnd() && TryEncodeTime(H, Mi, Se, Ms, Value);
}

} // namespace

bool IsValidObjectName(const QString &Text) {
  if (Text.isEmpty())
    return false;
  for (const QChar C : Text)
    if (C.unicode() < 32)
      return false;
  return true;
}

int CompareLocaleText(const QString &Left, const QString &Right, bool Partial, bool CaseInsensitive,
                      int Length) {
  const Qt::CaseSensitivity Cs = CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
  int R;
  if (Partial)
    R = QStringView(Left).left(Length).compare(QStringView(Right).left(Length), Cs);
  else
    R = Left.compare(Right, Cs);
  return R < 0 ? -1 : R > 0 ? 1 : 0;
}

bool MatchLikePattern(const QString &Text, const QString &Pattern, bool CaseSensitive) {
  const qsizetype N = Text.size(), M = Pattern.size();
  auto Same = [&](QChar A, QChar B) { return CaseSensitive ? A == B : A.toUpper() == B.toUpper(); };
  // Row i of the table: Match(i, j) for every j; computed from the end of the text backwards.
  std::vector<char> Next(static_cast<size_t>(M + 1)), Cur(static_cast<size_t>(M + 1));
  // Both loops run downwards because a cell needs the row for I + 1, kept in Next, and the cell at
  // J + 1 of its own row. The first row, I == N, does not read Next.
  for (qsizetype I = N; I >= 0; --I) {
    for (qsizetype J = M; J >= 0; --J) {
      bool R;
      // A final "%" matches whatever is left, even nothing. An earlier "%" either matches nothing
      // (Cur at J + 1) or takes one character and stays (Next at J).
      if (J < M && Pattern[J] == u'%' && J == M - 1)
        R = true;
      else if (I == N)
        R = J == M;
      else if (J == M)
        R = false;
      else if (Pattern[J] == u'%')
        R = Cur[static_cast<size_t>(J + 1)] || Next[static_cast<size_t>(J)];
      else if (Pattern[J] == u'_' || Same(Text[I], Pattern[J]))
        R = Next[static_cast<size_t>(J + 1)];
      else
        R = false;
      Cur[static_cast<size_t>(J)] = R;
    }
    std::swap(Cur, Next);
  }
  // The last swap moved row 0 into Next, so this cell covers the whole text and the whole pattern.
  return Next[0];
}

bool IsIntegerConstant(const QString &Text) {
  const QByteArray B = Text.toLatin1();
  const char *P = B.constData();
  const char *E = P + B.size();
  // from_chars accepts a minus sign but no plus sign.
  if (P != E && *P == '+')
    ++P;
  if (P == E || (*P == '-' && P + 1 == E))
    return false;
  int32_t V = 0;
  const auto R = std::from_chars(P, E, V, 10);
  // 2147483648 fails with a range error, and "12a" fails because parsing stops before the end.
  return R.ec == std::errc() && R.ptr == E;
}

bool TryParseDate(const QString &Text, TDateTime &Value) {
  TScanner Sc{Text};
  TDateTime D = 0;
  if (!ScanDate(Sc, D) || !Sc.AtEnd())
    return false;
  Value = D;
  return true;
}

bool TryParseTime(const QString &Text, TDateTime &Value) {
  TScanner Sc{Text};
  TDateTime T = 0;
  if (!ScanTime(Sc, T))
    return false;
  Value = T;
  return true;
}

bool TryParseDateTime(const QString &Text, TDateTime &Value) {
  TScanner Sc{Text};
  TDateTime D = 0;
  if (ScanDate(Sc, D)) {
    if (Sc.AtEnd()) {
      Value = D;
      return true;
    }
    TDateTime T = 0;
    if (ScanTime(Sc, T)) {
      // Before day zero the time fraction counts away from zero: day -1 at 06:00 is -1.25, not
      // -0.75.
      Value = D < 0 ? D - T : D + T;
      return true;
    }
  }
  // Also reached when a date was read but its time was not; parsing starts again at the beginning
  // of the text.
  return TryParseTime(Text, Value);
}

void FillRandomBytes(void *Buffer, int Count, int Low, int High) {
  auto *P = static_cast<uint8_t *>(Buffer);
  QRandomGenerator *G = QRandomGenerator::global();
  for (int I = 0; I < Count; ++I)
    P[I] = static_cast<uint8_t>(Low + static_cast<int>(G->bounded(static_cast<quint32>(High - Low + 1))));
}

int CurrentYear() {
  const int Y = YearOverride.load();
  return Y != 0 ? Y : QDate::currentDate().year();
}

void SetCurrentYearForTesting(int Year) {
  YearOverride.store(Year);
}
