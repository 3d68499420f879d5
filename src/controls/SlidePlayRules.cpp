/*
 * Draws random play orders and turns stored transition settings into effect numbers and lengths;
 * the functions keep no state between calls, though the shuffle advances the generator it is
 * given.
 */
#include "controls/SlidePlayRules.h"

#include <QRegularExpression>

#include "controls/TransitionEffectsNumbering.h"
#include "platform/base/RandomGenerator.h"

std::vector<int> DrawShuffledOrder(int Count, TRandomGenerator &Random) {
  std::vector<int> Order;
  if (Count <= 0)
    return Order;
  std::vector<int> Left(static_cast<size_t>(Count));
  for (int I = 0; I < Count; ++I)
    Left[size_t(I)] = I;
  Random.Randomize();
  for (int Pass = 0; Pass < 2; ++Pass) {
    // Left was emptied by the erases and refilled from Order, so the second pass shuffles the
    // first pass's result.
    Order.clear();
    while (!Left.empty()) {
      const size_t Pos = size_t(Random.Random(int(Left.size())));
      Order.push_back(Left[Pos]);
      Left.erase(Left.begin() + std::ptrdiff_t(Pos));
    }
    Left = Order;
  }
  return Order;
}

std::vector<int> ParseEffectList(const QString &EffectList) {
  std::vector<int> Numbers;
  for (const QString &Line : EffectList.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
    bool Ok = false;
    const int N = Line.trimmed().toInt(&Ok);
    if (Ok && N > 0 && N <= EffectListCount)
      Numbers.push_back(N);
  }
  return Numbers;
}

int SlideTransitionDuration(int Number, int Step) {
  // Step 2 gives 2500 ms for number 1 and 2260 ms for any other.
  return Number == 1 ? Step * 500 + 1500 : Step * 380 + 1500;
}
