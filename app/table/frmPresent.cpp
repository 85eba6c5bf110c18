#include "frmPresent.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include "common/Module1.h"
#include "table/PeriodicTable.h"

namespace {

// The hover panels as on the main window's status bar, in twips, and their share of the
// screen's height.
const int panelWidths[] = {900, 1000, 3000, 3000, 1850, 1750};
constexpr qreal panelShare = 0.06;
// Room left round the table, as a share of the screen.
constexpr qreal margin = 0.015;

}

frmPresent::frmPresent(QScreen *screen, Artwork::Drawing &background, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_background(background)
{
    setObjectName("frmPresent");
    setWindowTitle("Kelvora 全屏演示");
    setAccessibleName(windowTitle());
    setScreen(screen);
    setGeometry(screen->geometry());

    const QRect tableArea = PeriodicTable::area();
    const QSize area = size();
    const int panelHeight = qRound(area.height() * panelShare);
    const QRectF room = QRectF(QPointF(0, 0), QSizeF(area.width(), area.height() - panelHeight))
                            .adjusted(area.width() * margin, area.height() * margin, -area.width() * margin, 0);
    m_scale = std::min(room.width() / tableArea.width(), room.height() / tableArea.height());
    const QPointF centred = room.center() - QPointF(tableArea.width(), tableArea.height()) * m_scale / 2;
    auto *table = new PeriodicTable(this, m_scale, (centred - QPointF(tableArea.topLeft()) * m_scale).toPoint());
    table->showEdition(Module1::edition);
    connect(table, &PeriodicTable::Command1_Click, this, &frmPresent::Command1_Click);
    connect(table, &PeriodicTable::showPanelText, this, &frmPresent::setPanelText);

    const int totalTwips = std::accumulate(std::begin(panelWidths), std::end(panelWidths), 0);
    int left = 0;
    for (int i = 0; i < 6; ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QString("Panel%1").arg(i + 1));
        const int width = area.width() * panelWidths[i] / totalTwips;
        panel->setGeometry(left, area.height() - panelHeight, width, panelHeight);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        QFont font = panel->font();
        font.setPixelSize(panelHeight * 45 / 100);
        panel->setFont(font);
        m_panels << panel;
        left += width;
    }
    setPanelText(4, "单击按钮参看元素详细资料");
}

void frmPresent::setPanelText(int panel, const QString &text)
{
    m_panels[panel - 1]->setText(text);
    m_panels[panel - 1]->setAccessibleName(text);
}

void frmPresent::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F11)
        close();
    else
        QWidget::keyPressEvent(event);
}

void frmPresent::paintEvent(QPaintEvent *)
{
    QPainter(this).drawPixmap(0, 0, m_background.on(this));
}
