/*
 * Passes the owner of TOptionsInfo on to its TComponent base.
 */
#include "OptionsInfo.h"

TOptionsInfo::TOptionsInfo(QObject *AOwner) : TComponent(AOwner) {}
