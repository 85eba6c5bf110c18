#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class PickList;
class Recordset;

// The elemental substances of one element: the list, and the data and picture of the
// substance picked from it. Loads for Module1::current_atomic_number.
class frmDanZhi final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmDanZhi)
public:
    frmDanZhi(); // built empty: load() fills it

    // Lists the substances of current_atomic_number; once, before the window is shown.
    void load();

    // Picks the entry `name`, as a click on it would.
    void pick(const QString &name);

private:
    void lstDanZhi_Click();
    void showPicture(const Recordset &substance);

    PickList *m_lstDanZhi;
    QLabel *m_image1;
    QListWidget *m_list2;
    QList<QWidget *> m_boxes;
    int m_element = 0; // the element loaded
};
