#pragma once

#include <functional>

#include <QColor>
#include <QWidget>

// One element's cell of the periodic-law grid: its number, symbol and name over the
// colour of its value, the value written below. Painted at any size and scale.
class ElementTile final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElementTile)
  public:
    ElementTile(int atomicNumber, const QString &symbol, const QString &name, QWidget *parent);

    // `pale`: not part of what is shown (an element not yet discovered); `outlined`: in
    // the period or group picked out.
    void setLook(const QColor &background, const QString &value, bool pale, bool outlined);
    QColor background() const { return m_background; }
    QString value() const { return m_value; }
    int atomicNumber() const { return m_number; }

    std::function<void(int)> clicked;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    int m_number;
    QString m_symbol, m_name, m_value;
    QColor m_background;
    bool m_pale = false, m_outlined = false;
};
