#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QWidget>

// The legend under the periodic-law grid: a colour scale from its lowest to its highest
// value, or a row of coloured swatches, each with its label; "no data" always last.
class LegendBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LegendBar)
  public:
    explicit LegendBar(QWidget *parent);

    void showScale(const QString &title, const QString &lowest, const QString &highest);
    void showSwatches(const QString &title, const QList<QPair<QColor, QString>> &swatches);

    QString text() const; // what the legend says, as a screen reader reads it

  protected:
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override;

  private:
    QString m_title, m_lowest, m_highest;
    QList<QPair<QColor, QString>> m_swatches; // empty: a scale
};
