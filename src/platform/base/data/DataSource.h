#pragma once
// TDataSource joins a dataset to data links; a TDataLink hears of the dataset's state, scroll and
// field changes. TMasterDataLink tells a detail dataset when its master's key fields change.

#include <functional>
#include <vector>

#include <QString>

#include "DBTypes.h"
#include "platform/base/Component.h"

class TDataSet;
class TDataLink;
class TField;

class TDataSource : public TComponent {
  Q_OBJECT

public:
  explicit TDataSource(QObject *AOwner = nullptr);
  ~TDataSource() override;

  TDataSet *DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet *Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TDataSetState State() const;

private:
  friend class TDataSet;
  friend class TDataLink;
  void DataEvent(TDataEvent Event, TField *Field);
  void UpdateLinks();

  TDataSet *FDataSet = nullptr;
  bool FEnabled = true;
  std::vector<TDataLink *> FDataLinks;
};

class TDataLink {
public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink &) = delete;
  TDataLink &operator=(const TDataLink &) = delete;

  TDataSource *DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource *Value);
  TDataSet *DataSet() const;
  bool Active() const { return FActive; }

protected:
  virtual void ActiveChanged() {}
  virtual void RecordChanged(TField *) {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled() { DataSetChanged(); }
  virtual void CheckBrowseMode() {}

private:
  friend class TDataSource;
  void DataEvent(TDataEvent Event, TField *Field);
  void UpdateActive();

  TDataSource *FDataSource = nullptr;
  bool FActive = false;
};

class TMasterDataLink : public TDataLink {
public:
  explicit TMasterDataLink(TDataSet *Detail) : FDetail(Detail) {}

  // Master field names separated by ";" or ",".
  const QString &FieldNames() const { return FFieldNames; }
  void SetFieldNames(const QString &Value);
  // The master's field objects named by FieldNames while the link is active.
  const std::vector<TField *> &Fields() const { return FFields; }

  std::function<void()> OnMasterChange;
  std::function<void()> OnMasterDisable;

protected:
  void ActiveChanged() override;
  void RecordChanged(TField *Field) override;
  void CheckBrowseMode() override;

private:
  void UpdateFields();

  TDataSet *FDetail;
  QString FFieldNames;
  std::vector<TField *> FFields;
};

// Splits a list of field names separated by ";" or ",", trimmed, empty entries dropped.
QStringList SplitFieldNames(const QString &Names);
