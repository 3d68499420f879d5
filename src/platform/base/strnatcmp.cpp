/*
 * Orders file names so that the numbers in them count by value, and builds the file list
 * comparators on that. A comparator upper-cases the names, NatCompareText walks both texts in
 * step, and NatCompareRight settles a pair of digit runs; other characters are ranked by Ordinal.
 * FileSortCompareOf turns a sort choice into a comparator. No state is kept between calls.
 */
#include "strnatcmp.h"

namespace {

// Ordinal of a character: punctuation in a fixed order below the digits, the digits, then the
// apostrophe and the hyphen; everything else keeps its code.
char16_t Ordinal(char16_t C) {
  // Moves '0' to 0x35, just above '=' at 0x34, and '9' to 0x3E, just below the apostrophe at 0x3F.
  // The hyphen at 0x40 then still sorts before 'A' at 0x41.
  if (C >= u'0' && C <= u'9')
    return static_cast<char16_t>(C + 5);
  switch (C) {
  case u' ': return 0x1F;
  case u'!': return 0x20;
  case u'#': return 0x21;
  case u'$': return 0x22;
  case u'%': return 0x23;
  case u'&': return 0x24;
  case u'(': return 0x25;
  case u')': return 0x26;
  case u',': return 0x27;
  case u'.': return 0x28;
  case u';': return 0x29;
  case u'@': return 0x2A;
  case u'[': return 0x2B;
  case u']': return 0x2C;
  case u'^': return 0x2D;
  case u'_': return 0x2E;
  case u'`': return 0x2F;
  case u'{': return 0x30;
  case u'}': return 0x31;
  case u'~': return 0x32;
  case u'+': return 0x33;
  case u'=': return 0x34;
  case u'\'': return 0x3F;
  case u'-': return 0x40;
  default: return C;
  }
}

bool IsDigit(char16_t C) {
  return C >= u'0' && C <= u'9';
}

// The character at I, or 0 past the end.
char16_t At(QStringView S, qsizetype I) {
  // The 0 past the end is not a digit, so loops over digits stop there without a length check.
  return I < S.size() ? S[I].unicode() : 0;
}

QString UpperName(const TFileSortItem &I) {
  return I.Name.toUpper();
}

QString UpperExt(const TFileSortItem &I) {
  const qsizetype Slash = I.Name.lastIndexOf(u'/');
  const qsizetype Dot = I.Name.lastIndexOf(u'.');
  // A dot before the last slash belongs to a folder: "a.b/readme" has no extension. The dot is
  // kept, so "x.jpg" gives ".JPG".
  return Dot > Slash ? I.Name.mid(Dot).toUpper() : QString();
}

} // namespace

int NatCompareRight(QStringView A, QStringView B) {
  // Remembers the first differing digit, which counts only if both runs end together. For "123"
  // and "45" it becomes -1 at once, but the second run ends first and the result is 1.
  int Bias = 0;
  for (qsizetype I = 0;; ++I) {
    const char16_t CA = At(A, I), CB = At(B, I);
    const bool DA = IsDigit(CA), DB = IsDigit(CB);
    if (!DA && !DB)
      return Bias;
    if (!DA)
      return -1;
    if (!DB)
      return 1;
    if (Bias == 0 && CA != CB)
      Bias = CA < CB ? -1 : 1;
  }
}

int NatCompareText(const QString &A, const QString &B) {
  const QStringView VA(A), VB(B);
  qsizetype IA = 0, IB = 0;
  for (;;) {
    if (IsDigit(At(VA, IA)) && IsDigit(At(VB, IB))) {
      // Leading zeros would make a run look longer and so larger. With them skipped, "007" and "7"
      // compare equal, and a run of zeros alone becomes empty, below "1".
      while (At(VA, IA) == u'0')
        ++IA;
      while (At(VB, IB) == u'0')
        ++IB;
      // Decides "img2" before "img10", as one digit is a shorter run than two. On 0 the runs are
      // identical, and the steps below pass their digits in pairs.
      const int R = NatCompareRight(VA.mid(IA), VB.mid(IB));
      if (R != 0)
        return R;
    }
    const char16_t CA = Ordinal(At(VA, IA)), CB = Ordinal(At(VB, IB));
    // Both texts have ended without a difference. If one alone has ended, its 0 ranks below the
    // other's character, so "a" comes before "ab".
    if (CA == 0 && CB == 0)
      return 0;
    if (CA < CB)
      return -1;
    if (CA > CB)
      return 1;
    ++IA;
    ++IB;
  }
}

int CompareItemsByName(const TFileSortItem &A, const TFileSortItem &B) {
  return NatCompareText(UpperName(A), UpperName(B));
}

int CompareItemsBySize(const TFileSortItem &A, const TFileSortItem &B) {
  if (A.Size != B.Size)
    return A.Size < B.Size ? -1 : 1;
  return CompareItemsByName(A, B);
}

int CompareItemsByDate(const TFileSortItem &A, const TFileSortItem &B) {
  if (A.Time != B.Time)
    return A.Time < B.Time ? -1 : 1;
  return CompareItemsByName(A, B);
}

int CompareItemsByType(const TFileSortItem &A, const TFileSortItem &B) {
  // Putting the extension in front makes it the leading key: "b.bmp" becomes ".BMPB.BMP" and sorts
  // before "a.jpg", which becomes ".JPGA.JPG". Items without an extension are keyed by name alone.
  const int R = NatCompareText(UpperExt(A) + UpperName(A), UpperExt(B) + UpperName(B));
  return R != 0 ? R : CompareItemsByName(A, B);
}

int CompareItemsByNameDesc(const TFileSortItem &A, const TFileSortItem &B) {
  // Descending order swaps the arguments, so in the comparators below the name that breaks a tie
  // is reversed as well.
  return CompareItemsByName(B, A);
}
int CompareItemsBySizeDesc(const TFileSortItem &A, const TFileSortItem &B) {
  return CompareItemsBySize(B, A);
}
int CompareItemsByDateDesc(const TFileSortItem &A, const TFileSortItem &B) {
  return CompareItemsByDate(B, A);
}
int CompareItemsByTypeDesc(const TFileSortItem &A, const TFileSortItem &B) {
  return CompareItemsByType(B, A);
}

TFileSortCompare FileSortCompareOf(int SortChoice) {
  static const TFileSortCompare Table[] = {nullptr,
                                           CompareItemsByName,
                                           CompareItemsBySize,
                                           CompareItemsByDate,
                                           CompareItemsByType,
                                           CompareItemsByNameDesc,
                                           CompareItemsBySizeDesc,
                                           CompareItemsByDateDesc,
                                           CompareItemsByTypeDesc};
  // The bounds match the nine table entries; extend both together. Callers must test for nullptr
  // before calling the result.
  return SortChoice >= 0 && SortChoice <= 8 ? Table[SortChoice] : nullptr;
}
