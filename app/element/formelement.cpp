#include "formelement.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "common/Module1.h"
#include "common/application.h"
#include "common/cuttext.h"
#include "common/mediapath.h"
#include "common/printing.h"
#include "common/twips.h"
#include "data/queries.h"
#include "data/text.h"
#include "element/FrmPlayer.h"
#include "element/frmBrowser.h"
#include "element/webmodule.h"

namespace {

constexpr int flashType = 2; // experiment_type of a Flash movie; 1 is a lab page
constexpr int listClosedMs = 50;
constexpr int windowsShownMs = 250;

// The thirteen boxes Text2(0)..Text2(12) in index order, which is also the order
// DisplayRecordset fills them. Places are twips from the window's client area.
struct BoxDef
{
    const char *caption;
    int column;          // position in element_table_list
    const char *initial; // shown until a value replaces it, and when the column is Null
    int x, y, width, height;
    Qt::Alignment labelAlignment = Qt::AlignLeft;
    const char *tip = nullptr; // tooltip of the caption label
};

const BoxDef boxes[] = {
    {"原子序数：", 0, "原子序数", 1320, 473, 1455, 285, Qt::AlignLeft, "原子序数"},
    {"元素符号：", 1, "", 4080, 480, 1455, 270, Qt::AlignLeft, "元素符号"},
    {"中文名称：", 2, "中文名称", 1320, 720, 1455, 270},
    {"英文名称：", 3, "", 4080, 720, 1455, 270},
    {"原子半径：", 15, "原子半径", 1320, 960, 1455, 270},
    {"轨道：", 17, "", 4080, 960, 1455, 270},
    {"电子层数：", 5, "电子层数", 1320, 1235, 1455, 270},
    {"化合价：", 7, "", 4080, 1235, 1455, 270},
    {"原子量：", 4, "原子量", 1320, 1470, 1455, 270, Qt::AlignRight},
    {"发现者：", 12, "", 4080, 1470, 1455, 270},
    {"名称由来：", 11, "", 4080, 1800, 2655, 855},
    {"发现地点：", 14, "", 4080, 2650, 1455, 270},
    {"发现时间：", 13, "", 4080, 2920, 1455, 270},
};
constexpr int multiLineBox = 10;
constexpr int chineseNameBox = 2;
constexpr int shellCountBox = 6;
constexpr int shellElectronsColumn = 6;
constexpr int shellPlaces = 7;

// Caption labels fill the space from these x in the left and the right column to
// just before their boxes.
constexpr int leftLabelX = 240, rightLabelX = 3060, labelGap = 60;

constexpr int frameX = 120, frameY = 120;

// A place inside Frame1 given in twips from the window's client area.
QRect inFrame(int x, int y, int width, int height)
{
    return twRect(x, y, width, height).translated(-tw(frameX), -tw(frameY));
}

// An oval outline, transparent inside.
class Oval final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

}

formelement::formelement()
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint)
{
    setObjectName("formelement");
    closesOnEscape(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(twRect(45, 435, 7140, 4140));
    setFixedSize(size());
    buildControls();

    // 打印 and 导出为 PDF of the element's card, from the window's context menu or Ctrl+P.
    const Printing::Page card = [this](QPainter &painter, const QRectF &page, bool) { paintCard(painter, page); };
    auto *print = new QAction("打印元素卡片(&P)…", this);
    print->setShortcut(QKeySequence::Print);
    connect(print, &QAction::triggered, this, [this, card] { Printing::print(this, windowTitle(), card); });
    auto *pdf = new QAction("导出为 PDF(&E)…", this);
    connect(pdf, &QAction::triggered, this,
            [this, card] { Printing::exportPdf(this, windowTitle(), windowTitle() + ".pdf", card); });
    addActions({print, pdf});
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void formelement::paintCard(QPainter &painter, const QRectF &page)
{
    const QFont heading = songti(20);
    const qreal headingHeight = QFontMetricsF(heading, painter.device()).height() * 1.5;
    const QRectF room = page.adjusted(0, headingHeight, 0, 0);
    const qreal scale = std::min(room.width() / m_Frame1->width(), room.height() / m_Frame1->height());
    painter.save();
    painter.setFont(heading);
    painter.drawText(QRectF(page.topLeft(), QSizeF(page.width(), headingHeight)), Qt::AlignHCenter | Qt::AlignTop,
                     windowTitle());
    painter.translate(room.center().x() - m_Frame1->width() * scale / 2, room.top());
    painter.scale(scale, scale);
    m_Frame1->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.restore();
}

formelement::~formelement()
{
    if (m_listsExperiments)
        WebModule::experimentsClosed();
    WebModule::dropPreparedFlashPlayer();
}

void formelement::closeEvent(QCloseEvent *event)
{
    emit closing();
    event->accept();
}

void formelement::buildControls()
{
    m_Frame1 = new QGroupBox("元素性质", this);
    m_Frame1->setObjectName("Frame1");
    m_Frame1->setGeometry(twRect(frameX, frameY, 6885, 3375));
    // The caption breaks the frame's top edge; its font is the frame's own, the controls
    // inside keep the window's.
    m_Frame1->setStyleSheet("QGroupBox { font: 12pt \"宋体\"; border: 2px groove palette(mid);"
                            " margin-top: 0.5em; }"
                            "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px;"
                            " color: rgb(255, 0, 0); }");

    QPalette boxColours = palette();
    boxColours.setColor(QPalette::Text, boxColours.color(QPalette::Active, QPalette::Highlight));
    for (int i = 0; i < int(std::size(boxes)); ++i) {
        const BoxDef &def = boxes[i];
        const QString initial = QString::fromUtf8(def.initial);
        QWidget *box;
        if (i == multiLineBox) {
            auto *edit = new QPlainTextEdit(initial, m_Frame1);
            edit->setReadOnly(true);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            box = edit;
        } else {
            auto *edit = new QLineEdit(initial, m_Frame1);
            edit->setReadOnly(true);
            // The CJK face's tall line box would push the text below a 270-twip box's edge.
            edit->setTextMargins(0, -3, 0, 0);
            tipWhenCut(edit);
            box = edit;
        }
        box->setObjectName(QString("Text2_%1").arg(i));
        box->setPalette(boxColours);
        box->setGeometry(inFrame(def.x, def.y, def.width, def.height));
        m_Text2[i] = box;

        auto *label = new QLabel(QString::fromUtf8(def.caption), m_Frame1);
        const int labelX = def.x < rightLabelX ? leftLabelX : rightLabelX;
        label->setGeometry(inFrame(labelX, def.y, def.x - labelGap - labelX, 270));
        label->setAlignment(Qt::AlignVCenter | def.labelAlignment);
        if (def.tip)
            label->setToolTip(QString::fromUtf8(def.tip));
    }

    // The shell diagram: an oval per shell whose left part a label of the frame's colour
    // covers, so that only its right-hand arc shows, with the count box over the arc.
    auto *shellsCaption = new QLabel("各层电子数：", m_Frame1);
    shellsCaption->move(inFrame(240, 2085, 0, 0).topLeft());
    shellsCaption->adjustSize();
    for (int k = 0; k < shellPlaces; ++k) {
        m_Shape1[k] = new Oval(m_Frame1);
        m_Shape1[k]->setObjectName(QString("Shape1_%1").arg(k));
        m_Shape1[k]->setGeometry(inFrame(1200 + 240 * k, 1920, 255, 495));
    }
    for (int k = 0; k < shellPlaces; ++k) {
        m_Label22[k] = new QLabel(m_Frame1);
        m_Label22[k]->setObjectName(QString("Label22_%1").arg(k));
        m_Label22[k]->setAutoFillBackground(true);
        m_Label22[k]->setGeometry(inFrame(1200 + 240 * k, 1920, 135, 495));
    }
    for (int k = 0; k < shellPlaces; ++k) {
        m_Text5[k] = new QLabel(m_Frame1);
        m_Text5[k]->setObjectName(QString("Text5_%1").arg(k));
        m_Text5[k]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_Text5[k]->setBackgroundRole(QPalette::Base);
        m_Text5[k]->setAutoFillBackground(true);
        m_Text5[k]->setAlignment(Qt::AlignCenter);
        m_Text5[k]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_Text5[k]->setGeometry(inFrame(1320 + 240 * k, 2040, 255, 270));
    }

    // The experiments of the element; shown only when it has some.
    m_Label1 = new QLabel("关于本元素单质、化合物实验：", m_Frame1);
    m_Label1->setObjectName("Label1");
    m_Label1->setGeometry(inFrame(360, 2760, 2655, 255));
    m_Label1->hide();
    m_Combo1 = new QComboBox(m_Frame1);
    m_Combo1->setObjectName("Combo1");
    m_Combo1->setGeometry(inFrame(360, 3000, 2535, 300));
    m_Combo1->hide();
    // A long title is cut in the closed list: its tooltip carries it whole.
    connect(m_Combo1, &QComboBox::currentTextChanged, m_Combo1, &QWidget::setToolTip);
    // A movie starts about half a second sooner when a player page has been made ready for
    // it: choosing one has the page made (the web engine starts now, not when the player
    // opens); choosing another kind of experiment lets it go. Starting the engine
    // in this process holds this thread for a while: first the list closes on the screen, so
    // that the next click reaches the window.
    connect(m_Combo1, &QComboBox::activated, this, [this] {
        if (m_Combo1->currentData().toBool())
            QTimer::singleShot(listClosedMs, this, &WebModule::prepareFlashPlayer);
        else
            WebModule::dropPreparedFlashPlayer();
    });
    m_GotoLab = new QPushButton("走进实验室(&E)", this);
    m_GotoLab->setObjectName("GotoLab");
    m_GotoLab->setGeometry(twRect(960, 3600, 1575, 375));
    m_GotoLab->hide();
    connect(m_GotoLab, &QPushButton::clicked, this, &formelement::GotoLab_Click);

    auto *closeButton = new QPushButton("关闭(&C)", this);
    closeButton->setObjectName("close");
    closeButton->setGeometry(twRect(4200, 3600, 1215, 375));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void formelement::load()
{
    Module1::experiment_path.clear();
    Recordset element = Module1::elementRow(Module1::current_atomic_number);
    setWindowTitle(element.value(element.isNull(2) ? 1 : 2) + "元素");
    FillExperimentList();
    DisplayRecordset(element);
}

// Lists the titles of the element's experiments; the controls show only when it has some.
void formelement::FillExperimentList()
{
    Recordset labs = Queries::experimentsOfElement(Module1::db_connection, Module1::current_atomic_number);
    if (!labs.isOpen()) // a failing query is not an element without experiments
        QMessageBox::warning(this, "Kelvora", labs.lastError());
    if (labs.recordCount() > 0) {
        m_GotoLab->show();
        m_Combo1->show();
        m_Label1->show();
        for (labs.moveFirst(); !labs.eof(); labs.moveNext()) {
            const bool movie = int(std::floor(Text::leadingNumber(labs.value(3)))) == flashType;
            if (!labs.isNull(1))
                m_Combo1->addItem(labs.value(1), movie);
        }
        m_Combo1->setCurrentIndex(m_Combo1->count() > 0 ? 0 : -1);
    }
    labs.close();
    // The web controls get ready once this window and the viewers are on the screen: their
    // start would take the processor from the click's drawing.
    if (m_Combo1->count() > 0) {
        QTimer::singleShot(windowsShownMs, this, [this] {
            if (!std::exchange(m_listsExperiments, true))
                WebModule::experimentsListed();
        });
    }
}

// Opens the chosen experiment, found by its title alone: a lab page or a Flash movie.
void formelement::GotoLab_Click()
{
    Module1::experiment_path.clear();
    int type = 0;
    Recordset lab = Queries::experimentByTitle(Module1::db_connection, m_Combo1->currentText());
    if (!lab.isOpen())
        QMessageBox::warning(this, "Kelvora", lab.lastError());
    if (lab.recordCount() > 0) {
        Module1::experiment_path = lab.value(2);
        Module1::experiment_title = lab.value(1);
        type = int(std::floor(Text::leadingNumber(lab.value(3))));
    }
    lab.close();

    // A name that leads out of the media folder opens nothing, like an empty one.
    const QString &folder = type == 1 ? Module1::labs_folder : Module1::flash_folder;
    if (mediaFile(folder, Module1::experiment_path).isEmpty())
        return;
    if (type == 1) {
        frmBrowser browser(this);
        browser.exec();
    } else if (type == flashType) {
        WebModule::prepareFlashPlayer(); // from now on a page stays ready for the next movie
        FrmPlayer player(this);
        player.exec();
    }
}

// Fills the boxes from the element's row, a Null column leaving its box as it is, then
// draws the shells and closes the row.
void formelement::DisplayRecordset(Recordset &element)
{
    for (int i = 0; i < int(std::size(boxes)); ++i) {
        if (!element.isNull(boxes[i].column))
            setText2(i, element.value(boxes[i].column));
    }
    // Today's table reads the name aloud and says which values are predictions.
    if (!element.isNull(Queries::pinyinColumn))
        setText2(chineseNameBox, element.value(2) + " " + element.value(Queries::pinyinColumn));
    if (!element.isNull(Queries::remarksColumn))
        setText2(multiLineBox, element.value(11) + "\n\n备注：" + element.value(Queries::remarksColumn));
    drawShells(element.value(shellElectronsColumn));
    element.close();
}

// Shells 0 to n-1 show with their counts, n read from the shell-count box; counts
// beyond the seven places show all seven, negative ones none.
void formelement::drawShells(const QString &shellElectrons)
{
    const QString shellCount = static_cast<QLineEdit *>(m_Text2[shellCountBox])->text();
    const double count = std::clamp(Text::leadingNumber(shellCount), 0.0, double(shellPlaces));
    const int shells = int(std::lround(count));
    for (int k = 0; k < shellPlaces; ++k) {
        const bool shown = k < shells;
        m_Shape1[k]->setVisible(shown);
        m_Label22[k]->setVisible(shown);
        m_Text5[k]->setVisible(shown);
        if (shown)
            m_Text5[k]->setText(shellElectrons.mid(3 * k, 3).trimmed());
    }
}

void formelement::setText2(int index, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(m_Text2[index])) {
        edit->setText(text);
        edit->setCursorPosition(0); // a long value shows its beginning
    } else {
        static_cast<QPlainTextEdit *>(m_Text2[index])->setPlainText(text);
    }
}
