#pragma once

#include <QHash>
#include <QWidget>

#include "chem/weights.h"

// 相对分子质量: the relative formula mass of a formula as a student types it, with its
// working, the mass ratio of its elements and each element's mass fraction.
class frmFormulaMass final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmFormulaMass)
  public:
    explicit frmFormulaMass(QWidget *owner = nullptr);

    // Reads the atomic weights; again after a teacher has changed them.
    void load();

  private:
    void txtFormula_Change();
    void cmdWeights_Click();

    QHash<QString, QWidget *> m_controls;
    Chem::Weights m_weights;
    QString m_copyText; // the result as text, for the clipboard
};
