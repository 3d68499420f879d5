// JPEG marker list and IPTC data sets: the stream forms, damaged data and length limits.

#include <gtest/gtest.h>

#include "imagecore/PxIPTCInfoList.h"
#include "imagecore/PxMarkerList.h"

namespace {

QByteArray Hex(const char *H) {
  return QByteArray::fromHex(H);
}

} // namespace

TEST(IPTCList, BareAndPhotoshopForms) {
  TPxIPTCInfoList L;
  EXPECT_TRUE(L.SaveToBuffer(false).isEmpty());
  EXPECT_TRUE(L.SaveToBuffer(true).isEmpty());
  L.AddItem(2, 0, 2, "\x00\x04");                            // record version: left out
  EXPECT_EQ(L.SaveToBuffer(false), Hex("1C02000002000200")); // header, padded
  QByteArray PS = L.SaveToBuffer(true);
  EXPECT_EQ(PS, QByteArray("Photoshop 3.0\0"
                           "8BIM\x04\x04\0\0\0\0\0\0",
                           26));

  L.AddItem(2, 25, 3, "abc");
  L.AddItem(2, 120, 0, ""); // empty: left out
  EXPECT_EQ(L.SaveToBuffer(false), Hex("1C020000020002") + Hex("1C02190003") + "abc" + Hex("00"));
  PS = L.SaveToBuffer(true);
  EXPECT_EQ(PS.size(), 26 + 8);
  EXPECT_EQ(PS.mid(22, 4), Hex("00000008")); // the data set, without the padding
  EXPECT_EQ(PS.mid(26), Hex("1C02190003") + "abc");
}

TEST(IPTCList, ExtendedLengthRoundTrip) {
  TPxIPTCInfoList L;
  const QByteArray Big(40000, 'x');
  L.AddItem(2, 120, Big.size(), Big.constData());
  const QByteArray B = L.SaveToBuffer(false);
  EXPECT_EQ(B.mid(7, 9), Hex("1C0278800400009C40"));
  TPxIPTCInfoList R;
  R.LoadFromBuffer(B.constData(), B.size());
  ASSERT_EQ(R.GetCount(), 2); // the header's record version, then the data set
  EXPECT_EQ(R.GetItemData(1), Big);
  const QByteArray PS = L.SaveToBuffer(true);
  R.LoadFromBuffer(PS.constData(), PS.size());
  ASSERT_EQ(R.GetCount(), 1);
  EXPECT_EQ(R.GetItemData(0).size(), 40000);
}

TEST(IPTCList, LoadingDamagedData) {
  struct {
    QByteArray Data;
    int Count;
  } Cases[] = {
      {Hex("FFFF1C02190003") + "abc", 1},                         // junk before the first 0x1C is skipped
      {Hex("1C02190003") + "abc" + Hex("1C02780005") + "ab", 1},  // the second runs past the end
      {Hex("1C02190003") + "abc" + Hex("1C0278000A"), 1},         // a zero... header ends at the end
      {Hex("1C02780000"), 0},                                     // empty data set ending the stream
      {Hex("1C0278800400"), 0},                                   // extended length cut off
      {Hex("1C027880047FFFFFFF") + "x", 0},                       // extended length past the end
      {Hex("1C02788004FFFFFFFE") + "xy", 1},                      // negative: its magnitude
      {Hex("1C02190003") + "abc" + Hex("AA1C02190001") + "z", 1}, // stops at a byte that starts nothing
      {QByteArray(), 0},
  };
  for (const auto &C : Cases) {
    TPxIPTCInfoList L;
    L.AddItem(1, 1, 1, "q");
    L.LoadFromBuffer(C.Data.constData(), C.Data.size());
    EXPECT_EQ(L.GetCount(), C.Count) << C.Data.toHex().constData();
    EXPECT_FALSE(L.UserChanged());
  }
}

TEST(IPTCList, PhotoshopBlockReadsOnlyItsIPTCResource) {
  // A thumbnail resource (0x0409, name "ab") whose bytes hold 0x1C comes before the IPTC one.
  const QByteArray Thumb = Hex("1C02050003") + "bad" + Hex("00");
  QByteArray B = QByteArray("Photoshop 3.0\0", 14);
  B += QByteArray("8BIM") + Hex("0409") + Hex("026162") + Hex("00") + Hex("00000009") + Thumb.left(9) +
       Hex("00");
  const QByteArray Iptc = Hex("1C02690004") + "good";
  B += QByteArray("8BIM") + Hex("0404") + Hex("0000") + Hex("00000009") + Iptc + Hex("00");
  TPxIPTCInfoList L;
  L.LoadFromBuffer(B.constData(), B.size());
  ASSERT_EQ(L.GetCount(), 1);
  EXPECT_EQ(L.GetDataSetNumber(0), 0x69);
  EXPECT_EQ(L.GetItemData(0), "good");
  // A resource size past the end reads nothing.
  QByteArray Cut = B.left(B.size() - 5);
  L.LoadFromBuffer(Cut.constData(), Cut.size());
  EXPECT_EQ(L.GetCount(), 0);
}

TEST(IPTCList, UserChangedFlag) {
  TPxIPTCInfoList L, M;
  EXPECT_FALSE(L.UserChanged());
  L.AddItem(2, 5, 1, "a");
  EXPECT_TRUE(L.UserChanged());
  const QByteArray B = L.SaveToBuffer(false);
  L.LoadFromBuffer(B.constData(), B.size());
  EXPECT_FALSE(L.UserChanged());
  M.Assign(&L);
  EXPECT_TRUE(M.UserChanged());
  L.Clear();
  EXPECT_TRUE(L.UserChanged());
  EXPECT_EQ(L.GetRecordNumber(5), 0);
  EXPECT_TRUE(L.GetItemData(-1).isEmpty());
}

TEST(MarkerList, LengthsAndAccessors) {
  TPxMarkerList M;
  const QByteArray Big(70000, 'x');
  EXPECT_FALSE(M.AddMarker(0xE1, Big.constData(), Big.size()));
  EXPECT_EQ(M.GetCount(), 0);
  EXPECT_TRUE(M.AddMarker(0xE1, Big.constData(), PxMaxMarkerLength));
  EXPECT_TRUE(M.AddMarker(0xFE, "comment", 7));
  EXPECT_FALSE(M.SetMarker(1, 0xED, 65534, Big.constData()));
  EXPECT_EQ(M.GetMarkerType(1), 0xFE);
  EXPECT_EQ(M.GetMarkerLength(0), PxMaxMarkerLength);
  EXPECT_EQ(M.IndexOfType(0xFE), 1);
  EXPECT_EQ(M.IndexOfType(0xED), -1);
  EXPECT_TRUE(M.SetMarker(1, 0xED, 3, "abc"));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(M.GetMarkerData(1)), 3), "abc");
  TPxMarkerList C;
  C.AddMarker(0xE0, "old", 3);
  C.Assign(&M);
  EXPECT_EQ(C.GetCount(), 2);
  C.Assign(nullptr);
  EXPECT_EQ(C.GetCount(), 2);
  M.DeleteMarker(0);
  EXPECT_EQ(M.GetMarkerType(0), 0xED);
  EXPECT_EQ(M.GetMarkerType(5), 0);
  EXPECT_EQ(M.GetMarkerData(5), nullptr);
  EXPECT_EQ(M.GetMarkerLength(-1), 0);
  M.DeleteMarker(7);
  M.Clear();
  EXPECT_EQ(M.GetCount(), 0);
}
