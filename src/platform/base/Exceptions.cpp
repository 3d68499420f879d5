/*
 * Keeps the throw of EOutOfMemory in one function that never returns.
 */
#include "Exceptions.h"

void OutOfMemoryError() { throw EOutOfMemory(QStringLiteral("Out of memory")); }
