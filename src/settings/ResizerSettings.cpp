/*
 * Attaches the two owned option objects; setting the pointer already held is skipped, since reset
 * would free it.
 */
#include "ResizerSettings.h"

TResizerSettings::TResizerSettings(QObject *AOwner) : TComponent(AOwner) {}

TResizerSettings::~TResizerSettings() = default;

void TResizerSettings::SetIOPara(TIOParas *Value) {
  if (Value != FIOPara.get())
    FIOPara.reset(Value);
}

void TResizerSettings::SetAdvancedOptions(TOptionsInfo *Value) {
  if (Value != FAdvancedOptions.get())
    FAdvancedOptions.reset(Value);
}
