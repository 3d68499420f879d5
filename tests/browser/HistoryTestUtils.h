#pragma once
// What the navigation tests share: a started browser, event settling and Messager answers.

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include "../app/MainWinTestUtils.h"
#include "settings/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "controls/FileListModel.h"
#include "platform/Messager.h"

namespace twtest {

// Runs events until Done (at most 5 s: a loaded machine is slow), or for Ms without Done.
inline bool SettleUntil(const std::function<bool()> &Done, int Ms = 5000) {
  QElapsedTimer T;
  T.start();
  while (T.elapsed() < Ms && !(Done && Done()))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return !Done || Done();
}

// Messages shown through Messager while alive, answered with Answer.
struct TMessageLog {
  QStringList Shown;
  explicit TMessageLog(int Answer = mrOk) {
    TMessager::SetAnswerHook([this, Answer](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
      Shown << Msg;
      return Answer;
    });
  }
  ~TMessageLog() { TMessager::SetAnswerHook(nullptr); }
};

inline std::unique_ptr<TMainWin> StartedBrowser(const std::function<void(TProgramSettings &)> &Adjust = {}) {
  auto Win = StartMainWin({}, [&](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.StartUpFolder = "0";
    if (Adjust)
      Adjust(S);
  });
  Win->resize(1100, 700);
  return Win;
}

inline QStringList ListedNames(const TMainFrame &Fr) {
  QStringList L;
  for (const TMyMCThumbnail *R : Fr.ListView->Model()->Records())
    L << R->FileName;
  return L;
}

} // namespace twtest
