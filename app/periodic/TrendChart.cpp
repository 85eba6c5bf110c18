/*
 * Plots one property against atomic number, with a fixed x axis and two y axes, linear and
 * logarithmic; only one of them is shown and attached at a time. Each plot call splits the points
 * into runs of consecutive usable values, drawn as grey lines. On top it lays scatter markers for
 * all points, plus a coloured line and larger markers for the picked ones. Symbol labels for
 * picked points are text items on the chart. placeLabels repositions them from their stored values
 * whenever the plot area or the view changes size. m_plotted keeps the last points for hover
 * tooltips.
 */
#include "TrendChart.h"

#include <cmath>

#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>

#include "common/colourscale.h"

TrendChart::TrendChart(QWidget *parent)
    : QChartView(parent)
    , m_points(new QScatterSeries)
    , m_pickedLine(new QLineSeries)
    , m_pickedPoints(new QScatterSeries)
{
    setObjectName("chtTrend");
    setAccessibleName("趋势图");
    setRenderHint(QPainter::Antialiasing);
    QChart *c = chart();
    c->legend()->hide();
    c->setMargins(QMargins(4, 4, 4, 4));
    auto *x = new QValueAxis;
    x->setRange(0, 119);
    x->setTickInterval(10);
    // Dynamic ticks every 10 anchored at 0 give labels at 0, 10, 20 and so on.
    x->setTickAnchor(0);
    x->setTickType(QValueAxis::TicksDynamic);
    x->setLabelFormat("%d");
    x->setTitleText("原子序数");
    m_x = x;
    auto *linear = new QValueAxis;
    linear->setLabelFormat("%g");
    m_linearY = linear;
    auto *log = new QLogValueAxis;
    log->setLabelFormat("%g");
    // A minor tick count of -1 lets the log axis work out its minor ticks itself.
    log->setMinorTickCount(-1);
    m_logY = log;
    c->addAxis(m_x, Qt::AlignBottom);
    c->addAxis(m_linearY, Qt::AlignLeft);
    c->addAxis(m_logY, Qt::AlignLeft);
    // The runs are drawn first, under the points; more are added when a property needs them.
    for (int i = 0; i < 24; ++i)
        run(i);
    m_points->setMarkerSize(6);
    m_points->setColor(ColourScale::sequential(0.35));
    m_points->setBorderColor(Qt::transparent);
    m_pickedLine->setPen(QPen(ColourScale::distinct(5), 2.5));
    m_pickedPoints->setMarkerSize(10);
    m_pickedPoints->setColor(ColourScale::distinct(5));
    m_pickedPoints->setBorderColor(Qt::white);
    // These three are added after the runs and are not attached to axes yet; plot attaches every
    // series to the axes in use.
    for (QAbstractSeries *s :
         {static_cast<QAbstractSeries *>(m_points), static_cast<QAbstractSeries *>(m_pickedLine),
          static_cast<QAbstractSeries *>(m_pickedPoints)})
        c->addSeries(s);
    for (QScatterSeries *s : {m_points, m_pickedPoints}) {
        // Both scatter series show the same tooltip at the cursor while hovered and hide it on
        // leaving.
        connect(s, &QScatterSeries::hovered, this, [this](const QPointF &point, bool state) {
            if (state)
                QToolTip::showText(QCursor::pos(), hoverText(point), this);
            else
                QToolTip::hideText();
        });
    }
    // Rescaling axes moves the plot area, so labels are repositioned to stay above their points.
    connect(c, &QChart::plotAreaChanged, this, &TrendChart::placeLabels);
}

QLineSeries *TrendChart::run(int index)
{
    // Grows m_runs on demand so any index is valid. New runs start on the linear axis, and plot
    // moves them if the log axis is in use.
    while (m_runs.size() <= index) {
        auto *s = new QLineSeries;
        s->setPen(QPen(QColor(150, 150, 150), 1));
        chart()->addSeries(s);
        s->attachAxis(m_x);
        s->attachAxis(m_linearY);
        m_runs << s;
    }
    return m_runs[index];
}

void TrendChart::plot(const QString &axisTitle, bool logarithmic, const QList<Point> &points)
{
    m_plotted = points;
    QAbstractAxis *y = logarithmic ? m_logY : m_linearY;
    QAbstractAxis *unused = logarithmic ? m_linearY : m_logY;
    // Joined runs of neighbours with values; a missing value ends a run.
    QList<QList<QPointF>> runs(1);
    QList<QPointF> all, picked;
    double low = INFINITY, high = -INFINITY;
    for (const Point &p : points) {
        // A value must exist, be finite, and be positive on a log axis. Example: Z=1..4 with 5,
        // none, 7, 8 gives runs {(1,5)} and {(3,7),(4,8)}.
        const bool usable = p.value && std::isfinite(*p.value) && (!logarithmic || *p.value > 0);
        if (!usable) {
            // Only a non-empty run is closed, so consecutive gaps never produce empty runs.
            if (!runs.last().isEmpty())
                runs.append(QList<QPointF>());
            continue;
        }
        const QPointF at(p.atomicNumber, *p.value);
        runs.last() << at;
        all << at;
        if (p.picked)
            picked << at;
        low = std::min(low, *p.value);
        high = std::max(high, *p.value);
    }
    int used = 0;
    for (const QList<QPointF> &r : std::as_const(runs)) {
        // A run of a single point draws no line; that element still shows as a scatter marker.
        if (r.size() > 1)
            run(used++)->replace(r);
    }
    // Lines left over from a property with more runs are emptied, not deleted, so they can be
    // reused.
    for (int i = used; i < m_runs.size(); ++i)
        m_runs[i]->clear();
    m_points->replace(all);
    m_pickedLine->replace(picked);
    m_pickedPoints->replace(picked);

    // Every series, including runs created in this call, is moved to the chosen y axis: the unused
    // axis is detached, and x and y are attached if missing.
    for (QAbstractSeries *s : chart()->series()) {
        for (QAbstractAxis *a : s->attachedAxes()) {
            if (a == unused)
                s->detachAxis(a);
        }
        if (!s->attachedAxes().contains(m_x))
            s->attachAxis(m_x);
        if (!s->attachedAxes().contains(y))
            s->attachAxis(y);
    }
    unused->hide();
    y->show();
    y->setTitleText(axisTitle);
    // With nothing usable the axis still gets finite bounds, 0 to 1.
    if (all.isEmpty()) {
        low = 0;
        high = 1;
    }
    if (logarithmic) {
        // The range snaps outward to powers of ten: low 0.05 and high 320 give 0.01 to 1000.
        y->setRange(std::pow(10, std::floor(std::log10(low))), std::pow(10, std::ceil(std::log10(high))));
    } else {
        // Adds 6% of the span at each end; equal values get a margin of 1 instead, so 4..4 becomes
        // 3..5 before nice numbers round it.
        const double margin = (high - low) * 0.06 + (high == low ? 1 : 0);
        static_cast<QValueAxis *>(y)->setRange(low - margin, high + margin);
        static_cast<QValueAxis *>(y)->applyNiceNumbers();
    }

    // Labels are rebuilt on each plot. The test below matches the usable test above plus picked,
    // so every label has a marker under it.
    qDeleteAll(m_labels);
    m_labels.clear();
    for (const Point &p : points) {
        if (!p.picked || !p.value || !std::isfinite(*p.value) || (logarithmic && *p.value <= 0))
            continue;
        auto *label = new QGraphicsSimpleTextItem(p.symbol, chart());
        // Data slot 0 keeps the point in chart values, so placeLabels can map it again after any
        // resize.
        label->setData(0, QPointF(p.atomicNumber, *p.value));
        QFont f = font();
        f.setBold(true);
        label->setFont(f);
        m_labels << label;
    }
    placeLabels();
}

void TrendChart::placeLabels()
{
    const QList<QAbstractSeries *> series{m_pickedPoints};
    for (QGraphicsSimpleTextItem *label : std::as_const(m_labels)) {
        const QPointF at = chart()->mapToPosition(label->data(0).toPointF(), m_pickedPoints);
        const QRectF box = label->boundingRect();
        // Centred horizontally and raised 6 pixels above the mapped marker position.
        label->setPos(at.x() - box.width() / 2, at.y() - box.height() - 6);
    }
}

QString TrendChart::hoverText(const QPointF &value) const
{
    for (const Point &p : m_plotted) {
        // Matches the plotted point whose atomic number equals the rounded x. It returns empty
        // text when there is none, and its format is "Z symbol：value text".
        if (p.atomicNumber == qRound(value.x()))
            return QString("%1 %2：%3").arg(p.atomicNumber).arg(p.symbol, p.text);
    }
    return {};
}

void TrendChart::resizeEvent(QResizeEvent *event)
{
    // The base class resizes the chart first, so labels are placed against the new geometry.
    QChartView::resizeEvent(event);
    placeLabels();
}
