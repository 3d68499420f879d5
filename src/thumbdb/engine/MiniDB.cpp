/*
 * Starts and stops the engine's global parts, with a flag making repeated calls harmless; shutdown
 * reverses the start order.
 */
#include "MiniDB.h"

#include "DataProcess.h"

void CreateSessionList();
void FreeSessionList();

namespace {
bool Started = false;
}

void InitMiniDB() {
  if (Started)
    return;
  InitAlgoRegistries();
  CreateSessionList();
  Started = true;
}

void DoneMiniDB() {
  if (!Started)
    return;
  FreeSessionList();
  DoneAlgoRegistries();
  Started = false;
}
