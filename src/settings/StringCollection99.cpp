/*
 * Forwards the owner; all accessors are expanded in the class itself.
 */
#include "StringCollection99.h"

TMyStringCollection99::TMyStringCollection99(QObject *AOwner) : TComponent(AOwner) {}
