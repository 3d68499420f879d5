#pragma once
// TTDBDataSet: an engine dataset bound to a database through a session. Opening finds the
// database named DatabaseName in the session SessionName, or has the session make a temporary
// one whose file is DatabaseName; each open dataset counts one user of it.

#include <cstdint>

#include "MiniDBTypes.h"
#include "platform/base/data/DataSet.h"

class TMiniDatabase;
class TMiniSession;

class TTDBDataSet : public TDataSet {
  Q_OBJECT

public:
  // An owner that is a TMiniDatabase gives its DatabaseName and SessionName.
  explicit TTDBDataSet(QObject *AOwner = nullptr);
  ~TTDBDataSet() override;

  const QString &DatabaseName() const { return FDatabaseName; }
  // Requires a closed dataset ("Cannot perform this operation on an open database" while a
  // database is bound).
  virtual void SetDatabaseName(const QString &Value);
  const QString &SessionName() const { return FSessionName; }
  void SetSessionName(const QString &Value);
  // Where the database starts inside its file; handed to a database the session makes.
  int32_t OstrelStartOffSet() const { return FStartOffset; }
  void SetOstrelStartOffSet(int32_t Value);
  // The bound database while open.
  TMiniDatabase *Database() const { return FDatabase; }

  // What a temporary database made for this dataset takes from it.
  virtual TMiniDBMediumType DataSetMediumType() const { return mtDisk; }
  virtual bool DataSetReadOnly() const { return false; }

protected:
  void OpenCursor() override;
  void CloseCursor() override;

private:
  void ReleaseDatabase();

  QString FDatabaseName;
  QString FSessionName;
  int32_t FStartOffset = 0;
  TMiniDatabase *FDatabase = nullptr;
  TMiniSession *FSession = nullptr;
};
