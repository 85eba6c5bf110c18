#pragma once

#include <QMainWindow>
#include <QPointer>

#include "common/artwork.h"
#include "data/search.h"

class formelement;
class frmAmount;
class frmBalance;
class frmFind;
class frmFormulaMass;
class frmPresent;
class frmCompound;
class frmDanZhi;
class frmPeriodicLaw;
class frmSolubility;
class QLabel;
class QStatusBar;
class PeriodicTable;

// The main window: the periodic table on a background picture, the menu and the
// six-panel status bar. It owns the database connection for its whole life.
class mainform final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(mainform)
public:
    explicit mainform(QWidget *parent = nullptr);
    ~mainform() override;

    // The load steps: the database (openDatabase) and the window's controls (build).
    // Returns the error's text when the database cannot be opened, else the empty text.
    QString load();
    // The load steps up to the database: folders, the edited flag, the connection, the
    // status bar's hint. What the splash does before anything shows.
    QString openDatabase();
    // The periodic table, the menus and their pictures, made once: by load(), by the
    // splash once it is on the screen, or at the latest when this window shows.
    void build();
    void setVisible(bool visible) override;

    // Status bar panels are numbered 1 to 6 from the left.
    void setPanelText(int panel, const QString &text);
    QString panelText(int panel) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildMenus();
    void buildStatusBar();
    void SetMenuBitmaps();
    void StartInstaller();
    void Command1_Click(int atomicNumber);
    void closeViewers();
    void prepareElementWindows();
    void ME_TODAY_Click(bool today);
    void ME_FIND_Click();
    void ME_PRESENT_Click();
    void ME_PERIODIC_LAW_Click();
    void ME_SOLUBILITY_Click();
    void reportFailure(const QString &error);
    void openFound(const Search::Hit &hit);

    PeriodicTable *m_table = nullptr;
    QStatusBar *m_stbYu = nullptr;
    QList<QLabel *> m_panels;
    QPointer<formelement> m_formelement;
    QPointer<frmCompound> m_frmCompound;
    QPointer<frmDanZhi> m_frmDanZhi;
    // The windows of the next element click, built and drawn off the screen while the
    // program waits for it: the click then only loads and shows them.
    QPointer<formelement> m_nextFormelement;
    QPointer<frmCompound> m_nextFrmCompound;
    QPointer<frmDanZhi> m_nextFrmDanZhi;
    bool m_painted = false;
    QPointer<frmFind> m_frmFind;
    QPointer<frmPresent> m_frmPresent;
    QPointer<frmFormulaMass> m_frmFormulaMass;
    QPointer<frmBalance> m_frmBalance;
    QPointer<frmAmount> m_frmAmount;
    QPointer<frmPeriodicLaw> m_frmPeriodicLaw;
    QPointer<frmSolubility> m_frmSolubility;
    // The background of the full-screen table, drawn ahead on a thread of its own.
    Artwork::Drawing m_presentBackground{"background", {}};
};
