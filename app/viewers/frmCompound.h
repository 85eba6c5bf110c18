#pragma once

#include <QWidget>

class PickList;

// The compounds of one element: the list of their names and the data of the compound
// picked from it. Loads for Module1::current_atomic_number and keeps that element for
// every pick.
class frmCompound final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCompound)
public:
    frmCompound(); // built empty: load() fills it

    // Lists the compounds of current_atomic_number; once, before the window is shown.
    void load();

    // Picks the entry `name`, as a click on it would.
    void pick(const QString &name);

private:
    QStringList namesAfter(const QStringList &listed);
    void List1_Click();

    qint16 m_element = 0;
    QString m_baseCaption;
    PickList *m_list1;
    QList<QWidget *> m_boxes;
};
