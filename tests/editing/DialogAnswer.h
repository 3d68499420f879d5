#pragma once
// A stand-in user for the image file dialogs.

#include <utility>

#include <QString>
#include <QStringList>

#include "controls/ImgDialogs.h"

namespace editingtest {

// Answers every image dialog: records what it proposed, then picks Answer (empty: Cancel).
class TDialogAnswer {
public:
  explicit TDialogAnswer(QString Answer = {}) : FAnswer(std::move(Answer)) {
    TImgFileDialog::SetTestHook([this](TImgFileDialog &D) {
      Proposed << D.FileName;
      Titles << D.Title;
      Filter = D.Filter();
      SelectedFilter = D.nameFilters().value(D.FilterIndex - 1);
      if (auto *S = qobject_cast<TSaveImgDialog *>(&D))
        OverwritePrompt = S->OverwritePrompt();
      if (FAnswer.isEmpty())
        return false;
      D.FileName = FAnswer;
      return true;
    });
  }
  ~TDialogAnswer() { TImgFileDialog::SetTestHook(nullptr); }
  void SetAnswer(const QString &Answer) { FAnswer = Answer; }
  QStringList Proposed, Titles;
  QString Filter, SelectedFilter;
  bool OverwritePrompt = false;

private:
  QString FAnswer;
};

} // namespace editingtest
