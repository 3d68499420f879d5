#pragma once
// One published text of a string collection: property SNN with its field FSNN. Defined in a
// header so that moc sees the expansion.

#include "platform/base/AnsiString.h"

#define TW_STRING_ITEM(N)                                                                          \
  Q_PROPERTY(AnsiString S##N READ S##N WRITE SetS##N)                                              \
                                                                                                   \
public:                                                                                            \
  AnsiString S##N() const { return FS##N; }                                                        \
  void SetS##N(const AnsiString &Value) { FS##N = Value; }                                         \
                                                                                                   \
private:                                                                                           \
  AnsiString FS##N;
