/*
 * Only hands the owner on; the macros define the accessors inline.
 */
#include "StringCollection10.h"

TMyStringCollection10::TMyStringCollection10(QObject *AOwner) : TComponent(AOwner) {}
