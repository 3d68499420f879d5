/*
 * Gives storage to the shared captions and grey weights declared extern.
 */
#include "PxDefs.h"

QString SavePreviewMessages[30];
QString SavePreviewLabels[30];
bool UseSavePreviewTexts = false;

int GrayRedWeight = 21;
int GrayGreenWeight = 71;
int GrayBlueWeight = 8;
