#pragma once

#include <QList>
#include <QWidget>

#include "chem/solubility.h"

class QChart;
class QChartView;
class QDoubleSpinBox;
class QLabel;
class QLineSeries;
class QListWidget;
class QScatterSeries;
class QSlider;
class QTableWidget;
class QValueAxis;

// 溶解度: the solubility curves of the salts textbooks draw, g per 100 g of water from 0
// to 100 ℃, those the user picks drawn together with their crossings and read at a
// temperature; and the solubility table of acids, bases and salts at room temperature.
class frmSolubility final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmSolubility)
  public:
    explicit frmSolubility(QWidget *parent = nullptr);

    // Reads the curves and the table; the error's text when a query fails.
    QString load();

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    void lstSubstances_Click();
    void temperatureTyped(double celsius);
    void redraw();
    void showValues();

    QListWidget *m_lstSubstances;
    QSlider *m_sldTemperature;
    QDoubleSpinBox *m_txtTemperature;
    QLabel *m_lblValues;
    QChartView *m_chtCurves;
    QValueAxis *m_x;
    QValueAxis *m_y;
    QValueAxis *m_smallY;
    QLineSeries *m_marker;
    QScatterSeries *m_crossings;
    QList<QLineSeries *> m_curveSeries;
    QTableWidget *m_tblSolubility;
    QList<Chem::SolubilityCurve> m_curves;
    QStringList m_crossingLines; // where the picked curves cross, as the list beside them says
    double m_celsius = 20;
};
