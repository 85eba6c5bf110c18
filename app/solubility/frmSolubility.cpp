#include "frmSolubility.h"

#include <cmath>

#include <QChart>
#include <QChartView>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QScatterSeries>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include "common/Module1.h"
#include "common/colourscale.h"
#include "common/windowplace.h"
#include "data/queries.h"
#include "data/schema.h"

namespace {

constexpr auto placeKey = "solubility";

// A curve whose values all stay below a gram is drawn against an axis of its own on
// the right, where it does not lie flat on the zero line (calcium hydroxide).
constexpr double smallCurve = 1;

// The columns of the solubility table, by the anion each stands for.
struct AnionColumn
{
    const char *column;
    const char *anion;
};

const AnionColumn anions[] = {{"hydroxide", "OH⁻"},
                              {"nitrate", "NO₃⁻"},
                              {"chloride", "Cl⁻"},
                              {"sulfate", "SO₄²⁻"},
                              {"carbonate", "CO₃²⁻"}};

// The cells' tints, white for soluble, darker the less soluble; the text itself says which.
QColor tint(const QString &solubility)
{
    const auto pale = [](double position, double white) {
        const QColor c = ColourScale::sequential(position);
        return QColor::fromRgbF(float(c.redF() + (1 - c.redF()) * white),
                                float(c.greenF() + (1 - c.greenF()) * white),
                                float(c.blueF() + (1 - c.blueF()) * white));
    };
    if (solubility.startsWith("溶"))
        return Qt::white;
    if (solubility.startsWith("微"))
        return pale(0.9, 0.55);
    if (solubility.startsWith("不"))
        return pale(0.45, 0.6);
    return ColourScale::noData;
}

// A step of 1, 2 or 5 times a power of ten that divides `range` into about five.
double niceStep(double range)
{
    const double power = std::pow(10, std::floor(std::log10(range / 5)));
    for (double f : {1.0, 2.0, 5.0}) {
        if (range / (f * power) <= 6)
            return f * power;
    }
    return 10 * power;
}

QString grams(double g)
{
    return QString::number(g, 'f', g < 1 ? 3 : 1) + " g";
}

} // namespace

frmSolubility::frmSolubility(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName("frmSolubility");
    setWindowTitle("溶解度");
    resize(1100, 700);

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName("tabs");

    auto *curves = new QWidget(tabs);
    m_lstSubstances = new QListWidget(curves);
    m_lstSubstances->setObjectName("lstSubstances");
    m_lstSubstances->setAccessibleName("物质");
    m_lstSubstances->setMaximumWidth(200);
    m_sldTemperature = new QSlider(Qt::Horizontal, curves);
    m_sldTemperature->setObjectName("sldTemperature");
    m_sldTemperature->setAccessibleName("温度");
    m_sldTemperature->setRange(0, 100);
    m_txtTemperature = new QDoubleSpinBox(curves);
    m_txtTemperature->setObjectName("txtTemperature");
    m_txtTemperature->setAccessibleName("温度（℃）");
    m_txtTemperature->setRange(0, 100);
    m_txtTemperature->setDecimals(1);
    m_txtTemperature->setSuffix(" ℃");
    m_txtTemperature->setKeyboardTracking(false);
    m_lblValues = new QLabel(curves);
    m_lblValues->setObjectName("lblValues");
    m_lblValues->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblValues->setWordWrap(true);
    m_lblValues->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->setMargins(QMargins(4, 4, 4, 4));
    m_x = new QValueAxis;
    m_x->setRange(0, 100);
    m_x->setTickCount(11);
    m_x->setLabelFormat("%d");
    m_x->setTitleText("温度 (℃)");
    m_y = new QValueAxis;
    m_y->setTitleText("溶解度 (g/100 g 水)");
    m_smallY = new QValueAxis;
    m_smallY->setLabelFormat("%.2f");
    m_y->setLabelFormat("%g");
    chart->addAxis(m_x, Qt::AlignBottom);
    chart->addAxis(m_y, Qt::AlignLeft);
    chart->addAxis(m_smallY, Qt::AlignRight);
    m_marker = new QLineSeries;
    m_marker->setName("所选温度");
    m_marker->setPen(QPen(Qt::black, 1, Qt::DashLine));
    m_crossings = new QScatterSeries;
    m_crossings->setName("交点");
    m_crossings->setMarkerSize(11);
    m_crossings->setColor(Qt::black);
    m_crossings->setBorderColor(Qt::white);
    m_crossings->setPointLabelsVisible(true);
    m_crossings->setPointLabelsFormat("(@xPoint ℃, @yPoint g)");
    m_crossings->setPointLabelsClipping(false);
    for (QAbstractSeries *s :
         {static_cast<QAbstractSeries *>(m_marker), static_cast<QAbstractSeries *>(m_crossings)}) {
        chart->addSeries(s);
        s->attachAxis(m_x);
        s->attachAxis(m_y);
    }
    m_chtCurves = new QChartView(chart, curves);
    m_chtCurves->setObjectName("chtCurves");
    m_chtCurves->setAccessibleName("溶解度曲线");
    m_chtCurves->setRenderHint(QPainter::Antialiasing);

    auto *temperatureRow = new QHBoxLayout;
    temperatureRow->addWidget(new QLabel("温度", curves));
    temperatureRow->addWidget(m_sldTemperature, 1);
    temperatureRow->addWidget(m_txtTemperature);
    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel("选择物质（可多选）", curves));
    side->addWidget(m_lstSubstances, 2);
    side->addLayout(temperatureRow);
    side->addWidget(m_lblValues, 1);
    auto *curvesRow = new QHBoxLayout(curves);
    curvesRow->addLayout(side);
    curvesRow->addWidget(m_chtCurves, 1);
    tabs->addTab(curves, "溶解度曲线");

    auto *table = new QWidget(tabs);
    m_tblSolubility = new QTableWidget(table);
    m_tblSolubility->setObjectName("tblSolubility");
    m_tblSolubility->setAccessibleName("部分酸、碱和盐的溶解性表（室温）");
    m_tblSolubility->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont cellFont = m_tblSolubility->font();
    cellFont.setPointSizeF(cellFont.pointSizeF() * 1.25);
    m_tblSolubility->setFont(cellFont);
    m_tblSolubility->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_tblSolubility->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto *caption = new QLabel("部分酸、碱和盐的溶解性表（室温）", table);
    QFont big = caption->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    caption->setFont(big);
    caption->setAlignment(Qt::AlignCenter);
    auto *notes = new QLabel("说明：“溶”表示那种物质可溶于水，“不”表示不溶于水，“微”表示微溶于水，"
                             "“挥”表示挥发性，“—”表示那种物质不存在或遇到水就分解了。",
                             table);
    notes->setWordWrap(true);
    auto *tableColumn = new QVBoxLayout(table);
    tableColumn->addWidget(caption);
    tableColumn->addWidget(m_tblSolubility, 1);
    tableColumn->addWidget(notes);
    tabs->addTab(table, "溶解性表");

    auto *column = new QVBoxLayout(this);
    column->addWidget(tabs);

    connect(m_lstSubstances, &QListWidget::itemChanged, this, &frmSolubility::lstSubstances_Click);
    connect(m_sldTemperature, &QSlider::valueChanged, this, [this](int celsius) {
        if (qRound(m_celsius) != celsius)
            m_txtTemperature->setValue(celsius);
    });
    connect(m_txtTemperature, &QDoubleSpinBox::valueChanged, this, &frmSolubility::temperatureTyped);
    m_txtTemperature->setValue(m_celsius);
    m_sldTemperature->setValue(qRound(m_celsius));
    WindowPlace::restore(this, placeKey);
}

QString frmSolubility::load()
{
    m_curves.clear();
    Recordset rows = Queries::solubilityCurves(Module1::db_connection);
    const QStringList columns = Schema::solubilityCurveTable().columns;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        Chem::SolubilityCurve c{rows.value(0), rows.value(1), {}};
        for (int i = 0; i < 11; ++i) {
            bool ok = false;
            const double g = rows.value(2 + i).toDouble(&ok);
            if (ok)
                c.grams[size_t(i)] = g;
        }
        m_curves << c;
    }
    QString error = rows.isOpen() ? QString() : rows.lastError();
    rows.close();

    const QSignalBlocker quiet(m_lstSubstances);
    m_lstSubstances->clear();
    for (QLineSeries *series : std::as_const(m_curveSeries)) {
        if (series->chart())
            series->chart()->removeSeries(series);
    }
    qDeleteAll(m_curveSeries);
    m_curveSeries.clear();
    for (int i = 0; i < m_curves.size(); ++i) {
        const Chem::SolubilityCurve &c = m_curves[i];
        auto *item = new QListWidgetItem(c.formula + "  " + c.name, m_lstSubstances);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        auto *series = new QLineSeries(this);
        series->setName(c.formula + (c.highest() < smallCurve ? "（右轴）" : ""));
        series->setPen(
            QPen(ColourScale::distinct(i), 2.5, c.highest() < smallCurve ? Qt::DashDotLine : Qt::SolidLine));
        QList<QPointF> samples;
        for (int t = 0; t <= 100; ++t) {
            if (const std::optional<double> g = c.at(t))
                samples << QPointF(t, *g);
        }
        series->replace(samples);
        m_curveSeries << series;
    }

    Recordset table = Queries::solubilityTable(Module1::db_connection);
    m_tblSolubility->clear();
    m_tblSolubility->setColumnCount(int(std::size(anions)));
    m_tblSolubility->setRowCount(table.recordCount());
    QStringList anionNames, cations;
    for (const AnionColumn &a : anions)
        anionNames << QString::fromUtf8(a.anion);
    m_tblSolubility->setHorizontalHeaderLabels(anionNames);
    int row = 0;
    const QStringList tableColumns = Schema::solubilityTable().columns;
    for (table.moveFirst(); !table.eof(); table.moveNext(), ++row) {
        cations << table.value(0);
        for (int col = 0; col < int(std::size(anions)); ++col) {
            const QString text = table.value(tableColumns.indexOf(anions[col].column));
            auto *cell = new QTableWidgetItem(text);
            cell->setTextAlignment(Qt::AlignCenter);
            cell->setBackground(tint(text));
            cell->setToolTip(QString("%1 与 %2：%3").arg(table.value(0), anionNames[col], text));
            m_tblSolubility->setItem(row, col, cell);
        }
    }
    m_tblSolubility->setVerticalHeaderLabels(cations);
    if (error.isEmpty() && !table.isOpen())
        error = table.lastError();
    table.close();
    redraw();
    return error;
}

void frmSolubility::lstSubstances_Click()
{
    redraw();
}

void frmSolubility::temperatureTyped(double celsius)
{
    m_celsius = celsius;
    {
        const QSignalBlocker quiet(m_sldTemperature);
        m_sldTemperature->setValue(qRound(celsius));
    }
    redraw();
}

void frmSolubility::redraw()
{
    double high = 0, smallHigh = 0;
    QList<int> picked;
    for (int i = 0; i < m_curves.size(); ++i) {
        const bool on = m_lstSubstances->item(i)->checkState() == Qt::Checked;
        // Only the curves picked are in the chart, and so in its legend.
        QLineSeries *series = m_curveSeries[i];
        if (on && !series->chart()) {
            m_chtCurves->chart()->addSeries(series);
            series->attachAxis(m_x);
            series->attachAxis(m_curves[i].highest() < smallCurve ? m_smallY : m_y);
        } else if (!on && series->chart()) {
            m_chtCurves->chart()->removeSeries(series);
            series->setParent(this);
        }
        if (!on)
            continue;
        picked << i;
        double &top = m_curves[i].highest() < smallCurve ? smallHigh : high;
        top = std::max(top, m_curves[i].highest());
    }
    for (auto [axis, top] :
         {std::pair{m_y, high > 0 ? high : 100}, std::pair{m_smallY, smallHigh > 0 ? smallHigh : 0.2}}) {
        const double step = niceStep(top);
        axis->setRange(0, std::ceil(top * 1.02 / step) * step);
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0);
        axis->setTickInterval(step);
    }
    m_smallY->setVisible(smallHigh > 0);
    m_smallY->setTitleText(smallHigh > 0 ? "溶解度 (g)，右轴" : "");
    m_marker->replace({QPointF(m_celsius, 0), QPointF(m_celsius, m_y->max())});

    // Crossings of curves on the same axis: a crossing of curves on two axes means nothing.
    QList<QPointF> crossings;
    m_crossingLines.clear();
    for (int a = 0; a < picked.size(); ++a) {
        for (int b = a + 1; b < picked.size(); ++b) {
            const Chem::SolubilityCurve &ca = m_curves[picked[a]], &cb = m_curves[picked[b]];
            if ((ca.highest() < smallCurve) != (cb.highest() < smallCurve))
                continue;
            for (const Chem::Crossing &x : Chem::crossings(ca, cb)) {
                crossings << QPointF(std::round(x.celsius * 10) / 10, std::round(x.grams * 10) / 10);
                m_crossingLines << QString("%1 与 %2 相交：%3 ℃，%4")
                                       .arg(ca.formula, cb.formula, QString::number(x.celsius, 'f', 1),
                                            grams(x.grams));
            }
        }
    }
    m_crossings->replace(crossings);
    m_chtCurves->chart()->setTitle(picked.isEmpty() ? "在左侧勾选物质，绘出它们的溶解度曲线" : "");
    showValues();
}

void frmSolubility::showValues()
{
    QStringList lines{QString("%1 ℃ 时的溶解度：").arg(m_celsius)};
    for (int i = 0; i < m_curves.size(); ++i) {
        if (m_lstSubstances->item(i)->checkState() != Qt::Checked)
            continue;
        const std::optional<double> g = m_curves[i].at(m_celsius);
        lines << QString("%1：%2").arg(m_curves[i].formula, g ? grams(*g) : QString("—"));
    }
    if (lines.size() == 1)
        lines << "（未选择物质）";
    m_lblValues->setText((lines + m_crossingLines).join("\n"));
}

void frmSolubility::closeEvent(QCloseEvent *event)
{
    WindowPlace::keep(this, placeKey);
    QWidget::closeEvent(event);
}
