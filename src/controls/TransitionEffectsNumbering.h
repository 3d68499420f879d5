#pragma once
// The effect list's numbering: the 156 effects the slideshow offers, numbered 1 to 156 in the
// settings (SS_EffectList) and the effect list, and their engine effects.

#include "TransitionEffects.h"

constexpr int EffectListCount = 156;

// The engine effect of list number ListNumber: 2 to 5 the plain wipes (5, 7, 9, 11), 6 to 156
// the number plus 7 (13 to 163), anything else the cross dissolve (1).
TPxTransitionType ListNumberToTransition(int ListNumber);
// The slideshow's name for the same mapping.
inline int MapEffectNumber(int Number) {
  return ListNumberToTransition(Number);
}

// The list's items in order, item i being list number i + 1 ("1:Fade In and Out" ...).
extern const char *const EffectListNames[EffectListCount];
