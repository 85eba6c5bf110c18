#pragma once

#include <array>

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPainter;
class QPushButton;
class QRectF;
class Recordset;

// The element window: the thirteen fields of the element clicked last, its electron
// shells and its experiments. It reads current_atomic_number when it loads and keeps
// showing that element until it is closed.
class formelement final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(formelement)
public:
    formelement(); // built empty: load() fills it
    ~formelement() override;

    // Shows the element current_atomic_number; once, before the window is shown.
    void load();

    // The element's card for paper: the window's title over its fields and shell diagram,
    // as large as they fit into `page`.
    void paintCard(QPainter &painter, const QRectF &page);

signals:
    // The window is closing, whatever the cause: the windows opened with it close too.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void FillExperimentList();
    void GotoLab_Click();
    void DisplayRecordset(Recordset &element);
    void drawShells(const QString &shellElectrons);
    void setText2(int index, const QString &text);

    QGroupBox *m_Frame1 = nullptr;
    std::array<QWidget *, 13> m_Text2{}; // one-line boxes, and the multi-line Text2(10)
    std::array<QWidget *, 7> m_Shape1{};
    std::array<QLabel *, 7> m_Label22{};
    std::array<QLabel *, 7> m_Text5{};
    QLabel *m_Label1 = nullptr;
    QComboBox *m_Combo1 = nullptr;
    bool m_listsExperiments = false; // the web controls are kept ready for the experiments
    QPushButton *m_GotoLab = nullptr;
};
