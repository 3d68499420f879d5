#pragma once
// The PDF object model: each object kind writes its own text form. Containers (arrays,
// dictionaries, a stream's dictionary) own their elements and free them, except elements marked
// Shared. Indirect objects are owned by the document that registers them and reached from other
// objects through TPxPDFRefObject. Write raises the stream's exceptions.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>

class TStream;

class TPxPDFObject {
public:
  TPxPDFObject() = default;
  virtual ~TPxPDFObject() = default;
  TPxPDFObject(const TPxPDFObject &) = delete;
  TPxPDFObject &operator=(const TPxPDFObject &) = delete;

  virtual void Write(TStream *Stream) = 0;

  int Number = 0;        // 0: a direct object
  int64_t Position = 0;  // file position of the last write
  bool Shared = false;   // containers leave it alive
};

class TPxPDFRefObject : public TPxPDFObject {
public:
  explicit TPxPDFRefObject(int ObjectNumber, int Gen = 0) : RefNumber(ObjectNumber), Generation(Gen) {}
  void Write(TStream *Stream) override;
  int RefNumber;
  int Generation;
};

class TPxPDFBooleanObject : public TPxPDFObject {
public:
  explicit TPxPDFBooleanObject(bool V) : Value(V) {}
  void Write(TStream *Stream) override;
  bool Value;
};

class TPxPDFNumericObject : public TPxPDFObject {
public:
  explicit TPxPDFNumericObject(double V) : Value(V) {}
  void Write(TStream *Stream) override;
  double Value;
};

class TPxPDFStringObject : public TPxPDFObject {
public:
  explicit TPxPDFStringObject(QByteArray V) : Value(std::move(V)) {}
  void Write(TStream *Stream) override;
  QByteArray Value;
};

class TPxPDFNameObject : public TPxPDFObject {
public:
  explicit TPxPDFNameObject(QByteArray V) : Value(std::move(V)) {}
  void Write(TStream *Stream) override;
  QByteArray Value;
};

class TPxPDFArrayObject : public TPxPDFObject {
public:
  TPxPDFArrayObject() = default;
  ~TPxPDFArrayObject() override;
  void Write(TStream *Stream) override;
  // Takes ownership (unless the element is Shared).
  void Add(TPxPDFObject *Element) { Items.push_back(Element); }
  std::vector<TPxPDFObject *> Items;
};

class TPxPDFDictionaryObject : public TPxPDFObject {
public:
  TPxPDFDictionaryObject() = default;
  ~TPxPDFDictionaryObject() override;
  void Write(TStream *Stream) override;
  // Appends (or, with Insert, places at Index) a key; takes ownership of the value.
  void Add(const QByteArray &Key, TPxPDFObject *Value) { Items.emplace_back(Key, Value); }
  void Insert(int Index, const QByteArray &Key, TPxPDFObject *Value);
  // The value of a key, nullptr when missing.
  TPxPDFObject *Find(const QByteArray &Key) const;
  std::vector<std::pair<QByteArray, TPxPDFObject *>> Items;
};

class TPxPDFStreamObject : public TPxPDFObject {
public:
  TPxPDFStreamObject();
  void Write(TStream *Stream) override;
  // Its first entry is "Length", set from Data when written.
  TPxPDFDictionaryObject Dictionary;
  QByteArray Data;
};

// Text helpers of the object kinds.
QByteArray PDFNumberText(double Value);
QByteArray PDFEscapedString(const QByteArray &Value);
QByteArray PDFEscapedName(const QByteArray &Value);
