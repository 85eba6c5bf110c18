#pragma once

#include <QHash>
#include <QWidget>

#include "chem/amount.h"
#include "chem/weights.h"

class QLineEdit;

// 物质的量: for one formula, its m, n, N and a gas's V at 标准状况 from whichever is
// typed; c = n / V of a solution; and the solute (and water) to prepare a solution of
// a concentration or a mass fraction. Results keep the significant figures typed.
class frmAmount final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmAmount)
  public:
    explicit frmAmount(QWidget *owner = nullptr);

    // Reads the atomic weights.
    void load();

  private:
    void recalculate();
    void quantityEdited(Chem::Quantity given);
    // M of the formula, none (and the reason shown) where there is no formula or it is wrong.
    std::optional<Chem::Measured> molarMass();

    QHash<QString, QWidget *> m_controls;
    Chem::Weights m_weights;
    std::optional<Chem::Quantity> m_given; // which of m, n, N, V the user typed
    QString m_copyText;
};
