/*
 * Decodes the directories of an EXIF block held in Data into tag records and remembered positions,
 * and patches values in place. ProcessDirectory hands its entries to ProcessEntry, which calls
 * ProcessDirectory again for tags that point to another directory; FVisited and FEntriesRead are
 * shared by the whole walk and bound it. Data and BigEndian must be set before the walk starts.
 * The lookups by name read the records in FTags, while the patch methods write to Data at
 * positions the walk stored, so they depend on a walk having run.
 */
#include "formats/exif/ImageInfo.h"

#include <cmath>
#include <cstring>

#include "formats/exif/ExifTags_p.h"
#include "formats/exif/ImgData.h"
#include "platform/base/Exceptions.h"

namespace {

TW_DECLARE_EXCEPTION(EExifRange, Exception)

constexpr int MaxDepth = 32; // nested directories followed at most
// Directories and entries read per walk at most: a camera writes a handful of directories and a
// few hundred entries; crafted ones that point into each other could otherwise multiply them.
constexpr int MaxDirectories = 256;
constexpr int64_t MaxEntries = 65536;
// Limits only the text that FormatValue builds; a record's RawBytes keep the full value.
constexpr int MaxShownValues = 128;

// Gives 0 when the value is not wholly inside Raw. The bytes are put in little-endian order first,
// so memcpy yields the right number on a little-endian host: big-endian 3F 80 00 00 becomes 00 00
// 80 3F, which is 1.0.
double FloatOf(const QByteArray &Raw, int Type, int Index, bool BigEndian) {
  const int Size = Type == 11 ? 4 : 8;
  if (int64_t(Index + 1) * Size > Raw.size())
    return 0;
  uint8_t B[8];
  for (int K = 0; K < Size; ++K)
    B[K] = uint8_t(Raw[Index * Size + (BigEndian ? Size - 1 - K : K)]);
  if (Size == 4) {
    float F;
    std::memcpy(&F, B, 4);
    return F;
  }
  double D;
  std::memcpy(&D, B, 8);
  return D;
}

} // namespace

uint32_t tEndInd::ReadWord(int64_t P) const {
  if (!Inside(P, 2))
    throw EExifRange(QString());
  // P counts from 1, so the first byte is at index P - 1. Bytes 01 02 give 258 in big-endian order
  // and 513 in little-endian order.
  const uint8_t A = uint8_t(Data[int(P - 1)]), B = uint8_t(Data[int(P)]);
  return BigEndian ? (uint32_t(A) << 8) | B : (uint32_t(B) << 8) | A;
}

uint32_t tEndInd::ReadLong(int64_t P) const {
  if (!Inside(P, 4))
    throw EExifRange(QString());
  uint32_t V = 0;
  // Takes the most significant byte first: offset 0 in big-endian data, offset 3 in little-endian
  // data.
  for (int K = 0; K < 4; ++K)
    V = (V << 8) | uint8_t(Data[int(P - 1 + (BigEndian ? K : 3 - K))]);
  return V;
}

TImageInfo::TImageInfo(TimgData *Owner, int ReadLevel) : FOwner(Owner), FReadLevel(ReadLevel) {
  FTags.reserve(25);
}

// An unreadable count ends this directory only, as the exception is caught here and the caller
// goes on with its next entry.
void TImageInfo::ProcessDirectory(int64_t Start, int64_t Base, int Kind, int64_t Limit, int Depth) {
  if (FVisited.size() >= MaxDirectories)
    return;
  // Recorded before any entry is read, so that a pointer back to this directory from within it is
  // found by ProcessEntry and not followed.
  FVisited.append(QStringLiteral("[%1:%2]").arg(Base).arg(Start));
  try {
    const int64_t Count = ReadWord(Start);
    // Two count bytes, then 12 bytes per entry: with Start 17 and two entries End is 43, so 26
    // bytes must be present.
    const int64_t End = Start + 2 + 12 * Count;
    // The entries must lie wholly inside S.
    if (!Inside(Start, End - Start)) {
      if (FOwner)
        FOwner->SetErrorText(QStringLiteral("Illegally sized directory"));
      return;
    }
    for (int64_t I = 0; I < Count && FEntriesRead < MaxEntries; ++I) {
      // Counted before the entry is decoded, so malformed entries use up the budget too.
      ++FEntriesRead;
      try {
        ProcessEntry(Start + 2 + 12 * I, Base, Kind, Limit, Depth);
      } catch (const Exception &) {
        // A malformed entry is skipped.
      }
    }
  } catch (const Exception &) {
  }
}

// An entry holds its tag at E, type at E + 2, count at E + 4, and at E + 8 the value or its
// offset. A read outside Data throws, and ProcessDirectory then skips the rest of this entry.
void TImageInfo::ProcessEntry(int64_t E, int64_t Base, int Kind, int64_t Limit, int Depth) {
  const int Tag = int(ReadWord(E));
  const int Type = int(ReadWord(E + 2));
  const int64_t Count = ReadLong(E + 4);
  // Computed in 64 bits: a 32-bit count times at most 8 bytes cannot overflow. An unknown type and
  // a zero count both give 0.
  const int64_t Size = Count * ExifTypeSize(Type);
  if (Size == 0)
    return;
  // Up to four bytes are stored in the entry itself; a longer value is found through its offset.
  // With Base 9 an offset of 26 leads to position 35.
  const int64_t P = Size <= 4 ? E + 8 : int64_t(ReadLong(E + 8)) + Base;
  if (!Inside(P, Size))
    return; // a value not wholly inside S
  const QByteArray Raw = Data.mid(int(P - 1), int(Size));
  if (Tag == 0x011A)
    XResolutionPos = P;
  else if (Tag == 0x011B)
    YResolutionPos = P;
  else if (Tag == 0x0128)
    ResolutionUnitPos = P;

  const TExifTagDef &Def = LookupTagEntry(Tag, Kind == 1 ? edkGPS : edkMain);
  const QString ValueTexts = Def.ValueTexts ? QString::fromUtf8(Def.ValueTexts) : QString();
  const QString Pattern = Def.Pattern ? QString::fromUtf8(Def.Pattern) : QString();
  QString Text;
  // Texts are made at levels 2 and 255, records at 4 and 255; at level 4 a record therefore has
  // its raw bytes but an empty DisplayText.
  if (FReadLevel == 2 || FReadLevel == 255) {
    if (Type == 2) {
      QByteArray T = Raw;
      if (T.endsWith('\0'))
        T.chop(1);
      Text = ExifBytesToText(T);
    } else if (Type == 7) {
      const int Zero = Raw.indexOf('\0');
      Text = QLatin1Char('"') + ExifBytesToText(Zero >= 0 ? Raw.left(Zero) : Raw) + QLatin1Char('"');
    } else {
      Text = FormatValue(Raw, Type, ValueTexts, Pattern);
    }
    // The first eight bytes of a user comment name its character code and are not shown. The
    // trimmed text replaces the one built above and skips CleanDisplayText, so it is not cut to 50
    // characters.
    if (Tag == 0x9286 && Kind == 0) {
      QString T = ExifBytesToText(Raw.mid(8));
      while (!T.isEmpty() && T.back().unicode() <= 32)
        T.chop(1);
      while (!T.isEmpty() && T.front().unicode() <= 32)
        T.remove(0, 1);
      Text = T;
    } else if (Def.Tag != 0 && Def.Formatter) {
      Text = Def.Formatter(Text, Raw, BigEndian);
    } else {
      Text = CleanDisplayText(Text);
    }
  }

  // In a GPS directory the same tag numbers are neither remembered nor followed as pointers.
  if (Kind == 0) {
    switch (Tag) {
    case 0x0100:
    case 0xA002:
      WidthType = Type;
      // Both tags share these fields, so the entry met last wins. A single SHORT or LONG lies at E
      // + 8, and SetImageSize patches only these two types.
      WidthPos = E + 8;
      WidthValue = std::llround(NumericValue(Raw, Type));
      break;
    case 0x0101:
    case 0xA003:
      HeightType = Type;
      HeightPos = E + 8;
      HeightValue = std::llround(NumericValue(Raw, Type));
      break;
    case 0x010F: {
      QByteArray T = Raw;
      while (T.endsWith('\0'))
        T.chop(1);
      CameraMake = ExifBytesToText(T).left(32);
      break;
    }
    case 0x0132: DateTimePos = P; break;
    case 0x9003: DateTimeOriginalPos = P; break;
    case 0x9004: DateTimeDigitizedPos = P; break;
    case 0x927C:
      MakerNote = Raw;
      MakerNotePos = TiffMode ? P + 16 : P;
      // Compares CameraMake, so the maker is recognised only if tag 0x010F was met earlier in the
      // walk.
      ReadMakerNote();
      break;
    default: break;
    }
    if (Tag == 0x014A || Tag == 0x8769 || Tag == 0xA005 || Tag == 0x8825) {
      const int64_t Sub = Base + int64_t(ReadLong(P));
      // Must have the same form as the keys ProcessDirectory appends, or the check for visited
      // directories would miss. Base 9 and offset 200 give "[9:209]".
      const QString Key = QStringLiteral("[%1:%2]").arg(Base).arg(Sub);
      if (Depth < MaxDepth && !FVisited.contains(Key))
        ProcessDirectory(Sub, Base, Tag == 0x8825 ? 1 : 0, Limit, Depth + 1);
    }
  }

  if ((FReadLevel == 4 || FReadLevel == 255) && Def.Tag != 0) {
    TTagEntry T;
    T.TagSet = Kind;
    T.ValueType = Type;
    // Equals the record's index in FTags. A directory pointer is stored after its directory was
    // walked, so the records found there come before it.
    T.RecordNumber = int(FTags.size());
    T.TagNumber = Def.Tag;
    T.TagName = QString::fromLatin1(Def.Name);
    T.Description = T.TagName;
    T.ValueTexts = ValueTexts;
    T.DisplayText = Text;
    T.RawBytes = Raw;
    T.RawPosition = P;
    T.FormatPattern = Pattern;
    T.RawSize = Size;
    if (FTags.size() == FTags.capacity())
      FTags.reserve(FTags.size() + 25);
    FTags.push_back(T);
  }
}

// Maker notes are recognised by the camera maker only; nothing in them is decoded.
void TImageInfo::ReadMakerNote() {
  static const char *const Makers[] = {"NIKON", "OLYMP", "CASIO", "FUJIF",
                                       "CANON", "SEIKO", "SANYO", "MINOL"};
  // Five characters are compared, so a longer make matches by its beginning.
  const QString Make = CameraMake.toUpper().left(5);
  MakerNoteMaker.clear();
  for (const char *M : Makers)
    if (Make == QLatin1String(M))
      MakerNoteMaker = Make;
}

QString TImageInfo::FormatValue(const QByteArray &Raw, int Type, const QString &ValueTexts,
                                const QString &Pattern) const {
  const int Size = ExifTypeSize(Type);
  if (Size == 0)
    return QString();
  const int Count = int(std::min<int64_t>(Raw.size() / Size, MaxShownValues));
  QStringList Items;
  for (int I = 0; I < Count; ++I) {
    switch (Type) {
    case 5:
    case 10:
      Items << QStringLiteral("%1/%2")
                   .arg(ExifInteger(Raw, Type, 2 * I, BigEndian))
                   .arg(ExifInteger(Raw, Type, 2 * I + 1, BigEndian));
      break;
    case 11:
    case 12: Items << QStringLiteral("-9999.99"); break;
    default: {
      const int64_t V = ExifInteger(Raw, Type, I, BigEndian);
      // With a value table, a number it does not list gives an empty item, not the number.
      Items << (ValueTexts.isEmpty() ? QString::number(V) : LookupValueText(ValueTexts, V));
    }
    }
  }
  const QString Text = Items.join(QStringLiteral(", "));
  if (Pattern.isEmpty())
    return Text;
  // The pattern gets the whole joined text, but only the first value as its number.
  return ApplyPattern(Pattern, Text, NumericValue(Raw, Type));
}

// Uses the first value only. A zero denominator gives 0 in place of a division by zero, as does a
// type without a number.
double TImageInfo::NumericValue(const QByteArray &Raw, int Type) const {
  switch (Type) {
  case 1:
  case 3:
  case 4:
  case 6:
  case 8:
  case 9: return double(ExifInteger(Raw, Type, 0, BigEndian));
  case 5:
  case 10: {
    const int64_t D = ExifInteger(Raw, Type, 1, BigEndian);
    return D == 0 ? 0 : double(ExifInteger(Raw, Type, 0, BigEndian)) / double(D);
  }
  case 11:
  case 12: return FloatOf(Raw, Type, 0, BigEndian);
  default: return 0;
  }
}

int TImageInfo::FindTagIndex(const QString &Name) const {
  for (size_t I = 0; I < FTags.size(); ++I)
    if (FTags[I].TagName.compare(Name, Qt::CaseInsensitive) == 0)
      return int(I);
  return -1;
}

// The pointer refers into FTags and stays owned by this object; a further walk may move the
// records and leave it dangling.
const TTagEntry *TImageInfo::GetTagByName(const QString &Name) const {
  const int I = FindTagIndex(Name);
  return I >= 0 ? &FTags[size_t(I)] : nullptr;
}

QString TImageInfo::GetTagText(const QString &Name) const {
  const TTagEntry *T = GetTagByName(Name);
  return T ? T->DisplayText : QString();
}

int TImageInfo::GetTagInteger(const QString &Name) const {
  const TTagEntry *T = GetTagByName(Name);
  return T ? int(std::llround(NumericValue(T->RawBytes, T->ValueType))) : 0;
}

TDateTime TImageInfo::GetDateTimeOriginal() const {
  if (DateTimeOriginalPos > 0)
    return ReadDateAt(DateTimeOriginalPos);
  if (DateTimeDigitizedPos > 0)
    return ReadDateAt(DateTimeDigitizedPos);
  return 0;
}

// Reads "YYYY:MM:DD HH:MM:SS" by position, counted from 1, without checking the separators. A part
// that is no number or out of range gives 0.
TDateTime TImageInfo::ExifTextToDateTime(const QString &Text) {
  auto Part = [&Text](int From, int Length, int &Out) {
    bool Ok = false;
    Out = Text.mid(From - 1, Length).toInt(&Ok);
    // The size test refuses a part that is cut short: 18 characters end in a single seconds digit,
    // which would otherwise be read as a full value.
    return Ok && Text.size() >= From - 1 + Length;
  };
  int Y, Mo, D, H, Mi, S;
  if (!Part(1, 4, Y) || !Part(6, 2, Mo) || !Part(9, 2, D) || !Part(12, 2, H) || !Part(15, 2, Mi) ||
      !Part(18, 2, S))
    return 0;
  TDateTime Date = 0, Time = 0;
  if (!TryEncodeDate(Y, Mo, D, Date) || !TryEncodeTime(H, Mi, S, 0, Time))
    return 0;
  return Date + Time;
}

TDateTime TImageInfo::ReadDateAt(int64_t P) const {
  if (!Inside(P, 19))
    return 0;
  return ExifTextToDateTime(QString::fromLatin1(Data.mid(int(P - 1), 19)));
}

void TImageInfo::WriteDateAt(int64_t P, TDateTime Value) {
  if (!Inside(P, 19))
    return;
  int Y, Mo, D, H, Mi, S, Ms;
  // Rounds to whole seconds first, because a binary fraction of a day can fall just below a second
  // and would then decode as the one before.
  DecodeDateTime(std::round(Value * 86400.0) / 86400.0, Y, Mo, D, H, Mi, S, Ms);
  const QByteArray T = QStringLiteral("%1:%2:%3 %4:%5:%6")
                           .arg(Y, 4, 10, QLatin1Char('0'))
                           .arg(Mo, 2, 10, QLatin1Char('0'))
                           .arg(D, 2, 10, QLatin1Char('0'))
                           .arg(H, 2, 10, QLatin1Char('0'))
                           .arg(Mi, 2, 10, QLatin1Char('0'))
                           .arg(S, 2, 10, QLatin1Char('0'))
                           .toLatin1();
  // Exactly 19 bytes replace 19, so the positions and offsets after them stay valid.
  Data.replace(int(P - 1), 19, T.left(19));
}

void TImageInfo::PutWord(uint32_t Value, int64_t P) {
  if (!Inside(P, 2))
    throw EExifRange(QString());
  const char Hi = char(Value >> 8), Lo = char(Value);
  Data[int(P - 1)] = BigEndian ? Hi : Lo;
  Data[int(P)] = BigEndian ? Lo : Hi;
}

void TImageInfo::PutLong(uint32_t Value, int64_t P) {
  if (!Inside(P, 4))
    throw EExifRange(QString());
  for (int K = 0; K < 4; ++K)
    Data[int(P - 1 + K)] = char(Value >> (8 * (BigEndian ? 3 - K : K)));
}

// Writes the first value only, and only for types of two or four bytes. The record's RawBytes are
// a separate copy, so GetTagInteger still gives the old number afterwards.
bool TImageInfo::SetTagValue(const QString &Name, int Value) {
  const TTagEntry *T = GetTagByName(Name);
  if (!T)
    return false;
  try {
    const int Size = ExifTypeSize(T->ValueType);
    if (Size == 2)
      PutWord(uint32_t(Value), T->RawPosition);
    else if (Size == 4)
      PutLong(uint32_t(Value), T->RawPosition);
    else
      return false;
  } catch (const Exception &) {
    return false;
  }
  return true;
}

void TImageInfo::SetResolution(int X, int Y) {
  try {
    if (XResolutionPos > 0 && X > 0) {
      // A resolution is a rational: 300 is stored as 300/1, the denominator four bytes after the
      // numerator.
      PutLong(uint32_t(X), XResolutionPos);
      PutLong(1, XResolutionPos + 4);
    }
    if (YResolutionPos > 0 && Y > 0) {
      PutLong(uint32_t(Y), YResolutionPos);
      PutLong(1, YResolutionPos + 4);
    }
    if (ResolutionUnitPos > 0)
      PutWord(2, ResolutionUnitPos);
  } catch (const Exception &) {
  }
}

void TImageInfo::SetImageSize(int Width, int Height) {
  if (WidthValue <= 0 || HeightValue <= 0 || (WidthValue == Width && HeightValue == Height))
    return;
  try {
    // Patched only when both sides have the same type, so that one width of write fits both.
    if (WidthType == 3 && HeightType == 3) {
      PutWord(uint32_t(Width), WidthPos);
      PutWord(uint32_t(Height), HeightPos);
    } else if (WidthType == 4 && HeightType == 4) {
      PutLong(uint32_t(Width), WidthPos);
      PutLong(uint32_t(Height), HeightPos);
    } else {
      return;
    }
    // Kept in step with Data, so that a second call with the same size returns early.
    WidthValue = Width;
    HeightValue = Height;
  } catch (const Exception &) {
  }
}
