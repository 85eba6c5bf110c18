#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include "chem/properties.h"
#include "common/elementcells.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSlider;
class ElementTile;
class LegendBar;
class TrendChart;

// 周期律: the periodic table the user has chosen, every cell coloured by one property
// with its value written in it, a legend, and the property's trend against the atomic
// number with a period or a group picked out; the state of every element at a
// temperature, and which elements were known by a year.
class frmPeriodicLaw final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmPeriodicLaw)
  public:
    explicit frmPeriodicLaw(QWidget *parent = nullptr);

    // Reads the elements of the table shown (Module1::edition) and their properties.
    // The error's text when a query fails, else the empty text.
    QString load();

    // The colourings, in the order the list 性质 offers them.
    static QStringList colouringNames();

  signals:
    // A click on an element's cell, as on the main table's button.
    void elementClicked(int atomicNumber);

  protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    struct Element
    {
        ElementCells::ElementCell cell;
        QString name;
        QHash<QString, QString> texts; // by "table.column"
        Chem::PhasePoints phase;
    };

    void cboProperty_Click();
    void cboHighlight_Click();
    void temperatureTyped(double celsius);
    void sldYear_Change();
    void recolour();
    void layoutTiles();
    bool highlighted(const Element &e) const;

    QComboBox *m_cboProperty;
    QComboBox *m_cboHighlight;
    QWidget *m_temperatureBar;
    QSlider *m_sldTemperature;
    QDoubleSpinBox *m_txtTemperature;
    QWidget *m_yearBar;
    QSlider *m_sldYear;
    QLabel *m_lblYear;
    QWidget *m_grid;
    LegendBar *m_legend;
    TrendChart *m_chart;
    QList<Element> m_elements;
    QList<ElementTile *> m_tiles;
    double m_celsius = 25;
};
