#include "frmFind.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/Module1.h"
#include "common/application.h"

namespace {

constexpr int hitsPerGroup = 30;
constexpr int hitRole = Qt::UserRole;
constexpr int echoedChars = 20; // of the text that found nothing, repeated under the list

const struct
{
    Search::Group group;
    const char *caption;
} groups[] = {
    {Search::Group::Element, "元素"},
    {Search::Group::Substance, "单质"},
    {Search::Group::Compound, "化合物"},
};

// Paints each line from its text as laid out the first time: typing shows the same names
// again and again, and laying out Chinese text is most of painting the list.
class LaidOutRows final : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget *view = item.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        QStaticText &text = m_laidOut[{item.text, item.font.bold()}];
        if (text.text().isEmpty()) {
            if (m_laidOut.size() > 4000)
                m_laidOut.clear();
            text.setText(item.text);
            text.setTextFormat(Qt::PlainText);
            text.prepare(QTransform(), item.font);
        }
        const QRect room =
            style->subElementRect(QStyle::SE_ItemViewItemText, &item, view)
                .adjusted(style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1, 0, 0, 0);
        if (text.size().width() > room.width()) // cut short with an ellipsis, as the style does
            return QStyledItemDelegate::paint(painter, option, index);
        item.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);
        const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : item.state & QStyle::State_Active   ? QPalette::Normal
                                                                                 : QPalette::Inactive;
        painter->setPen(item.palette.color(
            group, item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(item.font);
        painter->drawStaticText(QPointF(room.left(), room.top() + (room.height() - text.size().height()) / 2),
                                text);
    }

  private:
    mutable QHash<std::pair<QString, bool>, QStaticText> m_laidOut; // by text and boldness
};

} // namespace

frmFind::frmFind(QWidget *owner)
    : QWidget(owner, Qt::Tool)
    , m_Text1(new QLineEdit(this))
    , m_List1(new QTreeWidget(this))
    , m_Label2(new QLabel(this))
{
    setObjectName("frmFind");
    closesOnEscape(this);
    setWindowTitle("查找");
    resize(380, 460);

    auto *label1 = new QLabel("名称、拼音、符号、化学式、俗名或原子序数：", this);
    label1->setObjectName("Label1");
    m_Text1->setObjectName("Text1");
    m_Text1->setClearButtonEnabled(true);
    m_List1->setObjectName("List1");
    m_List1->setHeaderHidden(true);
    m_List1->setRootIsDecorated(false);
    m_List1->setUniformRowHeights(true); // rows laid out without measuring each: typing stays quick
    m_List1->setItemDelegate(new LaidOutRows(m_List1));
    m_headingFont = m_List1->font();
    m_headingFont.setBold(true);
    m_Label2->setObjectName("Label2");
    m_Label2->setWordWrap(true);
    // Whatever it says, the window keeps its size: the label wraps within the width it gets.
    m_Label2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addWidget(m_Text1);
    layout->addWidget(m_List1, 1);
    layout->addWidget(m_Label2);

    connect(m_Text1, &QLineEdit::textChanged, this, &frmFind::Text1_Change);
    connect(m_Text1, &QLineEdit::returnPressed, this, [this] { open(m_List1->currentItem()); });
    connect(m_List1, &QTreeWidget::itemActivated, this, &frmFind::open);
    m_Text1->installEventFilter(this);
}

// The arrow keys move through the hits while the typing stays in the box; a group's
// heading is passed over.
bool frmFind::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_Text1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
            QTreeWidgetItem *was = m_List1->currentItem();
            QCoreApplication::sendEvent(m_List1, event);
            const bool down = key == Qt::Key_Down || key == Qt::Key_PageDown;
            QTreeWidgetItem *item = m_List1->currentItem();
            while (item && !item->data(0, hitRole).isValid())
                item = down ? m_List1->itemBelow(item) : m_List1->itemAbove(item);
            m_List1->setCurrentItem(item ? item : was);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmFind::refresh()
{
    Text1_Change();
}

void frmFind::Text1_Change()
{
    Search::Found found =
        Search::find(Module1::db_connection, Module1::edition, m_Text1->text(), hitsPerGroup);
    // A queue that could not be indexed is not tried again while the window lives.
    if (found.queueTooLong && !m_indexer && m_indexFailed.isEmpty()) {
        m_indexer = new Search::Indexer(Module1::database_path, this);
        connect(m_indexer, &Search::Indexer::finished, this, [this](const QString &error) {
            m_indexer->deleteLater();
            m_indexer = nullptr;
            if (!error.isEmpty())
                m_indexFailed = Search::notIndexed(error);
            Text1_Change();
        });
    }
    if (found.queueTooLong && !m_indexFailed.isEmpty())
        found.note = m_indexFailed;
    m_hits = found.hits;
    m_List1->clear();
    // Built apart and handed to the list at once, which then lays itself out once.
    QList<QTreeWidgetItem *> headings;
    QTreeWidgetItem *first = nullptr;
    for (const auto &def : groups) {
        QTreeWidgetItem *heading = nullptr;
        for (int i = 0; i < m_hits.size(); ++i) {
            if (m_hits[i].group != def.group)
                continue;
            if (!heading) {
                heading = new QTreeWidgetItem({QString::fromUtf8(def.caption)});
                heading->setFlags(Qt::ItemIsEnabled);
                heading->setFont(0, m_headingFont);
                headings << heading;
            }
            auto *row = new QTreeWidgetItem(heading, {m_hits[i].text});
            row->setData(0, hitRole, i);
            if (!first)
                first = row;
        }
    }
    m_List1->addTopLevelItems(headings);
    m_List1->expandAll();
    m_List1->setCurrentItem(first);
    QString typed = m_Text1->text().simplified();
    if (typed.size() > echoedChars)
        typed = typed.left(typed[echoedChars - 1].isHighSurrogate() ? echoedChars - 1 : echoedChars) + "…";
    m_Label2->setText(!found.error.isEmpty() ? found.error
                      : m_indexer ? QString("正在为查找整理记录，有些记录稍后才能找到。")
                      : !found.note.isEmpty()    ? found.note
                      : typed.isEmpty() || first ? QString()
                                                 : QString("没有找到“%1”。").arg(typed));
}

void frmFind::open(QTreeWidgetItem *item)
{
    if (!item || !item->data(0, hitRole).isValid())
        return;
    emit chosen(m_hits[item->data(0, hitRole).toInt()]);
}
