/*
 * Starts a browser window for the input tests, runs its event loop for a while and, as long as a
 * TMessages object lives, records messages and answers them with its Answer.
 */
#include "BrowserInputFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"

namespace browsertest {

// With Done given, Ms is ignored and the limit is 30 s. Running out of time is not reported, so
// callers check the result themselves.
void Settle(int Ms, const std::function<bool()> &Done) {
  QElapsedTimer T;
  T.start();
  while (T.elapsed() < (Done ? 30000 : Ms) && !(Done && Done()))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TMessages::TMessages() {
  TMessager::SetAnswerHook([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
    Shown << Msg;
    return Answer;
  });
}

TMessages::~TMessages() {
  TMessager::SetAnswerHook(nullptr);
}

std::unique_ptr<TMainWin> Browser(const std::function<void(TProgramSettings &)> &Adjust) {
  auto Win = twtest::StartMainWin({}, [&](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.StartUpFolder = "0";
    if (Adjust)
      Adjust(S);
  });
  Win->resize(1100, 700);
  Win->show();
  Settle(20);
  return Win;
}

QStringList Names(const TMainFrame &Fr) {
  QStringList L;
  for (const TMyMCThumbnail *R : Fr.ListView->Model()->Records())
    L << R->FileName;
  return L;
}

} // namespace browsertest
