#pragma once
// Exceptions of the class-library layer. Every exception the program raises derives from
// Exception and carries a user-readable Message.

#include <exception>
#include <string>

#include <QString>

class Exception : public std::exception {
public:
  explicit Exception(const QString &Msg) : FMessage(Msg), FUtf8(Msg.toStdString()) {}
  const QString &Message() const { return FMessage; }
  const char *what() const noexcept override { return FUtf8.c_str(); }

private:
  QString FMessage;
  std::string FUtf8;
};

#define TW_DECLARE_EXCEPTION(Name, Base)                                                           \
  class Name : public Base {                                                                       \
  public:                                                                                          \
    using Base::Base;                                                                              \
  };

TW_DECLARE_EXCEPTION(EAbort, Exception)
TW_DECLARE_EXCEPTION(EOutOfMemory, Exception)
TW_DECLARE_EXCEPTION(EConvertError, Exception)
TW_DECLARE_EXCEPTION(EListError, Exception)
TW_DECLARE_EXCEPTION(EInvalidOperation, Exception)
TW_DECLARE_EXCEPTION(EInvalidArgument, Exception)
TW_DECLARE_EXCEPTION(EStreamError, Exception)
TW_DECLARE_EXCEPTION(EFCreateError, EStreamError)
TW_DECLARE_EXCEPTION(EFOpenError, EStreamError)
TW_DECLARE_EXCEPTION(EReadError, EStreamError)
TW_DECLARE_EXCEPTION(EWriteError, EStreamError)
// A picture that cannot be read or written in its format.
TW_DECLARE_EXCEPTION(EInvalidGraphic, Exception)

// Raises EOutOfMemory with the class library's text.
[[noreturn]] void OutOfMemoryError();
