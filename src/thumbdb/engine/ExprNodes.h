#pragma once
// Expression trees of filters: one node per field, constant, function call or operator, owned
// by a TExprNodes list. Values are held in stored forms (Part of the record layout): integers
// and floats as they are, ftDate day numbers, ftTime and ftDateTime milliseconds, ftBoolean one
// byte; text values as QString. Field nodes read the dataset's filter record buffer.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "platform/base/data/DBTypes.h"

class TField;
class TExprNodes;

enum TExprNodeKind : uint8_t { enField = 0, enConst = 1, enFunc = 2, enOperator = 3 };

enum TExprOperator : uint8_t {
  toNone = 0,
  toEQ = 3,
  toNE = 4,
  toGT = 5,
  toLT = 6,
  toGE = 7,
  toLE = 8,
  toNOT = 9,
  toAND = 10,
  toOR = 11,
  toADD = 12,
  toSUB = 13,
  toMUL = 14,
  toDIV = 15,
  toLIKE = 17,
  toIN = 18
};

enum TExprFunction : uint8_t {
  fnNone = 0,
  fnUpper = 1,
  fnLower = 2,
  fnSubstring = 3,
  fnTrim = 4,
  fnTrimLeft = 5,
  fnTrimRight = 6,
  fnYear = 7,
  fnMonth = 8,
  fnDay = 9,
  fnHour = 10,
  fnMinute = 11,
  fnSecond = 12,
  fnGetDate = 13
};

// The function code of a name (case ignored), fnNone for any other name.
TExprFunction FilterFunctionCode(const QString &Name);

class TExprNode {
public:
  TExprNodes *Owner = nullptr;
  TExprNode *Next = nullptr;
  TExprNodeKind Kind = enConst;
  TExprOperator Operator = toNone;
  TExprFunction Function = fnNone;
  QString Name;
  TExprNode *Left = nullptr;
  TExprNode *Right = nullptr;
  TFieldType DataType = ftUnknown;
  std::vector<TExprNode *> Args;
  // Field nodes: the field, whether it is a blob (read as text each time), and where its value
  // lies in the filter record buffer (found on the first evaluation).
  TField *Field = nullptr;
  bool BlobField = false;
  const uint8_t *FieldData = nullptr;
  // Text constants: the position of the first "*", -1 when none (and for every other node).
  int PartialLength = -1;

  // The value: text types in Text, others in Value (or at FieldData for data fields).
  QString Text;
  uint8_t Value[8] = {};
  const void *Data() const { return FieldData ? static_cast<const void *>(FieldData) : Value; }
  bool IsText() const;

  void Evaluate(int Options);
  bool AsBoolean() const { return static_cast<const uint8_t *>(Data())[0] != 0; }
  void SetBoolean(bool B) { Value[0] = B ? 1 : 0; }
  int64_t AsInt64() const;
  double AsDouble() const;
  void SetInt64(int64_t V);
  void SetDouble(double V);

private:
  void EvaluateField();
  void EvaluateFunction();
  void EvaluateOperator(int Options);
  bool Equal(TExprNode *L, TExprNode *R, int Options);
  int Compare(TExprNode *L, TExprNode *R, int Options);
};

// Gives a field node the address of its value in the filter record buffer.
using TFieldDataLocator = std::function<const uint8_t *(TField *Field)>;

class TExprNodes {
public:
  TExprNodes() = default;
  TExprNodes(const TExprNodes &) = delete;
  TExprNodes &operator=(const TExprNodes &) = delete;

  TExprNode *NewNode(TExprNodeKind Kind, TFieldType DataType, TExprNode *Right = nullptr,
                     TExprNode *Left = nullptr, TExprOperator Operator = toNone);
  void Clear();
  TExprNode *Root = nullptr;
  TFieldDataLocator Locator;

private:
  std::vector<std::unique_ptr<TExprNode>> FNodes;
};
