#pragma once
// The filter language of the engine's datasets: TSyntaxParserBase reads tokens,
// TExprParserBase builds and evaluates the tree, TFilterParser binds names to a dataset's
// fields. Syntax and type errors raise EDatabaseError with the engine's texts.
//
//   expression = and-term { OR and-term }      and-term = not-term { AND not-term }
//   not-term   = [ NOT ] comparison
//   comparison = sum [ ( = | <> | >= | <= | > | < | LIKE ) sum ] | sum IN ( expr { , expr } )
//   sum = product { ( + | - ) product }        product = primary { ( * | / ) primary }
//   primary    = function ( [ expr { , expr } ] ) | True | False | name | [name] | number
//              | 'text' | ( expression )

#include <QString>

#include "ExprNodes.h"

class TDataSet;

enum TExprToken {
  etEnd,
  etName,
  etBracketName,
  etNumber,
  etText,
  etLParen,
  etRParen,
  etComma,
  etPlus,
  etMinus,
  etMul,
  etDiv,
  etEQ,
  etNE,
  etGT,
  etGE,
  etLT,
  etLE,
  etLike,
  etIn
};

class TSyntaxParserBase {
public:
  virtual ~TSyntaxParserBase() = default;

protected:
  // Skips blanks and one comment; returns the position of the next token.
  virtual int SkipBlanks(int Pos);
  virtual void ReadToken() = 0;
  // The current token for messages: in single quotes, or "nothing" at the end.
  QString TokenName() const;

  QString FText;
  QString FTokenText;
  TExprToken FToken = etEnd;
  TExprToken FPrevToken = etEnd;
  int FPos = 0;
  int FTokenStart = 0;
};

class TExprParserBase : public TSyntaxParserBase {
public:
  // Frees the earlier tree, then parses Text; the tree lives until the next parse.
  virtual void Parse(const QString &Text);
  // Evaluates the tree on the current filter record; Options bit 0 foCaseInsensitive, bit 1
  // foNoPartialCompare. An empty tree accepts every record.
  virtual bool Evaluate(int Options);
  bool Parsed() const { return FNodes.Root != nullptr; }
  void Clear() { FNodes.Clear(); }
  TExprNodes &Nodes() { return FNodes; }

protected:
  virtual TExprNode *ParseExpression();
  virtual TField *GetField(const QString &Name) = 0;
  virtual bool IsFunctionName(const QString &Name) { return FilterFunctionCode(Name) != fnNone; }
  virtual void CheckEnd();

  TExprNodes FNodes;
  int FOptions = 0;

private:
  TExprNode *ParseAnd();
  TExprNode *ParseNot();
  TExprNode *ParseComparison();
  TExprNode *ParseSum();
  TExprNode *ParseProduct();
  TExprNode *ParsePrimary();
  TExprNode *ParseFunction(const QString &Name);
  void ParseList(std::vector<TExprNode *> &Items, bool AllowEmpty);
  bool IsWord(const char *Word) const;
  TExprNode *MakeOperator(TExprOperator Op, TExprNode *L, TExprNode *R);
  void CheckComparison(TExprOperator Op, TExprNode *L, TExprNode *R);
  TFieldType ArithmeticType(TExprOperator Op, TExprNode *L, TExprNode *R);
  void CheckFunction(TExprNode *N);
};

class TFilterParser : public TExprParserBase {
public:
  explicit TFilterParser(TDataSet *DataSet) : FDataSet(DataSet) {}

protected:
  void ReadToken() override;
  TField *GetField(const QString &Name) override;

private:
  TDataSet *FDataSet;
};

// Converts a text constant node to a date type in place; false when the text is no date-time.
bool ConvertTextToDate(TExprNode *Node, TFieldType DateType);
