#include "PeriodicTable.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "common/Module1.h"
#include "common/elementcells.h"
#include "common/twips.h"
#include "data/engine.h"
#include "data/queries.h"
#include "table/GridButton.h"

namespace {

using namespace ElementCells;

QString caption(const ElementCell &e)
{
    const QString number = QString::number(e.number);
    if (!*e.name)
        return " " + number + " " + e.symbol;
    if (e.number >= 100)
        return number + e.name + e.symbol;
    return (e.number < 10 ? " " : "") + number + " " + e.name + e.symbol;
}

QRect place(const ElementCell &e)
{
    if (e.row > 7)
        return twRect(1200 + 600 * (e.column - 1), e.row == 8 ? 5400 : 6000, 615, 615);
    // Iodine's button reaches down over the top of astatine's.
    return twRect(840 + 600 * (e.column - 1), 960 + 600 * (e.row - 1), 615, e.number == 53 ? 735 : 615);
}

// Disabled cells: the blank corner, the group headings, the f-block placeholders and
// the labels of the two rows below the main body.
struct FixedCell
{
    const char *name;
    const char *caption;
    int x, y, width, height;
    QColor colour;
};

const QColor white(255, 255, 255);

const FixedCell fixedCells[] = {
    {"Command1_0", "", 360, 480, 495, 495, white},
    {"Command4", " IA", 840, 480, 615, 495, white},
    {"Command15", "II A", 1440, 1080, 615, 495, white},
    {"Command14", "III B", 2040, 2280, 615, 495, white},
    {"Command13", "IV B", 2640, 2280, 615, 495, white},
    {"Command18", "V B", 3240, 2280, 615, 495, white},
    {"Command17", "VI B", 3840, 2280, 615, 495, white},
    {"Command16", "VII B", 4440, 2280, 615, 495, white},
    {"Command19", "VIII", 5040, 2280, 1815, 495, white},
    {"Command22", "I B", 6840, 2280, 615, 495, white},
    {"Command21", "II B", 7440, 2280, 615, 495, white},
    {"Command20", "III A", 8040, 1080, 615, 495, white},
    {"Command23", "IV A", 8640, 1080, 615, 495, white},
    {"Command24", "V A", 9240, 1080, 615, 495, white},
    {"Command27", "VI A", 9840, 1080, 615, 495, white},
    {"Command25", "VII A", 10440, 1080, 615, 495, white},
    {"Command26", "0", 11040, 480, 615, 495, white},
    {"Command2", "57 -71 镧系", 2040, 3960, 615, 615, {255, 255, 192}},
    {"Command3", "89 -103 锕系", 2040, 4560, 615, 615, {255, 255, 192}},
    {"Command28", "镧 系", 600, 5400, 615, 615, categories[Lanthanide].colour},
    {"Command29", "锕 系", 600, 6000, 615, 615, categories[Actinide].colour},
};

// In a table larger than designed (full screen), a cell's caption is this share of its height,
// so that names stay readable from the back of a classroom.
constexpr qreal captionShare = 0.38;

// The legend: three rows of three swatches, each followed by its category's label.
const Category legendOrder[] = {
    Alkali, NonMetal, Transition, AlkalineEarth, Halogen, Lanthanide, MainGroupMetal, NobleGas, Actinide,
};

QString legendText()
{
    QStringList labels;
    for (const Category category : legendOrder)
        labels << QString::fromUtf8(categories[category].label);
    return labels.join("、");
}

// On paper without colour, each category in a grey of its own, light enough for black
// text: the on-screen colours share their greys (碱金属 and 非金属 both come out near 145).
int greyOf(Category category)
{
    static const int greys[] = {100, 120, 180, 200, 140, 160, 245, 230, 215};
    return greys[category];
}

QColor printed(const QColor &colour, bool greys)
{
    if (!greys)
        return colour;
    for (int c = Alkali; c <= Actinide; ++c) {
        if (categories[c].colour == colour) {
            const int grey = greyOf(Category(c));
            return QColor(grey, grey, grey);
        }
    }
    // The pale yellow of the f-block placeholders is that of the transition metals.
    return colour == QColor(255, 255, 192) ? printed(categories[Transition].colour, true) : colour;
}

void drawLegend(QPainter &p, const QRect &area, const QFont &font, bool greys)
{
    p.save();
    p.setFont(font);
    const int cellWidth = area.width() / 3, cellHeight = area.height() / 3;
    const int swatch = cellHeight * 13 / 18;
    for (int i = 0; i < 9; ++i) {
        const CategoryDef &def = categories[legendOrder[i]];
        const QRect cell(area.left() + i % 3 * cellWidth, area.top() + i / 3 * cellHeight, cellWidth, cellHeight);
        const QRect box(cell.left() + 2, cell.top() + (cellHeight - swatch) / 2, swatch, swatch);
        p.fillRect(box, printed(def.colour, greys));
        p.setPen(Qt::black);
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.drawText(cell.adjusted(swatch + swatch / 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(def.label));
    }
    p.restore();
}

QPixmap legendPicture(const QSize &size, const QFont &font, qreal devicePixelRatio)
{
    QPixmap picture(size * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    drawLegend(p, QRect(QPoint(0, 0), size), font, false);
    return picture;
}

// What of the main window's client area the table covers: the legend above, the cells.
constexpr QRect tableArea = twRect(360, 240, 11295, 6375);

}

PeriodicTable::PeriodicTable(QWidget *client, qreal scale, QPoint origin)
    : QObject(client)
    , m_scale(scale)
    , m_origin(origin)
{
    for (const FixedCell &cell : fixedCells) {
        auto *button = addButton(QString::fromUtf8(cell.caption), cell.colour,
                                 twRect(cell.x, cell.y, cell.width, cell.height), client);
        button->setObjectName(cell.name);
        button->setEnabled(false);
    }

    const auto addElement = [&](const ElementCell &e) {
        return addElementButton(e.number, caption(e), categories[e.category].colour, place(e), client);
    };
    for (const ElementCell &e : classicCells())
        addElement(e);
    for (const ElementCell &e : todayCells()) {
        if (e.number > classicLast)
            addElement(e)->hide();
    }
    m_Command1[53]->raise();

    for (int index = 0; index < 7; ++index) {
        auto *button = addButton(QString::number(index + 1), white, twRect(360, 960 + 600 * index, 495, 615), client);
        button->setObjectName(QString("Command6_%1").arg(index));
        connect(button, &GridButton::mouseMoved, this, [this, index] { Command6_MouseMove(index); });
    }

    auto *legend = new QLabel(client);
    legend->setObjectName("Picture1");
    legend->setGeometry(placed(twRect(3240, 240, 3705, 795)));
    QFont legendFont = legend->font();
    legendFont.setPointSizeF(legendFont.pointSizeF() * m_scale);
    legend->setPixmap(legendPicture(legend->size(), legendFont, legend->devicePixelRatioF()));
    legend->setAccessibleName("图例：" + legendText());

    auto *title = new QLabel("Kelvora", client);
    title->setObjectName("Label1");
    title->setFont(QFont("宋体", qRound(36 * m_scale), QFont::Bold));
    QPalette colours = title->palette();
    colours.setColor(QPalette::WindowText, QColor(255, 192, 255));
    title->setPalette(colours);
    title->move(placed(QRect(tw(3840), tw(1320), 0, 0)).topLeft());
    title->adjustSize();
}

QRect PeriodicTable::area()
{
    return tableArea;
}

void PeriodicTable::paintPage(QPainter &painter, const QRectF &page, Queries::Edition edition, bool greys)
{
    QWidget client;
    client.resize(tableArea.bottomRight().x() + 1, tableArea.bottomRight().y() + 1);
    auto *table = new PeriodicTable(&client);
    table->showEdition(edition);
    for (auto *cell : client.findChildren<GridButton *>()) {
        QPalette colours = cell->palette();
        colours.setColor(QPalette::Button, printed(colours.color(QPalette::Button), greys));
        cell->setPalette(colours);
    }
    // The legend goes on paper as text, not as its on-screen picture.
    auto *legend = client.findChild<QLabel *>("Picture1");
    legend->hide();

    const qreal scale = std::min(page.width() / tableArea.width(), page.height() / tableArea.height());
    painter.save();
    painter.translate(page.center() - QPointF(tableArea.width(), tableArea.height()) * scale / 2);
    painter.scale(scale, scale);
    painter.translate(-tableArea.topLeft());
    client.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    // In the widgets' pixels, which the painter scales, not in points of the paper.
    QFont legendFont = legend->font();
    legendFont.setPixelSize(QFontInfo(legendFont).pixelSize());
    drawLegend(painter, legend->geometry(), legendFont, greys);
    painter.restore();
}

QRect PeriodicTable::placed(const QRect &designed) const
{
    // Each edge is scaled on its own, so that cells that touch at one scale touch at every scale.
    const auto at = [this](int x, int y) { return QPointF(x, y) * m_scale + m_origin; };
    return QRect(at(designed.left(), designed.top()).toPoint(),
                 at(designed.right() + 1, designed.bottom() + 1).toPoint() - QPoint(1, 1));
}

GridButton *PeriodicTable::addButton(const QString &caption, const QColor &colour, const QRect &place,
                                     QWidget *client)
{
    auto *button = new GridButton(caption, colour, client);
    button->setGeometry(placed(place));
    if (m_scale != 1) {
        QFont font = button->font();
        font.setPixelSize(qRound(placed(twRect(0, 0, 615, 615)).height() * captionShare));
        button->setFont(font);
    }
    return button;
}

GridButton *PeriodicTable::addElementButton(int n, const QString &caption, const QColor &colour,
                                            const QRect &place, QWidget *client)
{
    auto *button = addButton(caption, colour, place, client);
    button->setObjectName(QString("Command1_%1").arg(n));
    button->installEventFilter(this);
    connect(button, &GridButton::mouseMoved, this, [this, n] { Command1_MouseMove(n); });
    connect(button, &QPushButton::clicked, this, [this, n] { emit Command1_Click(n); });
    m_Command1[n] = button;
    return button;
}

void PeriodicTable::showEdition(Queries::Edition edition)
{
    const bool today = edition == Queries::Edition::Today;
    for (const ElementCell &e : todayCells())
        m_Command1[e.number]->setVisible(today || e.number <= classicLast);
    for (const ElementCell &e : today ? todayCells() : classicCells()) {
        if (e.number >= todayCells()[0].number)
            m_Command1[e.number]->setText(caption(e));
    }
}

// The arrow keys move the focus to the neighbouring cell as seen on the screen, Home and End
// to the ends of the row (Enter opens the element, as in every window).
bool PeriodicTable::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (!QList{Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End}.contains(key))
        return false;
    // At the edge of the table the focus stays.
    if (GridButton *to = neighbour(static_cast<GridButton *>(watched), key))
        to->setFocus(Qt::TabFocusReason);
    return true;
}

// The shown element cell next to `from` in the direction of `key` within its row or column
// (Home and End: the farthest in the row); nullptr at the edge of the table.
GridButton *PeriodicTable::neighbour(const GridButton *from, int key) const
{
    const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down;
    const bool backwards = key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Home;
    const bool toEnd = key == Qt::Key_Home || key == Qt::Key_End;
    const QPoint origin = from->geometry().center();
    GridButton *best = nullptr;
    int bestAlong = 0;
    for (GridButton *cell : m_Command1) {
        if (!cell || cell == from || cell->isHidden())
            continue;
        const QPoint d = cell->geometry().center() - origin;
        const int along = (vertical ? d.y() : d.x()) * (backwards ? -1 : 1);
        const int across = vertical ? d.x() : d.y();
        if (along <= 0 || 2 * std::abs(across) >= (vertical ? from->width() : from->height()))
            continue;
        if (!best || (toEnd ? along > bestAlong : along < bestAlong))
            best = cell, bestAlong = along;
    }
    return best;
}

void PeriodicTable::Command1_MouseMove(int atomicNumber)
{
    // A hover never waits for a database that another program holds: it says so at once.
    const Engine::NoWaiting atOnce(Module1::db_connection);
    Recordset element = Module1::elementRow(atomicNumber);
    emit showPanelText(1, "序号:" + element.value(0));
    // Today's table reads the name aloud: "名称:铁 tiě".
    const QString pinyin = element.value(Queries::pinyinColumn);
    emit showPanelText(2, "名称:" + element.value(element.isNull(2) ? 1 : 2) + (pinyin.isEmpty() ? "" : " " + pinyin));
    // A failing query says why where the mass would stand, instead of passing for no data.
    const QString mass = element.isOpen() ? "相对原子质量(近似值):" + element.value(4) : element.lastError();
    emit showPanelText(3, mass);
    const QString artificial = atomicNumber >= 95 ? "人造元素" : "";
    emit showPanelText(5, artificial);
    const bool radioactive = atomicNumber == 43 || atomicNumber == 61 || atomicNumber >= 84;
    emit showPanelText(6, radioactive ? "放射性元素" : "");
    element.close();
    // Full screen, the panels along the bottom are large enough; a tooltip would cover cells.
    if (m_scale == 1)
        m_Command1[atomicNumber]->setToolTip(mass + "      " + artificial + "      ");
}

void PeriodicTable::Command6_MouseMove(int index)
{
    for (int panel : {1, 2, 4, 5})
        emit showPanelText(panel, {});
    emit showPanelText(3, QString("第 %1 周期").arg(index + 1));
}
