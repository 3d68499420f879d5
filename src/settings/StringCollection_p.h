/*
 * Generates the numbered text properties of the string collection classes by token pasting, so
 * that a class body lists a few macros in place of written-out accessors. The two run macros
 * expand to the single-item macro, which makes the property, getter, setter and private field. A
 * class with 30 texts, for example, uses 01 to 09, the tens runs 1 and 2, and the single item 30.
 */
#pragma once
// One published text of a string collection: property SNN with its field FSNN, and runs of them
// in number order. Defined in a header so that moc sees the expansion.

#include "platform/base/AnsiString.h"

// N is pasted as text and not used as a number: 01 gives S01, SetS01 and FS01, while 1 would give
// S1, a different property. Each expansion opens a public section and ends in a private one, so
// whatever follows it in a class is private until the next access label; the collection classes
// therefore write public again before their constructor. Using the same N twice in one class
// declares the members twice and does not compile.
#define TW_STRING_ITEM(N)                                                                          \
  Q_PROPERTY(AnsiString S##N READ S##N WRITE SetS##N)                                              \
                                                                                                   \
public:                                                                                            \
  AnsiString S##N() const { return FS##N; }                                                        \
  void SetS##N(const AnsiString &Value) { FS##N = Value; }                                         \
                                                                                                   \
private:                                                                                           \
  AnsiString FS##N;

// S01 to S09.
#define TW_STRING_ITEMS_01_09                                                                      \
  TW_STRING_ITEM(01)                                                                               \
  TW_STRING_ITEM(02)                                                                               \
  TW_STRING_ITEM(03)                                                                               \
  TW_STRING_ITEM(04)                                                                               \
  TW_STRING_ITEM(05)                                                                               \
  TW_STRING_ITEM(06)                                                                               \
  TW_STRING_ITEM(07)                                                                               \
  TW_STRING_ITEM(08)                                                                               \
  TW_STRING_ITEM(09)

// ST0 to ST9 for the tens digit T.
#define TW_STRING_ITEMS_TENS(T)                                                                    \
  TW_STRING_ITEM(T##0)                                                                             \
  TW_STRING_ITEM(T##1)                                                                             \
  TW_STRING_ITEM(T##2)                                                                             \
  TW_STRING_ITEM(T##3)                                                                             \
  TW_STRING_ITEM(T##4)                                                                             \
  TW_STRING_ITEM(T##5)                                                                             \
  TW_STRING_ITEM(T##6)                                                                             \
  TW_STRING_ITEM(T##7)                                                                             \
  TW_STRING_ITEM(T##8)                                                                             \
  TW_STRING_ITEM(T##9)
