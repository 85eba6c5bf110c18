#pragma once

#include <optional>

#include <QChartView>
#include <QList>

class QLineSeries;
class QScatterSeries;
class QGraphicsSimpleTextItem;
class QAbstractAxis;

// A property against the atomic number: every element with a value as a point, runs of
// neighbours joined, a gap where a value is missing; the elements picked out joined in
// a line of their own and labelled with their symbols. Hovering a point tells its value.
class TrendChart final : public QChartView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrendChart)
  public:
    struct Point
    {
        int atomicNumber;
        QString symbol;
        std::optional<double> value;
        QString text; // the value as the cell writes it, with its unit
        bool picked;  // in the period or group picked out
    };

    explicit TrendChart(QWidget *parent);

    void plot(const QString &axisTitle, bool logarithmic, const QList<Point> &points);
    // The value of the point nearest to a place on the chart, as hovering shows it.
    QString hoverText(const QPointF &value) const;

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void placeLabels();
    QLineSeries *run(int index);

    QList<QLineSeries *> m_runs;
    QScatterSeries *m_points;
    QLineSeries *m_pickedLine;
    QScatterSeries *m_pickedPoints;
    QAbstractAxis *m_x;
    QAbstractAxis *m_linearY;
    QAbstractAxis *m_logY;
    QList<QGraphicsSimpleTextItem *> m_labels;
    QList<Point> m_plotted;
};
