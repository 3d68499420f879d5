/*
 * Checks the text form of component streams in both directions. A probe is written to binary and
 * converted to text for the layout tests; the round trip then parses that text, reads the binary
 * back and compares the properties. Hand-written text covers value kinds the probe has no property
 * for. The last two tests feed malformed text and cut or overly nested binary, and expect an
 * exception in each case.
 */
#include <gtest/gtest.h>

#include "ComponentStreamTestUtils.h"
#include "platform/base/ComponentStream.h"

using namespace twtest;

namespace {

// The text of a probe after a change, as lines without the CR LF.
template <class F> QList<QByteArray> ProbeLines(F Change) {
  // Each call starts from a fresh probe, so the lines show the class's initial values except where
  // Change sets something.
  TStreamProbe P;
  Change(P);
  const QByteArray Text = ToText(WriteBytes(P));
  EXPECT_TRUE(Text.endsWith("end\r\n"));
  // Equal counts mean that no line feed stands without its carriage return.
  EXPECT_EQ(Text.count('\n'), Text.count("\r\n"));
  // Dropping the last CR LF before the split keeps an empty element from following "end".
  return Text.chopped(2).replace("\r\n", "\n").split('\n');
}

// Returns an empty string when the text parses, so a malformed case that is wrongly accepted fails
// the comparison with its message.
std::string ParseError(const QByteArray &Text) {
  try {
    ToBinary(Text);
  } catch (const Exception &E) {
    return E.Message().toStdString();
  }
  return {};
}

// Strips the indentation from its own copy of the list, so that a test can compare the contents
// alone.
QList<QByteArray> Chop(QList<QByteArray> L) {
  for (QByteArray &S : L)
    S = S.trimmed();
  return L;
}

} // namespace

TEST(ComponentText, WritesEveryKind) {
  const QList<QByteArray> L = Chop(ProbeLines([](TStreamProbe &P) {
    P.SetTag(-3);
    P.Ratio = 0.000015;
    // The colour is printed as a decimal number: 3 * 65536 + 2 * 256 + 1 = 197121.
    P.Colour = RGB(1, 2, 3);
    P.Style = fsBold | fsUnderline;
    P.Narrow = "it's\r\n";
  }));
  // The lines follow the order in which the properties are declared, with Tag first. The null Link
  // gives no line at all, and control characters and the quote leave the quoted pieces as # codes.
  const QList<QByteArray> Want = {"object TStreamProbe",
                                  "Tag = -3",
                                  "Count = 7",
                                  "Flag = True",
                                  "Ratio = 1.5E-5",
                                  "Wide = 'wide'",
                                  "Narrow = 'it'#39's'#13#10",
                                  "Colour = 197121",
                                  "Style = [fsBold, fsUnderline]",
                                  "Mode = mdSecond",
                                  "end"};
  EXPECT_EQ(L, Want);
  // Tag is missing here because it was not set, while Count is written although it still has its
  // initial value. This check also covers the two-space indentation that Chop removes above.
  EXPECT_EQ(ProbeLines([](TStreamProbe &) {})[1].toStdString(), "  Count = 7");
  EXPECT_TRUE(ProbeLines([](TStreamProbe &P) { P.Ratio = 1; }).contains("  Ratio = 1"));
  EXPECT_TRUE(ProbeLines([](TStreamProbe &P) { P.Ratio = 1e20; }).contains("  Ratio = 1E20"));
  // Codes are UTF-16 units: U+00E9 gives 233, and U+1F600 gives its surrogate pair D83D DE00, that
  // is 55357 and 56832.
  EXPECT_TRUE(ProbeLines([](TStreamProbe &P) {
                P.Wide = QString::fromUtf8("\xc3\xa9\xf0\x9f\x98\x80");
              }).contains("  Wide = #233#55357#56832"));
}

// A text of 100 characters is cut into 64 and 36. The value then starts on the line after "Wide =
// ", and each piece but the last ends in a plus sign.
TEST(ComponentText, LongTextsSplitEvery64Characters) {
  const QList<QByteArray> L =
      ProbeLines([](TStreamProbe &P) { P.Wide = QString(64, u'a') + QString(36, u'b'); });
  const qsizetype I = L.indexOf("  Wide = ");
  // A failed search gives -1, so this must stop the test before the list is indexed from I.
  ASSERT_GE(I, 0);
  EXPECT_EQ(L[I + 1], "    '" + QByteArray(64, 'a') + "' +");
  EXPECT_EQ(L[I + 2], "    '" + QByteArray(36, 'b') + "'");
  // A code piece also counts toward the 64 characters.
  const QList<QByteArray> M =
      ProbeLines([](TStreamProbe &P) { P.Wide = QString(63, u'a') + "\t" + QString(2, u'b'); });
  const qsizetype J = M.indexOf("  Wide = ");
  EXPECT_EQ(M[J + 1], "    '" + QByteArray(63, 'a') + "'#9 +");
  EXPECT_EQ(M[J + 2], "    'bb'");
}

TEST(ComponentText, RoundTripsThroughText) {
  RegisterProbe();
  TStreamProbe P;
  P.SetName("Named");
  // The lowest 32-bit value is spelled as a difference because the literal 2147483648 does not fit
  // an int.
  P.Count = -2147483647 - 1;
  P.Ratio = 0.1;
  // The text has 157 UTF-16 units, so it has to survive being cut into pieces as well as the
  // surrogate pair, the quote and the line end.
  P.Wide = QString::fromUtf8("x\xf0\x9f\x98\x80 '") + QString(150, u'q') + "\r\n";
  P.Narrow = QString::fromUtf8("\xc3\xa9t\xc3\xa9");
  P.Colour = clMoneyGreen;
  P.Style = {};
  P.Mode = TStreamProbe::mdFirst;
  const QByteArray Text = ToText(WriteBytes(P));
  EXPECT_TRUE(Text.startsWith("object Named: TStreamProbe\r\n"));
  auto R = ReadBytes(ToBinary(Text));
  ASSERT_TRUE(R);
  EXPECT_TRUE(SameProperties(P, *R));
  EXPECT_EQ(R->Name(), "Named");
  // ASCII text comes back as a short text, a number without a point as an integer.
  EXPECT_EQ(ToBinary("object TStreamProbe\r\n Wide = 'ab'\r\n Ratio = 2\r\nend\r\n").toHex().toStdString(),
            ObjectBytes("TStreamProbe", Short("Wide") +
                                            "\x06\x02"
                                            "ab" +
                                            Short("Ratio") + "\x02\x02")
                .toHex()
                .toStdString());
}

TEST(ComponentText, ConvertsListsCollectionsBinaryAndChildren) {
  // The result is compared byte for byte with this text, so it must keep the exact layout the
  // writer produces, including the closing brackets that stay on the last element's line.
  const QByteArray Text =
      "object A: TStreamProbe\r\n"
      "  Items = (\r\n    1\r\n    'two'\r\n    (\r\n      3.5))\r\n"
      "  Coll = <\r\n    item [2]\r\n      X = nil\r\n    end\r\n    item\r\n      Y = Null\r\n    end>\r\n"
      "  Data = {\r\n    00FF}\r\n"
      "  S = 1.5s\r\n  C = 2.25c\r\n  D = 3d\r\n  Big = 9000000000\r\n"
      "  object B: TStreamProbe\r\n  end\r\n"
      "end\r\n";
  const QByteArray Binary = ToBinary(Text);
  EXPECT_EQ(ToText(Binary), Text);
  // Names are matched case-insensitively by the parser too.
  EXPECT_EQ(ToText(ToBinary("OBJECT TStreamProbe Flag = TRUE END")),
            "object TStreamProbe\r\n  Flag = True\r\nend\r\n");
}

// Faults in the object structure report "Invalid stream format", faults inside a value "Invalid
// property value". The nested cases are balanced, so their depth alone is what gets them rejected.
TEST(ComponentText, ParseErrors) {
  QByteArray DeepList = "object T\r\n X = ";
  for (int I = 0; I < 17; ++I)
    DeepList += '(';
  for (int I = 0; I < 17; ++I)
    DeepList += ')';
  DeepList += "\r\nend\r\n";
  QByteArray DeepObject;
  for (int I = 0; I < 18; ++I)
    DeepObject += "object T\r\n";
  for (int I = 0; I < 18; ++I)
    DeepObject += "end\r\n";
  // The number cases sit just past a limit: 9223372036854775808 is one above the largest signed
  // 64-bit integer, and 65536 is one above the largest UTF-16 unit.
  const struct {
    const char *What;
    QByteArray Text;
    const char *Message;
  } Cases[] = {
      {"empty", "", "Invalid stream format"},
      {"no end", "object T\r\n X = 1\r\n", "Invalid stream format"},
      {"no equals", "object T\r\n X 1\r\nend", "Invalid stream format"},
      {"open set", "object T\r\n X = [a, b\r\nend", "Invalid property value"},
      {"open list", "object T\r\n X = (1 2\r\n", "Invalid property value"},
      {"open collection", "object T\r\n X = <item end\r\n", "Invalid property value"},
      {"open binary", "object T\r\n X = {0011", "Invalid property value"},
      {"odd binary", "object T\r\n X = {001}\r\nend", "Invalid property value"},
      {"open string", "object T\r\n X = 'abc\r\nend", "Invalid property value"},
      {"dangling plus", "object T\r\n X = 'a' +\r\nend", "Invalid property value"},
      {"integer overflow", "object T\r\n X = 9223372036854775808\r\nend", "Invalid property value"},
      {"float overflow", "object T\r\n X = 1E999\r\nend", "Invalid property value"},
      {"code overflow", "object T\r\n X = #65536\r\nend", "Invalid property value"},
      {"stray character", "object T\r\n X = ?\r\nend", "Invalid property value"},
      {"deep list", DeepList, "Invalid property value"},
      {"deep objects", DeepObject, "Invalid stream format"},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(ParseError(C.Text), C.Message) << C.What;
}

TEST(ComponentText, DamagedBinaryFailsCleanly) {
  TStreamProbe P;
  P.Wide = QString(100, u'w');
  const QByteArray Good = WriteBytes(P);
  // Tries each proper prefix, from the empty array up to one byte short, so a cut at any point has
  // to be noticed.
  for (qsizetype N = 0; N < Good.size(); ++N)
    EXPECT_THROW(ToText(Good.left(N)), EStreamError) << N;
  // A list nested 17 deep.
  QByteArray Deep = QByteArray("TPF0\x01T\x00\x01X", 9) + QByteArray(17, '\x01') + QByteArray(17 + 2, '\0');
  // The zeros close the 17 lists and then the object's records and children, which leaves the
  // depth as the reason for the error.
  EXPECT_THROW(ToText(Deep), EReadError);
}
