#include "frmCompound.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSet>

#include "common/Module1.h"
#include "common/application.h"
#include "common/twips.h"
#include "data/queries.h"
#include "viewers/viewerparts.h"

namespace {

// Rows read for the list at load: names for several screens of it.
constexpr int firstRows = 64;

const BoxMapping boxes[] = {
    {"Text1_0", "Label2", "化学式：", {tw(2705), tw(370)}, twRect(3480, 330, 1935, 270), false, 4},
    {"Text1_1", "Label3", "式量：", {tw(2880), tw(640)}, twRect(3480, 600, 1935, 270), false, 2},
    {"Text1_2", "Label4", "英文名称：", {tw(2520), tw(960)}, twRect(3480, 900, 1935, 270), false, 3},
    {"Text1_3", "Label5", "俗名：", {tw(2875), tw(1250)}, twRect(3480, 1190, 1935, 270), false, 10},
    {"Text1_4", "Label6", "溶解度：", {tw(8280), tw(465)}, twRect(9000, 390, 1695, 870), true, 6},
    {"Text1_5", "Label7", "类型：", {tw(2880), tw(1540)}, twRect(3600, 1460, 1815, 300), false, 12},
    {"Text1_6", "Label8", "熔点(摄氏度):", {tw(2270), tw(1830)}, twRect(3600, 1770, 1815, 270), false, 7},
    {"Text1_7", "Label9", "沸点(摄氏度):", {tw(2270), tw(2100)}, twRect(3600, 2040, 1815, 270), false, 8},
    {"Text1_8", "Label10", "状态：", {tw(5640), tw(370)}, twRect(6240, 330, 1935, 270), false, 11},
    {"Text1_9", "Label11", "密度：", {tw(5640), tw(640)}, twRect(6240, 620, 1935, 270), false, 9},
    {"Text1_10", "Label12", "来源：", {tw(5640), tw(960)}, twRect(6240, 880, 2415, 630), true, 13},
    {"Text1_11", "Label13", "用途：", {tw(5640), tw(1600)}, twRect(6240, 1560, 4455, 735), true, 14},
    {"Text1_12", "Label14", "    备注：", {tw(2520), tw(2400)}, twRect(3600, 2400, 7095, 975), true, 18},
};

}

frmCompound::frmCompound()
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint)
    , m_list1(new PickList(this))
{
    setObjectName("frmCompound");
    closesOnEscape(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The client area stands under the element window's.
    setGeometry(twRect(45, 4920, 11055, 3555));
    setFixedSize(size());

    // The frame surrounds the list and the boxes, which are nevertheless the window's own
    // children, placed from its client area.
    auto *frame1 = new QGroupBox("化合物:", this);
    frame1->setObjectName("Frame1");
    frame1->setGeometry(twRect(120, 120, 10815, 3375));
    // The caption breaks the frame's top edge, as on the element window.
    frame1->setStyleSheet("QGroupBox { font: 12pt \"宋体\"; border: 2px groove palette(mid);"
                          " margin-top: 0.5em; }"
                          "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px;"
                          " color: rgb(255, 0, 0); }");
    frame1->lower(); // under the list, labels and boxes it surrounds, which take the mouse

    auto *label1 = new QLabel("请选择化合物：", this);
    label1->setObjectName("Label1");
    label1->setGeometry(twRect(240, 480, 1815, 255));
    QFont labelFont("宋体");
    labelFont.setPointSizeF(10.5);
    label1->setFont(labelFont);
    ViewerParts::setTextColour(label1, Qt::blue);

    m_list1->setObjectName("List1");
    m_list1->setGeometry(twRect(240, 720, 1815, 2400));
    ViewerParts::setTextColour(m_list1, Qt::magenta);
    // A pick is a change of the selection, not the current row taken with the focus.
    connect(m_list1, &QListWidget::itemSelectionChanged, this, &frmCompound::List1_Click);

    m_boxes = ViewerParts::createBoxes(this, boxes);

    // The element's compounds for a spreadsheet: each one's name and every box's column.
    ViewerParts::addCsvExport(this, [this] {
        Recordset rows = Queries::compoundsOfElement(Module1::db_connection, m_element);
        ViewerParts::failed(this, rows);
        const QString csv = ViewerParts::csvText(rows, QList<ViewerParts::CsvColumn>{{"名称", 1}}
                                                           + ViewerParts::csvColumns(boxes));
        rows.close();
        return csv;
    });
}

void frmCompound::load()
{
    m_element = Module1::current_atomic_number;
    Recordset element = Module1::elementRow(m_element);
    if (ViewerParts::failed(this, element))
        return;
    m_baseCaption = ViewerParts::elementName(element) + "元素的化合物";
    setWindowTitle(m_baseCaption);
    element.close();

    // Each name once, where its first row is. An element may have thousands: the list
    // starts with the names of its first rows and reads the rest when it is looked at.
    Recordset first = Queries::compoundNamesOfFirstRows(Module1::db_connection, m_element, firstRows);
    if (ViewerParts::failed(this, first))
        return;
    QStringList names;
    for (first.moveFirst(); !first.eof(); first.moveNext()) {
        if (!names.contains(first.value(0)))
            names << first.value(0);
    }
    const bool more = first.recordCount() == firstRows;
    first.close();
    m_list1->addItems(names);
    if (!more)
        return;
    if (names.size() < firstRows / 2) // too few to scroll through: all of them now
        m_list1->addItems(namesAfter(names));
    else
        m_list1->setRest([this, names] { return namesAfter(names); });
}

// The element's names that `listed` lacks, in the order of their first rows.
QStringList frmCompound::namesAfter(const QStringList &listed)
{
    Recordset all = Queries::compoundNamesOfElement(Module1::db_connection, m_element);
    ViewerParts::failed(this, all);
    const QSet<QString> skipped(listed.begin(), listed.end());
    QStringList rest;
    for (all.moveFirst(); !all.eof(); all.moveNext()) {
        if (!skipped.contains(all.value(0)))
            rest << all.value(0);
    }
    all.close();
    return rest;
}

void frmCompound::List1_Click()
{
    const QList<QListWidgetItem *> picked = m_list1->selectedItems();
    if (picked.isEmpty())
        return;
    const QString name = picked[0]->text();
    Recordset compound = Queries::compoundOfElementByName(Module1::db_connection, m_element, name);
    ViewerParts::failed(this, compound); // and the boxes stay empty
    setWindowTitle(m_baseCaption + "      " + name);
    ViewerParts::fillBoxes(m_boxes, boxes, compound);
    compound.close();
}

void frmCompound::pick(const QString &name)
{
    m_list1->pick(name);
}
