#pragma once
// Field objects: typed access to one column of a dataset's current record. A field reads and
// writes its value through its dataset (GetFieldData / SetFieldData) in the record buffer form:
// strings NUL-terminated UTF-8 of Size bytes at most, integers and floats as they are, dates as
// the stored forms below. Conversion failures raise EConvertError or EDatabaseError.

#include <cstdint>
#include <memory>

#include <QString>
#include <QVariant>

#include "DBTypes.h"
#include "platform/base/DateTime.h"

class TDataSet;
class TStream;

// Record-buffer forms of date values: ftDate the day number (days since 0001-01-01 plus one, so
// 1899-12-30 is 693594), ftTime milliseconds since midnight, ftDateTime the day number times
// 86400000 plus the milliseconds, in a double.
constexpr int32_t DateDelta = 693594;
int32_t DateTimeToDayNumber(TDateTime Value);
int32_t DateTimeToMSecsOfDay(TDateTime Value);
double DateTimeToMSecs(TDateTime Value);
// False for a value that holds no valid date (Value is then 0).
bool DayNumberToDateTime(int32_t Days, TDateTime &Value);
bool MSecsToDateTime(double MSecs, TDateTime &Value);

class TField {
public:
  TField(TFieldType DataType, int Size);
  virtual ~TField() = default;
  TField(const TField &) = delete;
  TField &operator=(const TField &) = delete;

  TDataSet *DataSet() const { return FDataSet; }
  const QString &FieldName() const { return FFieldName; }
  void SetFieldName(const QString &Value) { FFieldName = Value; }
  TFieldType DataType() const { return FDataType; }
  int Size() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }
  // 1-based field number in the record; 0 for a calculated field.
  int FieldNo() const { return FFieldNo; }
  TFieldKind FieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind Value) { FFieldKind = Value; }
  bool Calculated() const { return FFieldKind == fkCalculated || FFieldKind == fkInternalCalc; }
  // Offset of a calculated field's null flag inside the dataset's calculated-field region.
  int Offset() const { return FOffset; }
  // Bytes of the value in a record buffer (0 for blobs).
  virtual int DataSize() const;
  virtual bool IsBlob() const { return false; }

  bool IsNull();
  void Clear();
  // Copies the value into Buffer (may be null to test for null); false when the field is null.
  bool GetData(void *Buffer);
  // Null Buffer sets null. Raises when the dataset is not being edited.
  void SetData(const void *Buffer);

  QString AsString() { return GetAsString(); }
  void SetAsString(const QString &Value) { SetAsStringValue(Value); }
  int32_t AsInteger() { return GetAsInteger(); }
  void SetAsInteger(int32_t Value) { SetAsIntegerValue(Value); }
  int64_t AsLargeInt() { return GetAsLargeInt(); }
  void SetAsLargeInt(int64_t Value) { SetAsLargeIntValue(Value); }
  bool AsBoolean() { return GetAsBoolean(); }
  void SetAsBoolean(bool Value) { SetAsBooleanValue(Value); }
  double AsFloat() { return GetAsFloat(); }
  void SetAsFloat(double Value) { SetAsFloatValue(Value); }
  TDateTime AsDateTime() { return GetAsDateTime(); }
  void SetAsDateTime(TDateTime Value) { SetAsDateTimeValue(Value); }
  // Null fields give an invalid QVariant; an invalid QVariant clears the field.
  QVariant AsVariant();
  void SetAsVariant(const QVariant &Value);

protected:
  virtual QString GetAsString();
  virtual void SetAsStringValue(const QString &Value);
  virtual int32_t GetAsInteger();
  virtual void SetAsIntegerValue(int32_t Value);
  virtual int64_t GetAsLargeInt() { return GetAsInteger(); }
  virtual void SetAsLargeIntValue(int64_t Value);
  virtual bool GetAsBoolean();
  virtual void SetAsBooleanValue(bool Value);
  virtual double GetAsFloat();
  virtual void SetAsFloatValue(double Value);
  virtual TDateTime GetAsDateTime();
  virtual void SetAsDateTimeValue(TDateTime Value);
  virtual QVariant GetAsVariant();
  virtual void SetVariantValue(const QVariant &Value);
  [[noreturn]] void AccessError(const char *TypeName);

private:
  friend class TDataSet;
  TDataSet *FDataSet = nullptr;
  QString FFieldName;
  TFieldType FDataType;
  int FSize;
  int FFieldNo = 0;
  TFieldKind FFieldKind = fkData;
  int FOffset = 0;
};

// ftString and ftFixedChar: UTF-8 text of at most Size bytes, cut on a character boundary.
class TStringField : public TField {
public:
  explicit TStringField(int Size = 20, TFieldType DataType = ftString) : TField(DataType, Size) {}
  int DataSize() const override { return Size() + 1; }

protected:
  QString GetAsString() override;
  void SetAsStringValue(const QString &Value) override;
  int32_t GetAsInteger() override;
  void SetAsIntegerValue(int32_t Value) override { SetAsString(QString::number(Value)); }
  void SetAsLargeIntValue(int64_t Value) override { SetAsString(QString::number(Value)); }
  bool GetAsBoolean() override;
  void SetAsBooleanValue(bool Value) override;
  double GetAsFloat() override;
  void SetAsFloatValue(double Value) override;
  QVariant GetAsVariant() override;
};

// ftSmallint, ftInteger, ftWord and ftAutoInc.
class TIntegerField : public TField {
public:
  explicit TIntegerField(TFieldType DataType = ftInteger) : TField(DataType, 0) {}

protected:
  QString GetAsString() override;
  void SetAsStringValue(const QString &Value) override;
  int32_t GetAsInteger() override;
  void SetAsIntegerValue(int32_t Value) override;
  void SetAsLargeIntValue(int64_t Value) override;
  double GetAsFloat() override { return GetAsInteger(); }
  void SetAsFloatValue(double Value) override;
  QVariant GetAsVariant() override;
};

class TSmallintField : public TIntegerField {
public:
  TSmallintField() : TIntegerField(ftSmallint) {}
};
class TWordField : public TIntegerField {
public:
  TWordField() : TIntegerField(ftWord) {}
};
class TAutoIncField : public TIntegerField {
public:
  TAutoIncField() : TIntegerField(ftAutoInc) {}
};

class TLargeintField : public TField {
public:
  TLargeintField() : TField(ftLargeint, 0) {}

protected:
  QString GetAsString() override { return QString::number(GetAsLargeInt()); }
  void SetAsStringValue(const QString &Value) override;
  int32_t GetAsInteger() override;
  void SetAsIntegerValue(int32_t Value) override { SetAsLargeIntValue(Value); }
  int64_t GetAsLargeInt() override;
  void SetAsLargeIntValue(int64_t Value) override;
  double GetAsFloat() override { return static_cast<double>(GetAsLargeInt()); }
  void SetAsFloatValue(double Value) override;
  QVariant GetAsVariant() override;
};

// Stored as a 16-bit value: 0 false, any other value true.
class TBooleanField : public TField {
public:
  TBooleanField() : TField(ftBoolean, 0) {}

protected:
  QString GetAsString() override;
  void SetAsStringValue(const QString &Value) override;
  bool GetAsBoolean() override;
  void SetAsBooleanValue(bool Value) override;
  int32_t GetAsInteger() override { return GetAsBoolean() ? 1 : 0; }
  void SetAsIntegerValue(int32_t Value) override { SetAsBooleanValue(Value != 0); }
  QVariant GetAsVariant() override;
};

// ftFloat and ftCurrency.
class TFloatField : public TField {
public:
  explicit TFloatField(TFieldType DataType = ftFloat) : TField(DataType, 0) {}

protected:
  QString GetAsString() override;
  void SetAsStringValue(const QString &Value) override;
  int32_t GetAsInteger() override;
  void SetAsIntegerValue(int32_t Value) override { SetAsFloatValue(Value); }
  void SetAsLargeIntValue(int64_t Value) override { SetAsFloatValue(static_cast<double>(Value)); }
  double GetAsFloat() override;
  void SetAsFloatValue(double Value) override;
  QVariant GetAsVariant() override;
};

class TCurrencyField : public TFloatField {
public:
  TCurrencyField() : TFloatField(ftCurrency) {}
};

// ftDate, ftTime and ftDateTime; the texts use the program's short date and long time formats.
class TDateTimeField : public TField {
public:
  explicit TDateTimeField(TFieldType DataType = ftDateTime) : TField(DataType, 0) {}

protected:
  QString GetAsString() override;
  void SetAsStringValue(const QString &Value) override;
  double GetAsFloat() override { return GetAsDateTime(); }
  void SetAsFloatValue(double Value) override { SetAsDateTimeValue(Value); }
  TDateTime GetAsDateTime() override;
  void SetAsDateTimeValue(TDateTime Value) override;
  QVariant GetAsVariant() override;
  void SetVariantValue(const QVariant &Value) override;
};

class TDateField : public TDateTimeField {
public:
  TDateField() : TDateTimeField(ftDate) {}
};
class TTimeField : public TDateTimeField {
public:
  TTimeField() : TDateTimeField(ftTime) {}
};

// ftBlob, ftGraphic and other binary blobs: the value is reached through blob streams.
class TBlobField : public TField {
public:
  explicit TBlobField(TFieldType DataType = ftBlob) : TField(DataType, 0) {}
  int DataSize() const override { return 0; }
  bool IsBlob() const override { return true; }
  int64_t BlobSize();
  QByteArray AsBytes();
  void SetAsBytes(const QByteArray &Value);
  // Replaces the value with the whole of Stream (from its start).
  void LoadFromStream(TStream *Stream);
  // Writes the value at Stream's position.
  void SaveToStream(TStream *Stream);

protected:
  // Binary blobs map bytes to text as Latin-1, memos as UTF-8.
  virtual QString BytesToText(const QByteArray &Bytes) { return QString::fromLatin1(Bytes); }
  virtual QByteArray TextToBytes(const QString &Text) { return Text.toLatin1(); }
  QString GetAsString() override { return BytesToText(AsBytes()); }
  void SetAsStringValue(const QString &Value) override { SetAsBytes(TextToBytes(Value)); }
  QVariant GetAsVariant() override { return AsBytes(); }
  void SetVariantValue(const QVariant &Value) override;
};

// ftMemo and ftFmtMemo: text blobs in UTF-8.
class TMemoField : public TBlobField {
public:
  explicit TMemoField(TFieldType DataType = ftMemo) : TBlobField(DataType) {}

protected:
  QString BytesToText(const QByteArray &Bytes) override { return QString::fromUtf8(Bytes); }
  QByteArray TextToBytes(const QString &Text) override { return Text.toUtf8(); }
  QVariant GetAsVariant() override { return AsString(); }
};

class TGraphicField : public TBlobField {
public:
  TGraphicField() : TBlobField(ftGraphic) {}
};

// The longest prefix of Utf8 of at most MaxBytes bytes that ends on a character boundary.
QByteArray CutUtf8(const QByteArray &Utf8, int MaxBytes);

// The field class for a field type; raises EDatabaseError for a type without one.
std::unique_ptr<TField> CreateFieldOfType(TFieldType DataType, int Size);
// The class library's name of a field type ("String", "Integer", ...), for messages.
QString FieldTypeName(TFieldType DataType);
