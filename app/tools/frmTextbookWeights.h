#pragma once

#include <QDialog>

#include "chem/weights.h"

class QTableWidget;

// The teacher's list of 课本近似值: every element with its standard atomic weight and
// the value exam papers print, which may be changed, added or cleared. Saved to the
// database the program uses (the user's own copy, or the school's server).
class frmTextbookWeights final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmTextbookWeights)
  public:
    frmTextbookWeights(const Chem::Weights &weights, QWidget *parent);

  private:
    void cmdSave_Click();
    QString save(const QList<int> &rows);

    QTableWidget *m_grid;
    QStringList m_symbols;
    QStringList m_shown; // the textbook values as loaded, by row
};
