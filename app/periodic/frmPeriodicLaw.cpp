/*
 * Builds the periodic-law window: a bar of property and highlight choices with temperature and
 * year controls, a grid of element tiles over a legend, and a trend chart below it in a splitter.
 * load gathers every element's text values from two queries into one hash per atomic number. It
 * then rebuilds the tiles for the edition's cells, sets the year range, lays out the tiles and
 * colours them. Every control change ends in recolour, which sets each tile's colour, label,
 * highlight and tooltip for the chosen colouring, and fills the legend and, for numeric
 * properties, the chart. m_elements and m_tiles are parallel lists filled together in load and
 * indexed alike by recolour and layoutTiles.
 */
#include "frmPeriodicLaw.h"

#include <cmath>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSplitter>
#include <QVBoxLayout>

#include "common/Module1.h"
#include "common/colourscale.h"
#include "common/windowplace.h"
#include "data/queries.h"
#include "data/schema.h"
#include "periodic/ElementTile.h"
#include "periodic/LegendBar.h"
#include "periodic/TrendChart.h"

using ElementCells::ElementCell;

namespace {

// The same key is passed to WindowPlace::restore in the constructor and WindowPlace::keep in
// closeEvent.
constexpr auto placeKey = "periodicLaw";

// What the cells can be coloured by: a numeric property of Chem::properties(), the state
// at the temperature chosen, the main table's categories, or the blocks.
enum class Kind { Numeric, Phase, Category, Block };

// property is set only for Kind::Numeric. Code reads it only after checking the kind is Numeric.
struct Colouring
{
    QString name;
    Kind kind;
    const Chem::Property *property = nullptr;
};

const QList<Colouring> &colourings()
{
    // Built once. Numeric properties come first, in Chem::properties() order, then the three fixed
    // colourings; the combo box index is an index into this list.
    static const QList<Colouring> all = [] {
        QList<Colouring> list;
        for (const Chem::Property &p : Chem::properties())
            list << Colouring{QString::fromUtf8(p.name), Kind::Numeric, &p};
        list << Colouring{"状态（指定温度）", Kind::Phase} << Colouring{"元素类别", Kind::Category}
             << Colouring{"分区（s、p、d、ds、f）", Kind::Block};
        return list;
    }();
    return all;
}

// A period (1-7) or a group, by its column in the main body of the table.
struct Highlight
{
    // A nonzero period selects that period, otherwise a nonzero column selects that group; both
    // zero means nothing is picked out.
    const char *name;
    int period;
    int column;
};

// Entries are indexed by m_cboHighlight's current index, so their order must match the items added
// to it.
const Highlight highlights[] = {
    {"不突出", 0, 0},  {"第1周期", 1, 0}, {"第2周期", 2, 0},  {"第3周期", 3, 0},
    {"第4周期", 4, 0}, {"第5周期", 5, 0}, {"第6周期", 6, 0},  {"第7周期", 7, 0},
    {"IA 族", 0, 1},   {"IIA 族", 0, 2},  {"IIIA 族", 0, 13}, {"IVA 族", 0, 14},
    {"VA 族", 0, 15},  {"VIA 族", 0, 16}, {"VIIA 族", 0, 17}, {"0 族", 0, 18},
};
constexpr int periodThree = 3; // the one textbooks start from: Na to Ar

int periodOf(const ElementCell &c)
{
    // Rows 8 and 9 hold the two f rows and count as periods 6 and 7; other rows are their own
    // period.
    return c.row == 8 ? 6 : c.row == 9 ? 7 : c.row;
}

// The blocks as Chinese textbooks divide the table; helium (1s²) belongs to s.
struct Block
{
    const char *name;
    QColor colour;
};

const Block blocks[] = {{"s区", ColourScale::distinct(4)},
                        {"p区", ColourScale::distinct(6)},
                        {"d区", ColourScale::distinct(1)},
                        {"ds区", ColourScale::distinct(3)},
                        {"f区", ColourScale::distinct(2)}};

const Block &blockOf(const ElementCell &c)
{
    // Rows below 7 are f. Columns 1–2 and atomic number 2 are s, columns 13 and up p, 11–12 ds,
    // and the rest d; column 12 gives ds, column 10 gives d.
    if (c.row > 7)
        return blocks[4];
    if (c.column <= 2 || c.number == 2)
        return blocks[0];
    if (c.column >= 13)
        return blocks[1];
    return blocks[c.column >= 11 ? 3 : 2];
}

struct PhaseLook
{
    const char *name;
    QColor colour;
};

// Indexed by the int value of Chem::phaseAt's result, so this order must follow that enumeration.
const PhaseLook phases[] = {{"固态", ColourScale::sequential(0)},
                            {"液态", ColourScale::sequential(0.5)},
                            {"气态", ColourScale::sequential(1)},
                            {"未知", ColourScale::noData}};

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Any text that does not parse, including empty text, gives no value.
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Shared limits of the temperature slider and spin box.
constexpr int lowestCelsius = -273, highestCelsius = 6000;

} // namespace

QStringList frmPeriodicLaw::colouringNames()
{
    // Same order as colourings(), so a name's position is its combo box index.
    QStringList names;
    for (const Colouring &c : colourings())
        names << c.name;
    return names;
}

frmPeriodicLaw::frmPeriodicLaw(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName("frmPeriodicLaw");
    setWindowTitle("周期律");
    resize(1200, 740);

    m_cboProperty = new QComboBox(this);
    m_cboProperty->setObjectName("cboProperty");
    m_cboProperty->setAccessibleName("性质");
    m_cboProperty->addItems(colouringNames());
    // Every colouring fits in the open list without scrolling.
    m_cboProperty->setMaxVisibleItems(colourings().size());
    m_cboHighlight = new QComboBox(this);
    m_cboHighlight->setObjectName("cboHighlight");
    m_cboHighlight->setAccessibleName("突出显示");
    for (const Highlight &h : highlights)
        m_cboHighlight->addItem(QString::fromUtf8(h.name));
    m_cboHighlight->setMaxVisibleItems(std::size(highlights));
    // Index 3 of highlights is the third period.
    m_cboHighlight->setCurrentIndex(periodThree);

    m_temperatureBar = new QWidget(this);
    m_sldTemperature = new QSlider(Qt::Horizontal, m_temperatureBar);
    m_sldTemperature->setObjectName("sldTemperature");
    m_sldTemperature->setAccessibleName("温度");
    m_sldTemperature->setRange(lowestCelsius, highestCelsius);
    m_sldTemperature->setPageStep(100);
    m_sldTemperature->setMinimumWidth(240);
    m_txtTemperature = new QDoubleSpinBox(m_temperatureBar);
    m_txtTemperature->setObjectName("txtTemperature");
    m_txtTemperature->setAccessibleName("温度（℃）");
    m_txtTemperature->setRange(lowestCelsius, highestCelsius);
    m_txtTemperature->setDecimals(1);
    m_txtTemperature->setSuffix(" ℃");
    // With tracking off, valueChanged fires only on a committed value, not on each keystroke.
    m_txtTemperature->setKeyboardTracking(false);
    auto *temperatureRow = new QHBoxLayout(m_temperatureBar);
    temperatureRow->setContentsMargins(0, 0, 0, 0);
    temperatureRow->addWidget(new QLabel("温度", m_temperatureBar));
    temperatureRow->addWidget(m_sldTemperature, 1);
    temperatureRow->addWidget(m_txtTemperature);

    m_yearBar = new QWidget(this);
    m_sldYear = new QSlider(Qt::Horizontal, m_yearBar);
    m_sldYear->setObjectName("sldYear");
    m_sldYear->setAccessibleName("年份");
    m_sldYear->setMinimumWidth(240);
    m_lblYear = new QLabel(m_yearBar);
    m_lblYear->setObjectName("lblYear");
    auto *yearRow = new QHBoxLayout(m_yearBar);
    yearRow->setContentsMargins(0, 0, 0, 0);
    yearRow->addWidget(new QLabel("年份", m_yearBar));
    yearRow->addWidget(m_sldYear, 1);
    yearRow->addWidget(m_lblYear);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel("性质", this));
    bar->addWidget(m_cboProperty);
    bar->addSpacing(12);
    bar->addWidget(new QLabel("突出", this));
    bar->addWidget(m_cboHighlight);
    bar->addSpacing(12);
    bar->addWidget(m_temperatureBar, 1);
    bar->addWidget(m_yearBar, 1);
    bar->addStretch();

    auto *table = new QWidget(this);
    m_grid = new QWidget(table);
    m_grid->setObjectName("grid");
    m_grid->installEventFilter(this);
    m_legend = new LegendBar(table);
    auto *tableColumn = new QVBoxLayout(table);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->addWidget(m_grid, 1);
    tableColumn->addWidget(m_legend);
    m_chart = new TrendChart(this);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("splitter");
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(table);
    splitter->addWidget(m_chart);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto *column = new QVBoxLayout(this);
    column->addLayout(bar);
    column->addWidget(splitter, 1);

    connect(m_cboProperty, &QComboBox::currentIndexChanged, this, &frmPeriodicLaw::cboProperty_Click);
    connect(m_cboHighlight, &QComboBox::currentIndexChanged, this, &frmPeriodicLaw::cboHighlight_Click);
    connect(m_sldTemperature, &QSlider::valueChanged, this, [this](int celsius) {
        // The slider follows a typed value to its nearest degree; only a move of its own counts.
        if (qRound(m_celsius) != celsius)
            m_txtTemperature->setValue(celsius);
    });
    connect(m_txtTemperature, &QDoubleSpinBox::valueChanged, this, &frmPeriodicLaw::temperatureTyped);
    connect(m_sldYear, &QSlider::valueChanged, this, &frmPeriodicLaw::sldYear_Change);
    // Moving the spin box from its default to m_celsius runs temperatureTyped, which also sets the
    // slider under a blocker; the next call changes nothing further.
    m_txtTemperature->setValue(m_celsius);
    m_sldTemperature->setValue(qRound(m_celsius));
    WindowPlace::restore(this, placeKey);
}

QString frmPeriodicLaw::load()
{
    // Atomic number to "table.column" to text. Both queries fill it, and null columns are skipped,
    // so later lookups fall back to their defaults.
    QHash<int, QHash<QString, QString>> texts;
    const auto readInto = [&](Recordset rows, const TableSchema &table, const QStringList &columns) {
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            // Column 0 of each query must be the atomic number.
            QHash<QString, QString> &t = texts[rows.value(0).toInt()];
            for (int i = 0; i < columns.size(); ++i) {
                if (!rows.isNull(i))
                    t.insert(table.name + "." + columns[i], rows.value(i));
            }
        }
        // A recordset that is not open means the query failed; its error is read before close.
        const QString error = rows.isOpen() ? QString() : rows.lastError();
        rows.close();
        return error;
    };
    // Today's rows hold the columns of element_table_list under its name.
    QString error = readInto(Queries::elements(Module1::db_connection, Module1::edition),
                             Schema::elementTable(), Schema::elementTodayTable().columns);
    // The property query runs only if the element query succeeded. Tiles are built below either
    // way, from whatever was read.
    if (error.isEmpty())
        error = readInto(Queries::elementProperties(Module1::db_connection), Schema::elementPropertyTable(),
                         Schema::elementPropertyTable().columns);

    // Old tiles are deleted and lists cleared so load can run again without duplicates.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    m_elements.clear();
    for (const ElementCell &cell : ElementCells::cellsOf(Module1::edition)) {
        Element e{cell, QString::fromUtf8(cell.name), texts.value(cell.number), {}};
        const auto point = [&](const char *column) {
            return number(e.texts.value(QString("element_property.") + column));
        };
        e.phase = {point("melting_point"), point("boiling_point"), point("sublimation_point")};
        m_elements << e;
        auto *tile = new ElementTile(cell.number, QString::fromUtf8(cell.symbol), e.name, m_grid);
        // A tile click is forwarded as elementClicked with the tile's atomic number.
        tile->clicked = [this](int n) { emit elementClicked(n); };
        tile->show();
        m_tiles << tile;
    }

    // The year slider runs from just before the first dated discovery, when only the
    // elements known since antiquity stand, to the last one.
    int first = 3000, last = 0;
    // Ends up as the last property read as a year.
    const Chem::Property *discovery = nullptr;
    for (const Chem::Property &p : Chem::properties()) {
        if (p.reader == Chem::Reader::Year)
            discovery = &p;
    }
    for (const Element &e : std::as_const(m_elements)) {
        const Chem::Value year = Chem::read(*discovery, e.texts.value(discovery->column));
        // Only known, finite years widen the range; non-finite years are left out.
        if (year.known && std::isfinite(year.number)) {
            first = std::min(first, int(year.number));
            last = std::max(last, int(year.number));
        }
    }
    // Blocks the year slider so setting its range and value does not recolour early;
    // cboProperty_Click below recolours once.
    const QSignalBlocker quiet(m_sldYear);
    // Years 1669..2010 give a range of 1668..2010. With no dated year, first stays 3000 and last
    // 0, and the range is 0..0.
    m_sldYear->setRange(std::min(first - 1, last), last);
    m_sldYear->setValue(last);
    layoutTiles();
    cboProperty_Click();
    return error;
}

void frmPeriodicLaw::cboProperty_Click()
{
    const Colouring &c = colourings()[m_cboProperty->currentIndex()];
    // Temperature controls show only for states, and the year slider only for the year property;
    // the chart shows only for numeric colourings.
    m_temperatureBar->setVisible(c.kind == Kind::Phase);
    m_yearBar->setVisible(c.kind == Kind::Numeric && c.property->reader == Chem::Reader::Year);
    m_chart->setVisible(c.kind == Kind::Numeric);
    recolour();
}

void frmPeriodicLaw::cboHighlight_Click()
{
    recolour();
}

void frmPeriodicLaw::temperatureTyped(double celsius)
{
    m_celsius = celsius;
    {
        // Blocking keeps the slider's handler from writing its rounded value back: typed 25.4
        // would otherwise become 25.
        const QSignalBlocker quiet(m_sldTemperature);
        m_sldTemperature->setValue(qRound(celsius));
    }
    recolour();
}

void frmPeriodicLaw::sldYear_Change()
{
    recolour();
}

bool frmPeriodicLaw::highlighted(const Element &e) const
{
    const Highlight &h = highlights[m_cboHighlight->currentIndex()];
    if (h.period)
        return periodOf(e.cell) == h.period;
    // Groups match only in the main body, rows up to 7, so f-row cells are never picked by a
    // group.
    return h.column && e.cell.row <= 7 && e.cell.column == h.column;
}

void frmPeriodicLaw::recolour()
{
    const Colouring &c = colourings()[m_cboProperty->currentIndex()];
    QList<QPair<QColor, QString>> swatches;
    QList<TrendChart::Point> points;
    const auto title = [&](const Element &e) {
        return QString("%1 %2 %3").arg(e.cell.number).arg(e.name, QString::fromUtf8(e.cell.symbol));
    };
    if (c.kind == Kind::Numeric) {
        const Chem::Property &p = *c.property;
        QList<Chem::Value> values;
        for (const Element &e : std::as_const(m_elements))
            values << Chem::read(p, e.texts.value(p.column));
        const Chem::PropertyScale scale(p, values);
        const bool discovery = p.reader == Chem::Reader::Year;
        // Unit in parentheses for titles when the property's unit text is not empty.
        const QString unit = *p.unit ? QString(" (%1)").arg(QString::fromUtf8(p.unit)) : QString();
        for (int i = 0; i < m_elements.size(); ++i) {
            const Element &e = m_elements[i];
            const Chem::Value &v = values[i];
            const std::optional<double> at = scale.position(v);
            // Marks elements whose known year comes after the slider's year.
            const bool unknownYet = discovery && v.known && v.number > m_sldYear->value();
            m_tiles[i]->setLook(at ? ColourScale::sequential(*at) : ColourScale::noData, v.text, unknownYet,
                                highlighted(e));
            QString tip =
                QString("%1\n%2：%3%4\n来源：%5")
                    .arg(title(e), c.name, v.text, v.known && *p.unit ? " " + QString::fromUtf8(p.unit) : "",
                         QString::fromUtf8(p.source));
            if (discovery)
                tip += "\n发现者：" + e.texts.value("element_table_list.discoverer", Chem::noData);
            m_tiles[i]->setToolTip(tip);
            points << TrendChart::Point{e.cell.number, QString::fromUtf8(e.cell.symbol),
                                        v.known ? std::optional<double>(v.number) : std::nullopt,
                                        v.text + (v.known && *p.unit ? " " + QString::fromUtf8(p.unit) : ""),
                                        highlighted(e)};
        }
        // If any known value is infinite, the legend's low end shows Chem::ancient instead of the
        // scale minimum.
        const bool anyAncient = std::any_of(values.begin(), values.end(), [](const Chem::Value &v) {
            return v.known && std::isinf(v.number);
        });
        m_legend->showScale(c.name + unit, anyAncient ? Chem::ancient : scale.label(scale.minimum()),
                            scale.label(scale.maximum()));
        if (discovery) {
            int known = 0;
            for (const Chem::Value &v : values)
                known += v.known && v.number <= m_sldYear->value();
            m_lblYear->setText(QString("%1 年：已知 %2 种").arg(m_sldYear->value()).arg(known));
        }
        // The property's spacing chooses the log or linear axis.
        m_chart->plot(c.name + unit, p.spacing == Chem::Spacing::Logarithmic, points);
        return;
    }
    for (int i = 0; i < m_elements.size(); ++i) {
        const Element &e = m_elements[i];
        QColor colour;
        QString label, tip;
        if (c.kind == Kind::Phase) {
            const PhaseLook &look = phases[int(Chem::phaseAt(e.phase, m_celsius))];
            colour = look.colour;
            label = QString::fromUtf8(look.name);
            const auto point = [](const std::optional<double> &v) {
                return v ? QString::number(*v) + " ℃" : QString(Chem::noData);
            };
            if (e.phase.sublimation) {
                // Sublimating elements show the first character of the state name followed by
                // "(升华)".
                label = label.left(1) + "(升华)";
                tip = QString("升华点：%1").arg(point(e.phase.sublimation));
            } else {
                tip = QString("熔点：%1，沸点：%2").arg(point(e.phase.melting), point(e.phase.boiling));
            }
            tip = QString("%1\n%2 ℃ 时：%3\n%4\n来源：mendeleev，MIT")
                      .arg(title(e), QString::number(m_celsius), QString::fromUtf8(look.name), tip);
        } else if (c.kind == Kind::Category) {
            const ElementCells::CategoryDef &def = ElementCells::categories[e.cell.category];
            colour = def.colour;
            label = QString::fromUtf8(def.label);
            tip = title(e) + "\n" + label;
        } else {
            const Block &b = blockOf(e.cell);
            colour = b.colour;
            label = QString::fromUtf8(b.name);
            tip = title(e) + "\n" + label;
        }
        // Non-numeric colourings never mark a tile as not yet known.
        m_tiles[i]->setLook(colour, label, false, highlighted(e));
        m_tiles[i]->setToolTip(tip);
    }
    if (c.kind == Kind::Phase) {
        for (const PhaseLook &look : phases) {
            // The no-data state is left out because LegendBar always appends its own no-data
            // swatch.
            if (look.colour != ColourScale::noData)
                swatches << qMakePair(look.colour, QString::fromUtf8(look.name));
        }
        // The sublimation note reuses the solid colour, since such tiles still take their state's
        // colour.
        swatches << qMakePair(phases[0].colour, QString("(升华)：常压下不熔化而直接气化"));
        m_legend->showSwatches(QString("%1 ℃ 时的状态").arg(m_celsius), swatches);
    } else if (c.kind == Kind::Category) {
        for (const ElementCells::CategoryDef &def : ElementCells::categories)
            swatches << qMakePair(def.colour, QString::fromUtf8(def.label));
        m_legend->showSwatches(c.name, swatches);
    } else {
        for (const Block &b : blocks)
            swatches << qMakePair(b.colour, QString::fromUtf8(b.name));
        m_legend->showSwatches(c.name, swatches);
    }
}

// The cells fill the grid's area, 18 columns by the 7 periods and the two rows of the
// lanthanides and actinides below them, half a cell apart; a cell may grow wider than
// tall by half, or taller than wide by a quarter, before the grid leaves a margin.
void frmPeriodicLaw::layoutTiles()
{
    // 9.5 rows are the 7 periods, a half-row gap and the 2 f rows. A 1080×570 grid gives 60×60
    // cells with no margin; a 1800×570 grid gives width min(100, 90) = 90 and height 60, with 90
    // pixels left on each side.
    const double rows = 9.5, columns = 18;
    const double width = std::min(m_grid->width() / columns, m_grid->height() / rows * 1.5);
    const double height = std::min(m_grid->height() / rows, width * 1.25);
    const double left = (m_grid->width() - width * columns) / 2, top = (m_grid->height() - height * rows) / 2;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const ElementCell &c = m_elements[i].cell;
        // The f rows start under the third group, where lanthanum and actinium would stand.
        const double x = left + width * (c.row > 7 ? c.column + 1 : c.column - 1);
        // f rows start 7.5 cells down: row 8 sits just after period 7 and the half-row gap.
        const double y = top + height * (c.row > 7 ? c.row - 0.5 : c.row - 1);
        const QPoint topLeft(qRound(x), qRound(y));
        // Each edge is rounded once and the far edge pulled in by a pixel, so neighbouring tiles
        // neither overlap nor leave gaps.
        const QPoint bottomRight(qRound(x + width) - 1, qRound(y + height) - 1);
        m_tiles[i]->setGeometry(QRect(topLeft, bottomRight));
    }
}

bool frmPeriodicLaw::eventFilter(QObject *watched, QEvent *event)
{
    // The tiles are positioned by hand, so every resize of the grid lays them out again.
    if (watched == m_grid && event->type() == QEvent::Resize)
        layoutTiles();
    return QWidget::eventFilter(watched, event);
}

void frmPeriodicLaw::closeEvent(QCloseEvent *event)
{
    // Stores the window's place under the key restore read at construction.
    WindowPlace::keep(this, placeKey);
    QWidget::closeEvent(event);
}
