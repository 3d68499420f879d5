#include "controls/TransitionEffectsNumbering.h"

#include <QString>

#include <gtest/gtest.h>

#include "controls/TransitionExtra.h"

TEST(TransitionNumbering, ListNumbersMapOntoEngineEffects) {
  const struct {
    int List, Effect;
  } Cases[] = {{1, 1},  {0, 1},   {-7, 1},    {2, 5},     {3, 7},   {4, 9},   {5, 11},
               {6, 13}, {74, 81}, {108, 115}, {156, 163}, {157, 1}, {1000, 1}};
  for (const auto &C : Cases) {
    EXPECT_EQ(int(ListNumberToTransition(C.List)), C.Effect) << C.List;
    EXPECT_EQ(MapEffectNumber(C.List), C.Effect) << C.List;
  }
  // Every engine effect but the background fades, the red-edged wipes and pan-zoom is offered once.
  std::vector<int> Offered(TransitionTypeCount, 0);
  for (int N = 1; N <= EffectListCount; ++N)
    ++Offered[ListNumberToTransition(N)];
  for (int E = 0; E < TransitionTypeCount; ++E) {
    const bool Left = E == 0 || (E >= 2 && E <= 4) || E == 6 || E == 8 || E == 10 || E == 12 || E == 164;
    EXPECT_EQ(Offered[E], Left ? 0 : 1) << E;
  }
}

TEST(TransitionNumbering, ListNamesAreNumberedAndNameTheirEffect) {
  EXPECT_STREQ(EffectListNames[0], "1:Fade In and Out");
  EXPECT_STREQ(EffectListNames[73], "74:Bars in from Left");
  EXPECT_STREQ(EffectListNames[107], "108:Circular Wipe from Center");
  EXPECT_STREQ(EffectListNames[155], "156:Rectangles from the Bottom");
  for (int I = 0; I < EffectListCount; ++I) {
    const QString Item = QString::fromUtf8(EffectListNames[I]);
    const QString Prefix = QString::number(I + 1) + ":";
    ASSERT_TRUE(Item.startsWith(Prefix)) << Item.toStdString();
    if (I + 1 == 1 || I + 1 == 123)
      continue; // its own name; "Bottom, Left, Top and Right"
    // The table's name of the engine effect, the list's commas aside.
    const QString Name = Item.mid(Prefix.size()).remove(',');
    EXPECT_EQ(Name.toStdString(), TransitionEffectEntry(ListNumberToTransition(I + 1))->Name) << I + 1;
  }
}
