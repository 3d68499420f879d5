#pragma once
// EDatabaseError: what the data-access classes and the database engine raise. Message texts keep
// the class library's "%s" / "%d" placeholders; FormatText fills them in order.

#include <initializer_list>

#include <QString>

#include "platform/base/Exceptions.h"

TW_DECLARE_EXCEPTION(EDatabaseError, Exception)

// Replaces each "%s" and "%d" of Format, in order, by the next of Args; "%%" gives "%".
QString FormatText(const QString &Format, std::initializer_list<QString> Args);

[[noreturn]] void DatabaseError(const QString &Message);
[[noreturn]] void DatabaseErrorFmt(const QString &Format, std::initializer_list<QString> Args);
