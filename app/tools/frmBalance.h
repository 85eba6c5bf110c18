#pragma once

#include <QHash>
#include <QWidget>

#include "chem/weights.h"

// 配平化学方程式: balances an equation typed in textbook notation, or, in 检查 mode,
// judges the coefficients the student wrote.
class frmBalance final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmBalance)
  public:
    explicit frmBalance(QWidget *owner = nullptr);

    // Reads the element symbols the equations may use.
    void load();

  private:
    void txtEquation_Change();

    QHash<QString, QWidget *> m_controls;
    Chem::Weights m_weights;
    QString m_copyText;
};
