/*
 * Reads and writes a little-endian stream of annotation marks. Reading holds one pending mark,
 * made of its attribute bytes and the named blocks that follow them; the next attribute record or
 * the end of the stream turns it into an object. Writing keeps the same order, attributes first
 * and then the blocks that the mark type calls for. Font heights are rescaled on reading from the
 * stored resolution to the screen's, so saving stores the screen's resolution with the text.
 */
#include "imagecore/PxImagingAnnot.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "imagecore/DIB.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxGeometry.h"
#include "imagecore/PxScreen.h"

namespace {

constexpr uint32_t RecDefaultBlock = 2;
constexpr uint32_t RecAttributes = 5;
constexpr uint32_t RecMarkBlock = 6;

uint32_t U32(const uint8_t *P) {
  return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
}
int32_t S32(const uint8_t *P) {
  return int32_t(U32(P));
}
void Put32(QByteArray &B, uint32_t V) {
  const char C[4] = {char(V), char(V >> 8), char(V >> 16), char(V >> 24)};
  B.append(C, 4);
}

// The screen's resolution; 96 without a screen.
void ScreenPPI(int &X, int &Y) {
  if (!ScreenResolution(X, Y))
    X = Y = 96;
}

using TBlocks = std::map<std::string, QByteArray>;

// A named block record's body (after type and size word): name, data size, [4 bytes], data.
// False when it does not fit in the bytes left.
bool ReadNamedBlock(const uint8_t *D, int64_t Size, int64_t &Pos, bool ExtraWord, TBlocks &Into) {
  const int64_t Head = 12 + (ExtraWord ? 4 : 0);
  if (Size - Pos < Head)
    return false;
  const char *Name = reinterpret_cast<const char *>(D + Pos);
  // A name of full length, such as "OiAnoDat", fills its 8 bytes and has no terminating zero, so
  // the length must be capped.
  const std::string Key(Name, strnlen(Name, 8));
  const int32_t Length = S32(D + Pos + 8);
  Pos += Head;
  // Pos is already past the head here, so Length is measured against the data bytes alone. A later
  // block of the same name replaces the earlier one.
  if (Length < 0 || Length > Size - Pos)
    return false;
  Into[Key] = QByteArray(reinterpret_cast<const char *>(D + Pos), Length);
  Pos += Length;
  return true;
}

void NamedRecord(QByteArray &Out, uint32_t Type, const char *Name, const QByteArray &Data) {
  Put32(Out, Type);
  // The size word covers only the name (8 bytes) and the data size (4), not the data.
  Put32(Out, 12);
  char N[8] = {};
  std::memcpy(N, Name, strnlen(Name, 8));
  Out.append(N, 8);
  Put32(Out, uint32_t(Data.size()));
  Out.append(Data);
}

QByteArray ZeroText(const QByteArray &Text) {
  QByteArray B = Text;
  B.append('\0');
  return B;
}

} // namespace

TPxImagingObject::TPxImagingObject() = default;
// Defined here because the header only declares TPxBitmap, while unique_ptr needs the complete
// type to delete the image.
TPxImagingObject::~TPxImagingObject() = default;

uint32_t TPxImagingObject::MarkType() const {
  return U32(Attributes);
}

int32_t TPxImagingObject::FontHeight() const {
  return S32(Attributes + 48);
}

void TPxImagingObject::SetFontHeight(int32_t Value) {
  // Shifting an unsigned copy stores negative heights in two's complement too: -16 becomes F0 FF
  // FF FF.
  for (int I = 0; I < 4; ++I)
    Attributes[48 + I] = uint8_t(uint32_t(Value) >> (8 * I));
}

TPxImagingAnnot::TPxImagingAnnot() = default;
TPxImagingAnnot::~TPxImagingAnnot() = default;

void TPxImagingAnnot::Clear() {
  FObjects.clear();
}

void TPxImagingAnnot::Add(std::unique_ptr<TPxImagingObject> Object) {
  FObjects.push_back(std::move(Object));
}

void TPxImagingAnnot::Assign(const TPxImagingAnnot *Source) {
  if (!Source || Source == this)
    return;
  Clear();
  for (const auto &S : Source->FObjects) {
    auto O = std::make_unique<TPxImagingObject>();
    std::memcpy(O->Attributes, S->Attributes, sizeof O->Attributes);
    O->Points = S->Points;
    O->HasText = S->HasText;
    O->Text = S->Text;
    if (S->Image) {
      O->Image = std::make_unique<TPxBitmap>();
      O->Image->Assign(S->Image.get());
    }
    Add(std::move(O));
  }
}

void TPxImagingAnnot::LoadFromTagData(const void *Data, int64_t Size) {
  const auto *D = static_cast<const uint8_t *>(Data);
  if (!D || Size < 8)
    return;
  // A zero in the second header word means that named blocks carry four more bytes between data
  // size and data. SaveToTagData writes 1 there and leaves them out.
  const bool ExtraWord = U32(D + 4) == 0;
  uint8_t Attr[TPxImagingObject::AttributeSize] = {};
  TBlocks Defaults, Current;
  int VertPPI = 0, HorzPPI = 0;
  ScreenPPI(HorzPPI, VertPPI);

  auto Commit = [&]() {
    const uint32_t Type = U32(Attr);
    // Type 0 means that no mark is pending, as at the first attribute record, when Attr is still
    // zero.
    if (Type < 1)
      return;
    auto O = std::make_unique<TPxImagingObject>();
    std::memcpy(O->Attributes, Attr, sizeof Attr);
    const auto Block = [&](const char *Name) -> const QByteArray * {
      const auto I = Current.find(Name);
      return I == Current.end() ? nullptr : &I->second;
    };
    if (Type == 1) {
      if (const QByteArray *Dib = Block("OiDIB")) {
        auto Image = std::make_unique<TPxBitmap>();
        bool Decoded = false;
        DIBToBitmap(reinterpret_cast<const uint8_t *>(Dib->constData()), Dib->size(), Image.get(), &Decoded);
        // When decoding fails the mark is still added, only without its image.
        if (Decoded)
          O->Image = std::move(Image);
      }
    } else if (Type == 3 || Type == 4) {
      if (const QByteArray *A = Block("OiAnoDat"); A && A->size() >= 8) {
        const auto *P = reinterpret_cast<const uint8_t *>(A->constData());
        const int32_t N = S32(P + 4);
        // The product is taken in 64 bits so that a huge count cannot wrap. Three points need 24
        // bytes after the two count words; if they are not there, the mark gets no points.
        if (N >= 0 && int64_t(N) * 8 <= A->size() - 8)
          for (int32_t I = 0; I < N; ++I)
            O->Points.push_back({S32(P + 8 + 8 * I), S32(P + 12 + 8 * I)});
      }
    } else if (Type >= 7 && Type <= 10) {
      if (const QByteArray *T = Block("OiAnText"); T && T->size() >= 16) {
        const auto *P = reinterpret_cast<const uint8_t *>(T->constData());
        const int32_t R = S32(P + 8);
        const int32_t L = S32(P + 12);
        if (L >= 0 && L <= T->size() - 16) {
          QByteArray Text = T->mid(16, L);
          const int Zero = Text.indexOf('\0');
          O->Text = Zero >= 0 ? Text.left(Zero) : Text;
          O->HasText = true;
        }
        // The height was stored for resolution R; R <= 0 keeps it.
        if (R > 0)
          O->SetFontHeight(RoundHalfEven(72000.0 / R * O->FontHeight() / VertPPI));
      }
    }
    Add(std::move(O));
  };

  int64_t Pos = 8;
  while (Size - Pos >= 8) {
    const uint32_t Type = U32(D + Pos);
    Pos += 8; // type and size word
    bool Ok = true;
    if (Type == RecDefaultBlock) {
      Ok = ReadNamedBlock(D, Size, Pos, ExtraWord, Defaults);
    } else if (Type == RecMarkBlock) {
      Ok = ReadNamedBlock(D, Size, Pos, ExtraWord, Current);
    } else if (Type == RecAttributes) {
      // The finished mark must be committed before its blocks are cleared and Attr is overwritten.
      Commit();
      Current.clear();
      Ok = Size - Pos >= TPxImagingObject::AttributeSize;
      if (Ok) {
        std::memcpy(Attr, D + Pos, sizeof Attr);
        Pos += TPxImagingObject::AttributeSize;
      } else {
        // The previous mark has just been committed; with Attr zeroed, the final Commit does not
        // add it a second time.
        std::memset(Attr, 0, sizeof Attr);
      }
    }
    if (!Ok)
      break;
  }
  // No attribute record follows the last mark, so it is committed here, also after a block that
  // did not fit.
  Commit();
}

QByteArray TPxImagingAnnot::SaveToTagData() const {
  QByteArray Out;
  if (FObjects.empty())
    return Out;
  int HorzPPI = 0, VertPPI = 0;
  ScreenPPI(HorzPPI, VertPPI);
  Put32(Out, 0);
  Put32(Out, 1);
  NamedRecord(Out, RecDefaultBlock, "OiGroup", ZeroText("0"));
  NamedRecord(Out, RecDefaultBlock, "OiIndex", ZeroText("1"));
  for (size_t I = 0; I < FObjects.size(); ++I) {
    const TPxImagingObject &O = *FObjects[I];
    Put32(Out, RecAttributes);
    Put32(Out, TPxImagingObject::AttributeSize);
    Out.append(reinterpret_cast<const char *>(O.Attributes), TPxImagingObject::AttributeSize);
    const uint32_t Type = O.MarkType();
    if (Type == 1) {
      QByteArray A;
      for (uint32_t V : {1u, 1000u, uint32_t(HorzPPI), uint32_t(VertPPI), uint32_t(HorzPPI), uint32_t(VertPPI), 0u, 0u})
        Put32(A, V);
      A.append(24, '\0');
      NamedRecord(Out, RecMarkBlock, "OiAnoDat", A);
      // A mark whose image could not be decoded has none, and is written without this block.
      if (O.Image)
        NamedRecord(Out, RecMarkBlock, "OiDIB", BitmapToDIB(O.Image.get(), 0, 0, 0, 0, HorzPPI));
    } else if (Type == 3 || Type == 4) {
      QByteArray A;
      Put32(A, uint32_t(O.Points.size()));
      // The count is written twice; LoadFromTagData uses this second one, at offset 4.
      Put32(A, uint32_t(O.Points.size()));
      for (const auto &P : O.Points) {
        Put32(A, uint32_t(P.X));
        Put32(A, uint32_t(P.Y));
      }
      NamedRecord(Out, RecMarkBlock, "OiAnoDat", A);
    } else if (Type >= 7 && Type <= 10) {
      QByteArray A;
      // The length leaves out the terminating zero that is appended after the text. At 96 dpi the
      // third word is 72000 / 96 = 750, the value that reading takes as R.
      for (uint32_t V : {0u, 1000u, uint32_t(72000 / VertPPI), uint32_t(O.Text.size())})
        Put32(A, V);
      A.append(ZeroText(O.Text));
      NamedRecord(Out, RecMarkBlock, "OiAnText", A);
    }
    NamedRecord(Out, RecMarkBlock, "OiGroup", ZeroText("0"));
    NamedRecord(Out, RecMarkBlock, "OiIndex", ZeroText(QByteArray::number(qulonglong(I))));
  }
  return Out;
}
