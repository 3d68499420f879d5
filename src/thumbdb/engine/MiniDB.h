#pragma once
// The embedded database engine: start it once with InitMiniDB (session list, session "Default",
// algorithm registries) before creating any engine object, end it with DoneMiniDB.
//
//   TMiniDatabase Db;  Db.CreateDatabase(Path);  Db.SetDatabaseName(Path);
//   Db.CreateTable("T", {MakeFieldItem("ID", ftAutoInc, 0, 0), MakeFieldItem("n", ftInteger, 0, 0)});
//   TMiniTable T;  T.SetDatabaseName(Path);  T.SetTableName("T");  T.Open();
//   T.Append();  T.FieldByName("n")->SetAsInteger(5);  T.Post();

#include "MiniDBTypes.h"
#include "MiniDatabase.h"
#include "MiniSession.h"
#include "MiniTable.h"

// Idempotent; runs on the main thread before any engine object exists.
void InitMiniDB();
// Frees the default session and the registries; engine objects must be gone.
void DoneMiniDB();
