#pragma once
// TMAPIMail: one message with attachments for the user's mail program, whose new-message window
// always opens (xdg-email). Recipients: one a line, "CC:" or "BCC:" (any case) in front for a
// copy or blind copy. An attachment whose name in AttachmentNames differs from its file name is
// copied under that name into WorkFolder first. GUI thread.

#include <QObject>
#include <QStringList>

constexpr int SUCCESS_SUCCESS = 0;
constexpr int MAPI_E_USER_ABORT = 1;
constexpr int MAPI_E_FAILURE = 2;
// No mail program: no xdg-email, or it found none.
constexpr int MAPI_E_NO_MAIL_PROGRAM = 100;

class TMAPIMail : public QObject {
  Q_OBJECT

public:
  explicit TMAPIMail(QObject *Owner = nullptr) : QObject(Owner) {}

  QString Subject, Body;
  QStringList Recipients, Attachments, AttachmentNames;
  bool EditDialog = true;
  int LastError = 0;
  QString WorkFolder; // with "/"
  int WaitMs = 15000;

  // LastError := the result; true when it is 0 (also when the mail program still runs).
  bool Send();
};

// 1 "User cancelled request", 2 "General MAPI failure", 3 "Logon failure", 23 "Network
// failure", MAPI_E_NO_MAIL_PROGRAM "No mail program is available", else "Unknown Error Code: N".
QString MapiErrorText(int Code);
