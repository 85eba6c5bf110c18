#pragma once

#include <QFont>
#include <QList>
#include <QWidget>

#include "data/search.h"

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// 查找: one box; what it finds shows as the user types, grouped 元素 / 单质 / 化合物.
// Enter or a double click opens the hit.
class frmFind final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmFind)
public:
    explicit frmFind(QWidget *owner);
    // Finds the text again, as in the table now shown.
    void refresh();

  signals:
    void chosen(const Search::Hit &hit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Text1_Change();
    void open(QTreeWidgetItem *item);

    QLineEdit *m_Text1;
    QTreeWidget *m_List1;
    QLabel *m_Label2;
    QFont m_headingFont;
    QList<Search::Hit> m_hits;
    Search::Indexer *m_indexer = nullptr; // while a long queue is indexed
    QString m_indexFailed;                // why it could not be
};
