// TPxTextEngine: content, formats, caret moves, editing keys and formatting.
#include "controls/PxTextControlEngine.h"

#include <algorithm>

#include "platform/base/VirtualKeys.h"

namespace {

// Counts the space and all control characters, line feeds included, so callers that must stop at a
// line end test for it themselves. A no-break space is not blank here.
bool Blank(QChar C) {
  return C.unicode() <= 32;
}

} // namespace

TPxTextEngine::TPxTextEngine() {
  FCurrent = DefaultFormat();
}

TPxTextEngine::~TPxTextEngine() = default;

// Only stores the values: text already present keeps its formats, and FCurrent takes the new
// defaults at Reset.
void TPxTextEngine::SetDefaultFont(const QString &Face, int32_t Height, uint8_t Style, TColor Color) {
  FDefFace = Face;
  FDefHeight = Height;
  FDefStyle = Style;
  FDefColor = Color;
}

void TPxTextEngine::SetDefaultBackground(TColor Color, uint8_t BrushStyle) {
  FDefBack = Color;
  FDefBrush = BrushStyle;
}

TPxCharFormatRec TPxTextEngine::DefaultFormat() const {
  TPxCharFormatRec R;
  R.SetFaceName(FDefFace);
  R.Height = FDefHeight;
  R.Style = FDefStyle;
  R.Color = FDefColor;
  R.BackColor = FDefBack;
  R.BrushStyle = FDefBrush;
  R.Align = DefaultAlign;
  return R;
}

// Takes the three parts unchecked. Reset has to follow: it validates the indices, rebuilds the
// counts and sizes the layout arrays to the new text.
void TPxTextEngine::SetContent(QString Text, std::vector<int32_t> Index, std::vector<TPxCharFormatRec> Formats) {
  FText = std::move(Text);
  FIndex = std::move(Index);
  FFormats = std::move(Formats);
}

// Moves the content out and leaves an empty engine. The caret, selection and layout arrays are
// reset too, so that none refers to text that is gone.
void TPxTextEngine::TakeContent(QString &Text, std::vector<int32_t> &Index, std::vector<TPxCharFormatRec> &Formats) {
  Text = std::move(FText);
  Index = std::move(FIndex);
  Formats = std::move(FFormats);
  FText.clear();
  FIndex.clear();
  FFormats.clear();
  FCaret = FSelStart = FSelEnd = 0;
  ResetCaches(0);
}

// Makes content from outside consistent. The counts are rebuilt from the indices, whatever the
// records carried, since CompactFormats decides by them what to keep.
void TPxTextEngine::Reset() {
  FSelStart = FSelEnd = 0;
  FCaret = 0;
  const size_t N = size_t(FText.size());
  // Indices that do not fit the text or the list are not used: one default format instead.
  bool Usable = FIndex.size() == N && !FFormats.empty();
  for (size_t I = 0; Usable && I < N; ++I)
    Usable = FIndex[I] >= 0 && size_t(FIndex[I]) < FFormats.size();
  if (!Usable) {
    FIndex.assign(N, 0);
    FFormats.clear();
    if (N) {
      FFormats.push_back(DefaultFormat());
      FFormats.back().RefCount = int32_t(N);
    }
  } else {
    for (TPxCharFormatRec &F : FFormats)
      F.RefCount = 0;
    for (int32_t I : FIndex)
      ++FFormats[size_t(I)].RefCount;
  }
  ResetCaches(0);
  FCurrent = DefaultFormat();
  if (N && !OneFormat)
    FCurrent = FFormats[size_t(FIndex[0])];
}

// Drops formats no character uses and renumbers the rest. Counts 2, 0, 1 give the map 0, -1, 1, so
// index 2 becomes 1. An index without a kept format falls to 0. The counts must be right
// beforehand.
void TPxTextEngine::CompactFormats() {
  std::vector<int32_t> Map(FFormats.size(), -1);
  std::vector<TPxCharFormatRec> Kept;
  for (size_t I = 0; I < FFormats.size(); ++I)
    if (FFormats[I].RefCount > 0) {
      Map[I] = int32_t(Kept.size());
      Kept.push_back(FFormats[I]);
    }
  for (int32_t &I : FIndex)
    I = I >= 0 && size_t(I) < Map.size() && Map[size_t(I)] >= 0 ? Map[size_t(I)] : 0;
  FFormats = std::move(Kept);
}

// A negative index turns into a huge size_t and so fails the range test too, giving FCurrent. The
// reference may dangle once a format is added; copy the record before changing formats.
const TPxCharFormatRec &TPxTextEngine::FormatOf(int I) const {
  if (I < 0 || I >= int(FIndex.size()) || size_t(FIndex[size_t(I)]) >= FFormats.size())
    return FCurrent;
  return FFormats[size_t(FIndex[size_t(I)])];
}

// Formats are shared between characters, including those whose count has dropped to 0. A new one
// starts at 0 because SetCharFormat does the counting.
int TPxTextEngine::FindOrAddFormat(const TPxCharFormatRec &F) {
  for (size_t I = 0; I < FFormats.size(); ++I)
    if (FFormats[I].SameFormat(F))
      return int(I);
  FFormats.push_back(F);
  FFormats.back().RefCount = 0;
  return int(FFormats.size()) - 1;
}

// Gives character I the format F; the count of the one it had drops by one.
void TPxTextEngine::SetCharFormat(int I, const TPxCharFormatRec &F) {
  const int New = FindOrAddFormat(F);
  int32_t &Idx = FIndex[size_t(I)];
  // A character just inserted has index -1 and no old count to drop.
  if (Idx >= 0 && size_t(Idx) < FFormats.size() && FFormats[size_t(Idx)].RefCount > 0)
    --FFormats[size_t(Idx)].RefCount;
  Idx = New;
  ++FFormats[size_t(New)].RefCount;
}

// Fits the layout arrays to the text and marks everything from From on as not laid out (-1).
// Positions before From stay valid, as a change does not reach back beyond it unless the caller
// passes an earlier start.
void TPxTextEngine::ResetCaches(int From) {
  const size_t N = size_t(FText.size());
  FX.resize(N, -1);
  FTop.resize(N, -1);
  FW.resize(N, 0);
  FH.resize(N, 0);
  FAscent.resize(N, 0);
  for (size_t I = size_t(std::max(0, From)); I < N; ++I)
    FX[I] = FTop[I] = -1;
}

// True between the two halves of a surrogate pair. In a letter, a pair and a letter, the units are
// 0 to 3 and position 2 is inside the pair.
bool TPxTextEngine::IsLowHalf(int Pos) const {
  return Pos > 0 && Pos < FText.size() && FText[Pos].isLowSurrogate() && FText[Pos - 1].isHighSurrogate();
}

// Brings a position into 0 to the text length, the end included, and steps back out of a pair, so
// the caret cannot split a character.
int TPxTextEngine::Fix(int Pos) const {
  Pos = std::clamp(Pos, 0, int(FText.size()));
  return IsLowHalf(Pos) ? Pos - 1 : Pos;
}

void TPxTextEngine::SetCaret(int Pos) {
  FCaret = Fix(Pos);
}

// Accepts the ends in either order. An empty selection is stored as 0, 0. The caret is not moved.
void TPxTextEngine::SetSelection(int Start, int End) {
  Start = Fix(Start);
  End = Fix(End);
  if (Start > End)
    std::swap(Start, End);
  FSelStart = Start;
  FSelEnd = End;
  if (Start == End)
    FSelStart = FSelEnd = 0;
}

void TPxTextEngine::SelectAll() {
  SetSelection(0, int(FText.size()));
  FCaret = int(FText.size());
}

// Typing goes on in the format of the character before the caret; at the start of the text
// FCurrent stays as it was.
void TPxTextEngine::TakeCurrentFromCaret() {
  if (FCaret > 0 && !OneFormat)
    FCurrent = FormatOf(FCaret - 1);
}

// ---- Editing

void TPxTextEngine::InsertChar(QChar C) {
  // The text, the indices and the five layout arrays run in parallel, so each gets an entry at the
  // caret. The index starts at -1 and is set by SetCharFormat, which needs the entry to exist. A
  // surrogate pair arrives as two calls.
  FText.insert(FCaret, C);
  FIndex.insert(FIndex.begin() + FCaret, -1);
  FX.insert(FX.begin() + FCaret, -1);
  FTop.insert(FTop.begin() + FCaret, -1);
  FW.insert(FW.begin() + FCaret, 0);
  FH.insert(FH.begin() + FCaret, 0);
  FAscent.insert(FAscent.begin() + FCaret, 0);
  SetCharFormat(FCaret, FCurrent);
  ResetCaches(FCaret);
  ++FCaret;
}

void TPxTextEngine::InsertText(const QString &Text) {
  for (QChar C : Text)
    InsertChar(C);
}

// Removes one UTF-16 unit, so callers delete a pair with two calls. The format record stays in the
// list even at count 0, which keeps the other indices valid.
void TPxTextEngine::DeleteChar(int Pos) {
  if (Pos < 0 || Pos >= FText.size())
    return;
  const int32_t Idx = FIndex[size_t(Pos)];
  if (Idx >= 0 && size_t(Idx) < FFormats.size() && FFormats[size_t(Idx)].RefCount > 0)
    --FFormats[size_t(Idx)].RefCount;
  FText.remove(Pos, 1);
  FIndex.erase(FIndex.begin() + Pos);
  FX.erase(FX.begin() + Pos);
  FTop.erase(FTop.begin() + Pos);
  FW.erase(FW.begin() + Pos);
  FH.erase(FH.begin() + Pos);
  FAscent.erase(FAscent.begin() + Pos);
  if (FCaret > Pos)
    --FCaret;
  ResetCaches(Pos);
}

void TPxTextEngine::DeleteSelection() {
  if (!HasSelection())
    return;
  const int Start = FSelStart;
  // Runs backwards so that the positions still to be deleted do not shift.
  for (int I = FSelEnd - 1; I >= Start; --I)
    DeleteChar(I);
  FCaret = Start;
  FSelStart = FSelEnd = 0;
}

// Line feeds are filtered out as well; they come in through VK_RETURN. If nothing typeable
// remains, the selection is left alone.
void TPxTextEngine::TypeText(const QString &Text) {
  QString Keep;
  for (QChar C : Text)
    if (C.unicode() >= 32 && C.unicode() != 127)
      Keep.append(C);
  if (Keep.isEmpty())
    return;
  DeleteSelection();
  InsertText(Keep);
}

// ---- Moves

int TPxTextEngine::WordLeft(int Pos) const {
  const int N = int(FText.size());
  if (N == 0)
    return 0;
  // Looks at the character before the caret: a line feed there is a stop of its own. Otherwise
  // blanks are skipped, then the word: in "ab  cd", 6 gives 4, and 4 gives 0.
  int P = std::min(Pos, N) - 1;
  if (P < 0)
    return 0;
  if (FText[P] == u'\n')
    return P;
  while (P > 0 && Blank(FText[P]) && FText[P] != u'\n')
    --P;
  if (FText[P] == u'\n') {
    ++P;
    while (P < N - 1 && Blank(FText[P]) && FText[P] != u'\n')
      ++P;
    return Fix(std::clamp(P, 0, N - 1));
  }
  while (P >= 0 && !Blank(FText[P]))
    --P;
  return Fix(std::clamp(P + 1, 0, N - 1));
}

int TPxTextEngine::WordRight(int Pos) const {
  const int N = int(FText.size());
  int P = Pos;
  // Blanks go first, line feeds among them, so the move can cross lines and stops behind a word:
  // in "ab cd ef", 2 gives 5.
  while (P < N && Blank(FText[P]))
    ++P;
  while (P < N && !Blank(FText[P]))
    ++P;
  return Fix(std::clamp(P, 0, std::max(0, N - 1)));
}

namespace {

// The line top of position P: its character's, or for the end of the text the last character's
// (the next line's when that is a line feed); -1 when not laid out.
int TopAt(const QString &T, const std::vector<int32_t> &Top, int P, int CaretY) {
  if (P < T.size())
    return Top[size_t(P)];
  return CaretY;
}

} // namespace

int TPxTextEngine::LineStart(int Pos) const {
  Pos = Fix(Pos);
  // The caret is kept in zoomed pixels and the line tops in layout units, hence the division.
  const int T = TopAt(FText, FTop, Pos, int(FCaretY / std::max(Zoom, 1e-6)));
  int P = Pos;
  // Without a layout, or at the end of the text, the search goes back to the line feed instead of
  // comparing tops.
  if (T < 0 || Pos == FText.size()) {
    while (P > 0 && FText[P - 1] != u'\n')
      --P;
    return P;
  }
  // A smaller top means the previous wrapped line; a line feed ends the search as well.
  while (P > 0 && FText[P - 1] != u'\n' && FTop[size_t(P - 1)] >= T)
    --P;
  return P;
}

int TPxTextEngine::LineEnd(int Pos) const {
  Pos = Fix(Pos);
  const int N = int(FText.size());
  if (Pos >= N)
    return N;
  const int T = FTop[size_t(Pos)];
  int P = Pos;
  if (T < 0) {
    while (P < N && FText[P] != u'\n')
      ++P;
    return P;
  }
  // Passes the characters with this top, then steps back onto the line's last one: tops 0, 0, 0,
  // 20, 20 give 2 from position 0. On the last line P reaches N and stays there, behind the text.
  while (P < N && FTop[size_t(P)] == T)
    ++P;
  if (P < N)
    --P;
  return Fix(P);
}

int TPxTextEngine::LineUp(int Pos) const {
  const int Start = LineStart(Pos);
  if (Start == 0)
    return Pos;
  const int PrevEnd = Start - 1; // the previous line's last character
  const int PrevStart = LineStart(PrevEnd);
  // The end of the text has no left edge of its own, so the right edge of the last character is
  // used.
  const int X = Pos < FText.size() ? FX[size_t(Pos)] : (Pos > 0 ? FX[size_t(Pos - 1)] + FW[size_t(Pos - 1)] : 0);
  int Best = PrevStart, BestD = INT_MAX;
  // Takes the character whose left edge is nearest: for X = 30 and edges 0, 12, 28, 41 it is the
  // one at 28. On a tie the first wins; characters not laid out are passed over.
  for (int I = PrevStart; I <= PrevEnd; ++I) {
    const int D = std::abs(FX[size_t(I)] - X);
    if (FX[size_t(I)] >= 0 && D < BestD) {
      BestD = D;
      Best = I;
    }
  }
  return Fix(Best);
}

int TPxTextEngine::LineDown(int Pos) const {
  const int N = int(FText.size());
  int End = LineEnd(Pos);
  if (End >= N)
    return Pos;
  // LineEnd gave the line's last character, so the next line starts one further. If that is the
  // final line feed, NextStart equals N, the loop does not run and the caret goes to the end of
  // the text.
  const int NextStart = End + 1;
  const int NextEnd = LineEnd(NextStart);
  const int X = Pos < N ? FX[size_t(Pos)] : 0;
  int Best = NextStart, BestD = INT_MAX;
  for (int I = NextStart; I <= std::min(NextEnd, N - 1); ++I) {
    const int D = std::abs(FX[size_t(I)] - X);
    if (FX[size_t(I)] >= 0 && D < BestD) {
      BestD = D;
      Best = I;
    }
  }
  // On the last line the right edge of the last character competes too, so that the caret can land
  // behind the text.
  if (NextEnd == N && N > 0 && FX[size_t(N - 1)] >= 0 &&
      std::abs(FX[size_t(N - 1)] + FW[size_t(N - 1)] - X) < BestD && FText[N - 1] != u'\n')
    Best = N;
  return Fix(Best);
}

void TPxTextEngine::ExtendSelection(int OldCaret, bool Shift) {
  if (!Shift) {
    FSelStart = FSelEnd = 0;
    return;
  }
  if (!HasSelection()) {
    SetSelection(OldCaret, FCaret);
    return;
  }
  // FCaret has already moved; the end it left follows it. With 3 to 7 selected, moving the caret
  // from 7 to 5 leaves 3 to 5.
  int S = FSelStart, E = FSelEnd;
  if (FCaret > OldCaret) {
    if (OldCaret >= E || FCaret > E)
      E = FCaret;
    else
      S = FCaret;
  } else {
    if (OldCaret <= S || FCaret < S)
      S = FCaret;
    else
      E = FCaret;
  }
  SetSelection(S, E);
}

int TPxTextEngine::CaretFromPoint(int X, int Y) const {
  const int N = int(FText.size());
  int Last = -1;
  // The last character whose line top is not below Y picks the line. A point above the first line,
  // or a text without a layout, gives 0.
  for (int I = 0; I < N; ++I)
    if (FTop[size_t(I)] >= 0 && FTop[size_t(I)] <= Y)
      Last = I;
  if (Last < 0)
    return 0;
  const int T = FTop[size_t(Last)];
  int P = Last;
  if (Last == N - 1 && FText[Last] != u'\n')
    P = N;
  auto Left = [&](int I) { return I < N ? FX[size_t(I)] : FX[size_t(N - 1)] + FW[size_t(N - 1)]; };
  // Starts from the line's right end and moves left while X is left of a character's middle, less
  // 1. For a character from 10 to 20 the limit is 14: X = 13 puts the caret before it, X = 14
  // behind it.
  while (P > 0 && FTop[size_t(P - 1)] == T && X < (Left(P - 1) + Left(P)) / 2 - 1)
    --P;
  return Fix(P);
}

void TPxTextEngine::SelectWordAtCaret() {
  const int N = int(FText.size());
  // Searching from one further right finds the word that starts at the caret: in "ab cd", position
  // 3 gives 3 to 5. A caret among the blanks behind a word selects that word, its blanks trimmed
  // off below.
  int S = WordLeft(std::min(FCaret + 1, N));
  int E = FCaret;
  while (E < N && !Blank(FText[E]))
    ++E;
  while (E > S && E - 1 < N && Blank(FText[E - 1]))
    --E;
  SetSelection(S, E);
  FCaret = FSelEnd;
}

// ---- Formatting

template <typename TChange> void TPxTextEngine::ChangeFormats(TChange Change) {
  // FCurrent changes even without a selection, so the next typed character gets the new format.
  Change(FCurrent);
  if (!HasSelection())
    return;
  for (int I = FSelStart; I < FSelEnd; ++I) {
    // Works on a copy: the record may be shared with characters outside the selection, and adding
    // a format can move the list.
    TPxCharFormatRec F = FormatOf(I);
    Change(F);
    if (!F.SameFormat(FormatOf(I)))
      SetCharFormat(I, F);
  }
  // Sizes may have changed, so everything from the selection's start needs a new layout.
  ResetCaches(FSelStart);
}

// Part picks what is set: 1 the face, 2 the height, 3 the style, 4 the colour, 0 or 5 all of them.
void TPxTextEngine::ApplyFont(const QString &Face, int32_t Height, uint8_t Style, TColor Color, int Part) {
  const bool All = Part == 0 || Part == 5;
  ChangeFormats([&](TPxCharFormatRec &F) {
    if (All || Part == 1)
      F.SetFaceName(Face);
    if (All || Part == 2)
      F.Height = Height;
    if (All || Part == 3)
      F.Style = Style;
    if (All || Part == 4)
      F.Color = Color;
  });
}

void TPxTextEngine::GrowFont(int Step) {
  ChangeFormats([Step](TPxCharFormatRec &F) {
    // Negative heights grow away from zero: step 1 turns -16 into -17, and step -1 turns it into
    // -15. A result of 0 is replaced by 1.
    const int32_t H = F.Height < 0 ? F.Height - Step : F.Height + Step;
    F.Height = H == 0 ? 1 : H;
  });
}

void TPxTextEngine::ToggleStyle(uint8_t Bit) {
  if (!HasSelection()) {
    FCurrent.Style ^= Bit;
    return;
  }
  // The first selected character decides for all, so a mixed selection comes out uniform.
  const bool Has = FormatOf(FSelStart).Style & Bit;
  ChangeFormats([&](TPxCharFormatRec &F) {
    if (Has)
      F.Style &= uint8_t(~Bit);
    else
      F.Style |= Bit;
  });
}

void TPxTextEngine::SetBackColor(TColor Color) {
  ChangeFormats([Color](TPxCharFormatRec &F) {
    F.BackColor = Color;
    F.BrushStyle = 0;
  });
}

// Works on the caret's paragraph, from line feed to line feed, whatever is selected. In an empty
// paragraph only FCurrent changes, which the next typed character takes up.
void TPxTextEngine::SetParagraphAlign(uint8_t Align) {
  FCurrent.Align = Align;
  const int N = int(FText.size());
  int S = FCaret;
  while (S > 0 && FText[S - 1] != u'\n')
    --S;
  for (int I = S; I < N && FText[I] != u'\n'; ++I) {
    TPxCharFormatRec F = FormatOf(I);
    if (F.Align != Align) {
      F.Align = Align;
      SetCharFormat(I, F);
    }
  }
  ResetCaches(S);
}

// With the caret at or outside an end of the selection, the character at that end answers;
// strictly inside it, FCurrent does.
TPxCharFormatRec TPxTextEngine::GetSelectionFormat() const {
  if (!HasSelection())
    return FCurrent;
  if (FCaret <= FSelStart)
    return FormatOf(FSelStart);
  if (FCaret >= FSelEnd)
    return FormatOf(FSelEnd - 1);
  return FCurrent;
}

// ---- Keys

bool TPxTextEngine::KeyDown(int Key, TShiftState Shift) {
  const bool Ctrl = Shift.testFlag(ssCtrl), Sh = Shift.testFlag(ssShift);
  const int N = int(FText.size());
  const int Old = FCaret;
  // The caret moves first, because ExtendSelection compares it with Old. Fix absorbs targets
  // outside the text, such as -1 from the start. The key counts as handled even if the caret stays
  // put.
  auto Move = [&](int To) {
    FCaret = Fix(To);
    ExtendSelection(Old, Sh);
    TakeCurrentFromCaret();
    return true;
  };
  switch (Key) {
  case VK_BACK:
    if (HasSelection()) {
      DeleteSelection();
    } else if (FCaret > 0) {
      // Takes both halves of a surrogate pair, the rear one first.
      const int At = IsLowHalf(FCaret - 1) ? FCaret - 2 : FCaret - 1;
      for (int I = FCaret - 1; I >= At; --I)
        DeleteChar(I);
    }
    TakeCurrentFromCaret();
    return true;
  case VK_DELETE:
    if (HasSelection()) {
      DeleteSelection();
    } else if (FCaret < N) {
      // Tested before the first deletion, which would break up the pair and hide it.
      const bool Pair = IsLowHalf(FCaret + 1);
      DeleteChar(FCaret);
      if (Pair)
        DeleteChar(FCaret);
    }
    return true;
  case VK_RETURN:
    DeleteSelection();
    InsertChar(QChar(u'\n'));
    return true;
  case VK_LEFT:
    return Move(Ctrl ? WordLeft(FCaret) : (IsLowHalf(FCaret - 1) ? FCaret - 2 : FCaret - 1));
  case VK_RIGHT:
    return Move(Ctrl ? WordRight(FCaret) : (IsLowHalf(FCaret + 1) ? FCaret + 2 : FCaret + 1));
  case VK_UP: return Move(LineUp(FCaret));
  case VK_DOWN: return Move(LineDown(FCaret));
  case VK_HOME: return Move(Ctrl ? 0 : LineStart(FCaret));
  case VK_END: return Move(Ctrl ? N : LineEnd(FCaret));
  default: break;
  }
  // False lets the control type the key's text.
  if (!Ctrl)
    return false;
  switch (Key) {
  case 'A': SelectAll(); return true;
  case 'B': ToggleStyle(pxcsBold); return true;
  case 'I': ToggleStyle(pxcsItalic); return true;
  case 'U': ToggleStyle(pxcsUnderline); return true;
  case 'D': FSelStart = FSelEnd = 0; return true;
  case 'L': SetParagraphAlign(0); return true;
  case 'R': SetParagraphAlign(1); return true;
  case 'E': SetParagraphAlign(2); return true;
  case 'J': SetParagraphAlign(3); return true;
  case VK_ADD:
  case VK_OEM_PLUS:
  case VK_F2: GrowFont(1); return true;
  case VK_SUBTRACT:
  case VK_OEM_MINUS:
  case VK_F1: GrowFont(-1); return true;
  default: return false;
  }
}
