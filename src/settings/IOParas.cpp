/*
 * Passes the owner on; the defaults come from the member initialisers.
 */
#include "IOParas.h"

TIOParas::TIOParas(QObject *AOwner) : TComponent(AOwner) {}
