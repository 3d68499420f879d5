/*
 * Holds the texts of the engine's errors as shared constants, grouped by the area they concern:
 * files and versions, table definitions, records, sessions and the filter language. A text without
 * a placeholder can be raised as it stands, while one with a placeholder needs a value filled in
 * first. No text takes more than one value. Some put quotes around the placeholder and some do
 * not, so the caller has to know whether to pass a bare or an already quoted value.
 */
#pragma once
// The engine's message texts; "%s" is filled with FormatText / DatabaseErrorFmt.

#include <QString>

namespace minidb {

// Texts about opening a database: its file, its format version, its locks and the algorithm
// modules it needs.
inline const QString SGeneralError = QStringLiteral("General error");
// The name appears here without quotes, unlike in the texts that follow for an invalid or too
// large file.
inline const QString SCannotOpenFile = QStringLiteral("Cannot open file %s");
inline const QString SInvalidDatabase = QStringLiteral("Database file '%s' is a invalid MiniDB");
inline const QString SDatabaseTooLarge = QStringLiteral("Database file '%s' is too large");
inline const QString SInvalidDatabaseName = QStringLiteral("Invalid database name '%s'");
inline const QString SVersion100 = QStringLiteral("Version 1.00 is not compatible");
inline const QString SVersionTooHigh = QStringLiteral("Version of database file is too High");
inline const QString SLockTimeOut = QStringLiteral("Wait for unlock time out");
inline const QString SCompressNotFound = QStringLiteral("Compression algorithm module '%s' not found");
inline const QString SEncryptNotFound = QStringLiteral("Encryption algorithm module '%s' not found");

// Texts about definitions of tables, fields and indexes: limits on their number, bad or repeated
// names, and names that do not exist.
inline const QString STooManyFields = QStringLiteral("Too many fields");
inline const QString SFieldNameExpected = QStringLiteral("Field name expected");
inline const QString SUnsupportedType = QStringLiteral("Field '%s' is of an unsupported type");
inline const QString SInvalidFieldName = QStringLiteral("Invalid field name '%s'");
inline const QString SInvalidFieldSize = QStringLiteral("Invalid field size");
inline const QString SDuplicateFieldName = QStringLiteral("Duplicate field name '%s'");
// Carries no field name, unlike the text for a duplicate field name, so it is raised without a
// value.
inline const QString SDuplicateAutoInc = QStringLiteral("Duplicate AutoInc field");
inline const QString SInvalidTableName = QStringLiteral("Invalid table name '%s'");
inline const QString STooManyTables = QStringLiteral("Too many tables");
inline const QString SDuplicateTableName = QStringLiteral("Duplicate table name '%s'");
inline const QString STableNotFound = QStringLiteral("Table '%s' not found");
inline const QString SInvalidIndexName = QStringLiteral("Invalid index name '%s'");
inline const QString STooManyIndexes = QStringLiteral("Too many indexes");
inline const QString SDuplicateIndexName = QStringLiteral("Duplicate index name '%s'");
inline const QString SDuplicatePrimaryIndex = QStringLiteral("Duplicate primary index");
inline const QString SFailCreateIndex = QStringLiteral("Fail to create index");
inline const QString SFieldNotFound = QStringLiteral("Field '%s' not found");
inline const QString SInvalidUniqueValue = QStringLiteral("Invalid unique field value '%s'");

// Texts about working with records and about operations that need the database open or closed.
inline const QString SNoRecords = QStringLiteral("No records");
inline const QString SBookmarkNotFound = QStringLiteral("Bookmark not found");
inline const QString SRecordNotFound = QStringLiteral("Record not found");
inline const QString SDatabaseOpen = QStringLiteral("Cannot perform this operation on an open database");
inline const QString SDatabaseClosed = QStringLiteral("Cannot perform this operation on a closed database");
inline const QString SCircularDataLink = QStringLiteral("Circular datalinks are not allowed");
inline const QString SNoIndexActive = QStringLiteral("No index currently active");

// Texts about naming databases and sessions and about access to them.
inline const QString SDatabaseNameMissing = QStringLiteral("Database name missing");
inline const QString SDuplicateDatabaseName = QStringLiteral("Duplicate database name '%s'");
inline const QString SAccessDenied = QStringLiteral("Access denied");
inline const QString SReadOnlyDatabase = QStringLiteral("Cannot modify a read-only database");
inline const QString SSessionNameMissing = QStringLiteral("Session name missing");
inline const QString SSessionActive = QStringLiteral("Cannot perform this operation on an active session");
inline const QString SAutoSessionActive =
    QStringLiteral("Cannot modify SessionName while AutoSessionName is enabled");
inline const QString SDuplicateSessionName = QStringLiteral("Duplicate session name '%s'");
inline const QString SAutoSessionExclusive = QStringLiteral(
    "Cannot enable AutoSessionName property with more than one session on a form or data-module");
inline const QString SAutoSessionExists = QStringLiteral(
    "Cannot add a session to the form or data-module while session '%s' has AutoSessionName enabled");
// The session name is shown without quotes, while the duplicate-name text above quotes it.
inline const QString SInvalidSessionName = QStringLiteral("Invalid session name %s");

// Texts of the filter language, from the scanner in ReadToken and from the checks on the
// expression.
inline const QString SFilterTerminated = QStringLiteral("Filter expression incorrectly terminated");
inline const QString SUnterminatedFieldName = QStringLiteral("Unterminated field name");
inline const QString SUnterminatedString = QStringLiteral("Unterminated string constant");
// The scanner passes the bare character and the quotes come from this text. The value can be empty
// when the filter ends inside a comment.
inline const QString SInvalidFilterChar = QStringLiteral("Invalid filter expression character: '%s'");
// The placeholder has no quotes here or in the next three texts, which suits TokenName: it quotes
// a token itself and says nothing, unquoted, at the end. A missing parenthesis at the end then
// reads: ')' expected but nothing found.
inline const QString SOpenParenExpected = QStringLiteral("'(' expected but %s found");
inline const QString SCloseParenExpected = QStringLiteral("')' expected but %s found");
inline const QString SCloseParenOrCommaExpected = QStringLiteral("')' or ',' expected but %s found");
inline const QString SExpressionExpected = QStringLiteral("Expression expected but %s found");
// The grammar lets a function have empty parentheses but asks for at least one expression after
// IN.
inline const QString SEmptyInList = QStringLiteral("IN predicate list may not be empty");
inline const QString STypeMismatch = QStringLiteral("Type mismatch in expression");

} // namespace minidb
