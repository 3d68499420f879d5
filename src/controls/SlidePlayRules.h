#pragma once
// Rules the program's slideshow and the slideshow player share: the random orders, the chosen
// transition effects and their lengths.

#include <vector>

#include <QString>

class TRandomGenerator;

// The two-pass draw of the shuffles: a random permutation of 0 .. Count - 1, the generator
// reseeded from its clock first.
std::vector<int> DrawShuffledOrder(int Count, TRandomGenerator &Random);
// The effect list numbers of SS_EffectList (one per line), in order; lines that are no number
// from 1 to 156 are dropped.
std::vector<int> ParseEffectList(const QString &EffectList);
// The transition's length in ms for list number N at SS_TransitionalTime Step.
int SlideTransitionDuration(int Number, int Step);
