/*
 * Passes the owner to TComponent; the accessors come from the macros.
 */
#include "StringCollection30.h"

TMyStringCollection30::TMyStringCollection30(QObject *AOwner) : TComponent(AOwner) {}
