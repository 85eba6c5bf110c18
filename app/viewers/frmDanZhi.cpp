#include "frmDanZhi.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>

#include "common/Module1.h"
#include "common/application.h"
#include "common/mediapath.h"
#include "common/twips.h"
#include "data/queries.h"
#include "viewers/viewerparts.h"

namespace {

// danzhi columns by position
enum Column { ChemicalFormula = 2, ElementName = 3, PictureFile = 5 };

const BoxMapping boxes[] = {
    {"Text4_0", "Label2", "化学式：", {tw(120), tw(1460)}, twRect(960, 1440, 1335, 270), false, ChemicalFormula},
    {"Text4_1", "Label4", "中文名：", {tw(120), tw(1700)}, twRect(960, 1680, 1335, 270), false, ElementName},
    {"Text4_2", "Label10", "英文名：", {tw(120), tw(1940)}, twRect(960, 1920, 1335, 270), false, 4},
    {"Text4_3", "Label3", "  密度：", {tw(120), tw(2180)}, twRect(960, 2160, 1335, 270), false, 6},
    {"Text4_4", "Label6", "  状态：", {tw(120), tw(2420)}, twRect(960, 2400, 1335, 270), false, 13},
    {"Text1", "Label5", "来源：", {tw(2500), tw(1440)}, twRect(3120, 1440, 1455, 855), true, 12},
    {"Text2", "Label7", "用途：", {tw(2500), tw(2330)}, twRect(3120, 2320, 1455, 735), true, 14},
    {"Text3", "Label9", "备注：", {tw(2520), tw(3120)}, twRect(3120, 3120, 1455, 855), true, 15},
};

// List1's fixed labels and, row for row, the column List2 shows beside each. The
// heading "溶解度" has no column of its own: its List2 row stays empty.
struct ValueRow
{
    const char *label;
    int column;
};

const ValueRow valueRows[] = {
    {"熔点：", 7}, {"沸点：", 8}, {"溶解度", -1}, {"  冷水：", 10}, {"  热水：", 9}, {"其他溶剂：", 11},
};

}

frmDanZhi::frmDanZhi()
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint)
    , m_lstDanZhi(new PickList(this))
    , m_image1(new QLabel(this))
    , m_list2(new QListWidget(this))
{
    setObjectName("frmDanZhi");
    closesOnEscape(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The client area stands right of the element window's.
    setGeometry(twRect(7275, 435, 4680, 4140));
    setFixedSize(size());

    auto *label1 = new QLabel("请选择单质：", this);
    label1->setObjectName("Label1");
    label1->setGeometry(twRect(120, 120, 1575, 255));
    QFont font("宋体");
    font.setPointSizeF(10.5);
    label1->setFont(font);
    ViewerParts::setTextColour(label1, Qt::red);

    m_lstDanZhi->setObjectName("lstDanZhi");
    m_lstDanZhi->setGeometry(twRect(120, 480, 1575, 780));
    ViewerParts::setTextColour(m_lstDanZhi, Qt::magenta);
    // A pick is a change of the selection (mouse or keys), not the current row that
    // the list takes on when it gets the focus.
    connect(m_lstDanZhi, &QListWidget::itemSelectionChanged, this, &frmDanZhi::lstDanZhi_Click);

    m_image1->setObjectName("Image1");
    m_image1->setGeometry(twRect(2040, 120, 2415, 1215));
    m_image1->setScaledContents(true);

    m_boxes = ViewerParts::createBoxes(this, boxes);

    // The element's substances for a spreadsheet: every box's column and the values of List2.
    ViewerParts::addCsvExport(this, [this] {
        QList<ViewerParts::CsvColumn> columns = ViewerParts::csvColumns(boxes);
        for (const ValueRow &row : valueRows) {
            if (row.column >= 0)
                columns.append({QString::fromUtf8(row.label).remove("：").trimmed(), row.column});
        }
        Recordset rows = Queries::substancesOfElement(Module1::db_connection, m_element);
        ViewerParts::failed(this, rows);
        const QString csv = ViewerParts::csvText(rows, columns);
        rows.close();
        return csv;
    });

    auto *list1 = new QListWidget(this);
    list1->setObjectName("List1");
    list1->setGeometry(twRect(120, 2750, 975, 1320));
    list1->setTextElideMode(Qt::ElideNone); // "其他溶剂：" just fits, its colon clipped
    for (const ValueRow &row : valueRows)
        ViewerParts::addRow(list1, QString::fromUtf8(row.label));

    m_list2->setObjectName("List2");
    m_list2->setGeometry(twRect(1080, 2760, 1335, 1320));
}

void frmDanZhi::load()
{
    const int number = m_element = Module1::current_atomic_number;
    Recordset element = Module1::elementRow(number);
    if (ViewerParts::failed(this, element))
        return;
    setWindowTitle(ViewerParts::elementName(element) + "元素的单质");
    element.close();

    // Each substance by its name, or by its formula where it has none; a row with
    // neither has nothing to list it by.
    enum { ListedFormula, ListedName };
    Recordset substances = Queries::substanceNamesOfElement(Module1::db_connection, number);
    ViewerParts::failed(this, substances);
    QStringList entries;
    for (substances.moveFirst(); !substances.eof(); substances.moveNext()) {
        const int by = substances.isNull(ListedName) ? ListedFormula : ListedName;
        if (!substances.isNull(by))
            entries << substances.value(by);
    }
    substances.close();
    m_lstDanZhi->addItems(entries);
}

void frmDanZhi::lstDanZhi_Click()
{
    const QList<QListWidgetItem *> picked = m_lstDanZhi->selectedItems();
    if (picked.isEmpty())
        return;
    Recordset substance = Queries::substanceByName(Module1::db_connection, picked[0]->text());
    ViewerParts::failed(this, substance); // and the display is emptied
    if (substance.eof())
        m_image1->clear();
    else
        showPicture(substance);
    ViewerParts::fillBoxes(m_boxes, boxes, substance);
    m_list2->clear();
    for (const ValueRow &row : valueRows)
        ViewerParts::addRow(m_list2, substance.value(row.column)); // no column, or Null: an empty row
    substance.close();
}

// Without a stored name the default picture; a stored name is used exactly as stored.
// A picture that cannot be shown falls back to the default one, and without that the
// box stays empty.
void frmDanZhi::showPicture(const Recordset &substance)
{
    QPixmap picture;
    // Only the file as named: the image reader would try a missing name with extensions.
    const QString stored = mediaFile(Module1::pic_folder + "danzhi/", substance.value(PictureFile));
    if (!substance.isNull(PictureFile) && QFileInfo(stored).isFile())
        picture.load(stored);
    if (picture.isNull())
        picture.load(Module1::pic_folder + "def/default.jpg");
    m_image1->setPixmap(picture);
}

void frmDanZhi::pick(const QString &name)
{
    m_lstDanZhi->pick(name);
}
