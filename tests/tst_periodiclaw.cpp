#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScatterSeries>
#include <QSettings>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "common/Module1.h"
#include "common/application.h"
#include "common/colourscale.h"
#include "element/formelement.h"
#include "periodic/ElementTile.h"
#include "periodic/LegendBar.h"
#include "periodic/frmPeriodicLaw.h"
#include "shell/mainform.h"
#include "solubility/frmSolubility.h"
#include "support/fixture.h"
#include "support/mouse.h"

// The windows 周期律 and 溶解度 over the shipped database, opened from the menu 查看 and
// driven as a user does: clicks on what the window shows, typed values.
class tst_periodiclaw : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyColouringRecoloursCellsAndLegend_data();
    void everyColouringRecoloursCellsAndLegend();
    void cellWithoutDataIsGreyWithADash();
    void clickOpensTheElementsWindows();
    void sliderAndTypedTemperatureAgree();
    void stateAtATemperature_data();
    void stateAtATemperature();
    void yearSliderAgreesWithTheElementWindow();
    void todayTableShowsEveryElement();
    void gridFillsTheWindowAtAnySize();

    void pickedCurvesCrossAndReadAtATemperature();
    void smallCurveGetsAnAxisOfItsOwn();
    void solubilityTableIsTheTextbooks();

  private:
    frmPeriodicLaw *openPeriodicLaw();
    frmSolubility *openSolubility();
    void choose(QComboBox *box, const QString &text);
    ElementTile *tile(int atomicNumber) const;

    std::unique_ptr<mainform> m_main;
    frmPeriodicLaw *m_window = nullptr;
};

namespace {

formelement *elementWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *element = qobject_cast<formelement *>(w); element && element->isVisible())
            return element;
    }
    return nullptr;
}

} // namespace

void tst_periodiclaw::initTestCase()
{
    configureApplication(*qApp);
    QFile::remove(Module1::program_folder() + "element.mdb");
    QVERIFY(QFile::copy(KELVORA_PROGRAM_DIR "/element.mdb", Module1::program_folder() + "element.mdb"));
}

void tst_periodiclaw::init()
{
    QSettings("Kelvora", "Kelvora").clear();
    QVERIFY((m_main = Fixture::showMainWindow()));
}

void tst_periodiclaw::cleanup()
{
    Fixture::closeMainWindow(m_main);
    m_window = nullptr;
}

frmPeriodicLaw *tst_periodiclaw::openPeriodicLaw()
{
    m_main->findChild<QAction *>("ME_PERIODIC_LAW")->trigger();
    m_window = m_main->findChild<frmPeriodicLaw *>();
    if (m_window && QTest::qWaitForWindowExposed(m_window))
        return m_window;
    return nullptr;
}

frmSolubility *tst_periodiclaw::openSolubility()
{
    m_main->findChild<QAction *>("ME_SOLUBILITY")->trigger();
    auto *window = m_main->findChild<frmSolubility *>();
    return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

// Opens the list with a click and takes the entry with the keyboard.
void tst_periodiclaw::choose(QComboBox *box, const QString &text)
{
    Mouse::click(box);
    QAbstractItemView *view = box->view();
    QTRY_VERIFY(view->isVisible());
    const int row = box->findText(text);
    QVERIFY2(row >= 0, qPrintable(text));
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_COMPARE(box->currentText(), text);
}

ElementTile *tst_periodiclaw::tile(int atomicNumber) const
{
    return m_window->findChild<ElementTile *>(QString("tile_%1").arg(atomicNumber));
}

void tst_periodiclaw::everyColouringRecoloursCellsAndLegend_data()
{
    QTest::addColumn<QString>("colouring");
    for (const QString &name : frmPeriodicLaw::colouringNames())
        QTest::newRow(qPrintable(name)) << name;
}

void tst_periodiclaw::everyColouringRecoloursCellsAndLegend()
{
    QFETCH(QString, colouring);
    QVERIFY(openPeriodicLaw());
    auto *box = m_window->findChild<QComboBox *>("cboProperty");
    // From another colouring, so that every cell has to change.
    choose(box, colouring == "元素类别" ? "分区（s、p、d、ds、f）" : "元素类别");
    QHash<int, QColor> before;
    for (int n = 1; n <= 112; ++n)
        before.insert(n, tile(n)->background());
    const QString legendBefore = m_window->findChild<LegendBar *>()->text();

    choose(box, colouring);
    QVERIFY(m_window->findChild<LegendBar *>()->text().contains(colouring.left(2)));
    QVERIFY(m_window->findChild<LegendBar *>()->text() != legendBefore);
    QSet<QRgb> colours;
    int changed = 0;
    for (int n = 1; n <= 112; ++n) {
        ElementTile *t = tile(n);
        QVERIFY(!t->value().isEmpty());
        QVERIFY2(t->accessibleName().contains(t->value()), qPrintable(t->accessibleName()));
        // A value is never a zero standing in for no data.
        if (t->value() == "—")
            QCOMPARE(t->background(), ColourScale::noData);
        colours.insert(t->background().rgb());
        changed += t->background() != before[n];
    }
    QVERIFY2(colours.size() >= 4, qPrintable(QString::number(colours.size())));
    QVERIFY2(changed > 56, qPrintable(QString::number(changed)));
}

void tst_periodiclaw::cellWithoutDataIsGreyWithADash()
{
    QVERIFY(openPeriodicLaw());
    choose(m_window->findChild<QComboBox *>("cboProperty"), "电负性（鲍林）");
    // Helium has no Pauling electronegativity; fluorine has the highest, 3.98.
    QCOMPARE(tile(2)->value(), QString("—"));
    QCOMPARE(tile(2)->background(), ColourScale::noData);
    QVERIFY(tile(2)->toolTip().contains("—"));
    QCOMPARE(tile(9)->value(), QString("3.98"));
    QCOMPARE(tile(9)->background(), ColourScale::sequential(1));
    QVERIFY(tile(9)->toolTip().contains("来源"));
    QVERIFY(m_window->findChild<LegendBar *>()->text().contains("3.98"));
    // The trend chart has points for the known values only.
    QScatterSeries *scatter = nullptr;
    for (QAbstractSeries *s : m_window->findChild<QChartView *>("chtTrend")->chart()->series()) {
        if (!scatter)
            scatter = qobject_cast<QScatterSeries *>(s);
    }
    QVERIFY(scatter);
    QVERIFY(scatter->count() > 80);
    for (const QPointF &p : scatter->points())
        QVERIFY(p.x() != 2 && p.y() > 0);
}

void tst_periodiclaw::clickOpensTheElementsWindows()
{
    QVERIFY(openPeriodicLaw());
    Mouse::click(tile(26));
    formelement *element = nullptr;
    QTRY_VERIFY((element = elementWindow()));
    QCOMPARE(Module1::current_atomic_number, 26);
    QCOMPARE(element->findChild<QLineEdit *>("Text2_2")->text(), QString("铁"));
}

void tst_periodiclaw::sliderAndTypedTemperatureAgree()
{
    QVERIFY(openPeriodicLaw());
    choose(m_window->findChild<QComboBox *>("cboProperty"), "状态（指定温度）");
    auto *slider = m_window->findChild<QSlider *>("sldTemperature");
    auto *typed = m_window->findChild<QDoubleSpinBox *>("txtTemperature");
    QVERIFY(slider->isVisible() && typed->isVisible());
    // A click on the groove moves the slider a page; the typed value follows it.
    const int start = slider->value();
    Mouse::click(slider, QPoint(slider->width() - 4, slider->height() / 2));
    QTRY_VERIFY(slider->value() > start);
    QCOMPARE(typed->value(), double(slider->value()));
    // A typed value wins, to the tenth of a degree the slider cannot hit.
    typed->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(typed->findChild<QLineEdit *>(), "29.8");
    QTest::keyClick(typed->findChild<QLineEdit *>(), Qt::Key_Return);
    QCOMPARE(typed->value(), 29.8);
    QCOMPARE(slider->value(), 30);
    QCOMPARE(tile(31)->value(), QString("液态")); // gallium melts at 29.76 ℃
    QCOMPARE(tile(55)->value(), QString("液态")); // caesium at 28.5 ℃
}

void tst_periodiclaw::stateAtATemperature_data()
{
    QTest::addColumn<double>("celsius");
    QTest::addColumn<QList<int>>("liquids");
    QTest::newRow("25 ℃") << 25.0 << QList<int>{35, 80};
    QTest::newRow("30 ℃") << 30.0 << QList<int>{31, 35, 55, 80};
    QTest::newRow("-273 ℃") << -273.0 << QList<int>{};
}

void tst_periodiclaw::stateAtATemperature()
{
    QFETCH(double, celsius);
    QFETCH(QList<int>, liquids);
    QVERIFY(openPeriodicLaw());
    choose(m_window->findChild<QComboBox *>("cboProperty"), "状态（指定温度）");
    m_window->findChild<QDoubleSpinBox *>("txtTemperature")->setValue(celsius);
    QList<int> found;
    for (int n = 1; n <= 112; ++n) {
        if (tile(n)->value() == "液态")
            found << n;
    }
    QCOMPARE(found, liquids);
    QVERIFY(m_window->findChild<LegendBar *>()->text().contains(QString::number(celsius)));
    // Arsenic sublimes at normal pressure, and says so.
    QVERIFY(tile(33)->value().contains("升华"));
}

void tst_periodiclaw::yearSliderAgreesWithTheElementWindow()
{
    QVERIFY(openPeriodicLaw());
    choose(m_window->findChild<QComboBox *>("cboProperty"), "发现年代");
    auto *slider = m_window->findChild<QSlider *>("sldYear");
    QVERIFY(slider->isVisible());
    // At the slider's start only the elements known since antiquity stand.
    slider->setValue(slider->minimum());
    QVERIFY(m_window->findChild<QLabel *>("lblYear")->text().contains("已知 10 种"));
    slider->setValue(1800);
    QVERIFY(m_window->findChild<QLabel *>("lblYear")->text().contains("1800 年"));
    for (int n : {1, 2, 26, 92}) {
        ElementTile *t = tile(n);
        Mouse::click(t);
        formelement *element = nullptr;
        QTRY_VERIFY((element = elementWindow()) &&
                    element->findChild<QLineEdit *>("Text2_0")->text().trimmed() == QString::number(n));
        const QString shown = element->findChild<QLineEdit *>("Text2_12")->text();
        const QString year = t->value() == "古代" ? "古代" : t->value() + "年";
        QVERIFY2(shown.startsWith(year) || shown.contains(t->value() + "年"),
                 qPrintable(shown + " / " + t->value()));
        // An open element window keeps its element, as after a click in the main table.
        element->close();
        delete element;
        QVERIFY(t->toolTip().contains("发现者"));
    }
}

void tst_periodiclaw::todayTableShowsEveryElement()
{
    QVERIFY(openPeriodicLaw());
    QCOMPARE(m_window->findChildren<ElementTile *>().size(), 112);
    m_main->findChild<QAction *>("ME_TODAY")->trigger();
    QCOMPARE(m_window->findChildren<ElementTile *>().size(), 118);
    QVERIFY(tile(118)->isVisible());
    QVERIFY(tile(118)->accessibleName().contains("Og"));
}

void tst_periodiclaw::gridFillsTheWindowAtAnySize()
{
    QVERIFY(openPeriodicLaw());
    for (const QSize &size : {QSize(900, 600), QSize(1900, 1040)}) {
        m_window->resize(size);
        QTRY_COMPARE(m_window->size(), size);
        QWidget *grid = m_window->findChild<QWidget *>("grid");
        QApplication::processEvents();
        // The widest row, 18 cells from H to He, spans the grid's width or height.
        const QRect row = tile(1)->geometry().united(tile(2)->geometry());
        const QRect rows = tile(1)->geometry().united(tile(103)->geometry());
        QVERIFY2(row.width() >= grid->width() - 18 || rows.height() >= grid->height() - 18,
                 qPrintable(QString("%1x%2 in %3x%4")
                                .arg(row.width())
                                .arg(rows.height())
                                .arg(grid->width())
                                .arg(grid->height())));
        QVERIFY(grid->rect().contains(row) && grid->rect().contains(rows));
    }
    QTest::qWait(100); // the charts lay out on the next turn of the event loop
    Fixture::snap(m_window, "periodiclaw");
}

void tst_periodiclaw::pickedCurvesCrossAndReadAtATemperature()
{
    frmSolubility *window = openSolubility();
    QVERIFY(window);
    auto *list = window->findChild<QListWidget *>("lstSubstances");
    for (const QString formula : {"KNO₃", "NaCl"}) {
        const QList<QListWidgetItem *> items = list->findItems(formula + " ", Qt::MatchStartsWith);
        QCOMPARE(items.size(), 1);
        // The check box at the item's left end.
        const QRect place = list->visualItemRect(items[0]);
        Mouse::click(list->viewport(), QPoint(place.left() + place.height() / 2 + 2, place.center().y()));
        QTRY_COMPARE(items[0]->checkState(), Qt::Checked);
    }
    auto *chart = window->findChild<QChartView *>("chtCurves")->chart();
    QScatterSeries *crossings = nullptr;
    for (QAbstractSeries *s : chart->series()) {
        if (s->name() == "交点")
            crossings = qobject_cast<QScatterSeries *>(s);
    }
    QVERIFY(crossings);
    QCOMPARE(crossings->count(), 1);
    QVERIFY(crossings->at(0).x() > 20 && crossings->at(0).x() < 30);

    auto *typed = window->findChild<QDoubleSpinBox *>("txtTemperature");
    typed->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(typed->findChild<QLineEdit *>(), "60");
    QTest::keyClick(typed->findChild<QLineEdit *>(), Qt::Key_Return);
    QCOMPARE(window->findChild<QSlider *>("sldTemperature")->value(), 60);
    const QString values = window->findChild<QLabel *>("lblValues")->text();
    QVERIFY2(values.contains("KNO₃：110.0 g") && values.contains("NaCl：37.3 g"), qPrintable(values));
    QVERIFY2(values.contains("KNO₃ 与 NaCl 相交"), qPrintable(values));
    QTest::qWait(100); // the charts lay out on the next turn of the event loop
    Fixture::snap(window, "solubility");
}

void tst_periodiclaw::smallCurveGetsAnAxisOfItsOwn()
{
    frmSolubility *window = openSolubility();
    QVERIFY(window);
    auto *list = window->findChild<QListWidget *>("lstSubstances");
    QListWidgetItem *lime = list->findItems("Ca(OH)₂ ", Qt::MatchStartsWith).value(0);
    QVERIFY(lime);
    const QRect place = list->visualItemRect(lime);
    Mouse::click(list->viewport(), QPoint(place.left() + place.height() / 2 + 2, place.center().y()));
    QTRY_COMPARE(lime->checkState(), Qt::Checked);
    auto *chart = window->findChild<QChartView *>("chtCurves")->chart();
    const QList<QAbstractAxis *> right = chart->axes(Qt::Vertical);
    bool ownAxis = false;
    for (QAbstractSeries *s : chart->series()) {
        if (s->name().startsWith("Ca(OH)₂") && s->isVisible())
            ownAxis = s->attachedAxes().size() == 2 && s->attachedAxes()[1]->alignment() == Qt::AlignRight &&
                      s->attachedAxes()[1]->isVisible();
    }
    QVERIFY(ownAxis);
}

void tst_periodiclaw::solubilityTableIsTheTextbooks()
{
    frmSolubility *window = openSolubility();
    QVERIFY(window);
    auto *tabs = window->findChild<QTabWidget *>("tabs");
    Mouse::click(tabs->tabBar(), tabs->tabBar()->tabRect(1).center());
    QTRY_COMPARE(tabs->currentIndex(), 1);
    auto *table = window->findChild<QTableWidget *>("tblSolubility");
    QCOMPARE(table->rowCount(), 14);
    QCOMPARE(table->columnCount(), 5);
    const auto cell = [&](const QString &cation, const QString &anion) {
        for (int r = 0; r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c) {
                if (table->verticalHeaderItem(r)->text() == cation &&
                    table->horizontalHeaderItem(c)->text() == anion)
                    return table->item(r, c)->text();
            }
        }
        return QString("?");
    };
    QCOMPARE(cell("Ba²⁺", "SO₄²⁻"), QString("不"));
    QCOMPARE(cell("Ca²⁺", "OH⁻"), QString("微"));
    QCOMPARE(cell("H⁺", "Cl⁻"), QString("溶、挥"));
    QCOMPARE(cell("Ag⁺", "Cl⁻"), QString("不"));
    QCOMPARE(cell("Cu²⁺", "CO₃²⁻"), QString("—"));
    QTest::qWait(100); // the charts lay out on the next turn of the event loop
    Fixture::snap(window, "solubilitytable");
}

QTEST_MAIN(tst_periodiclaw)
#include "tst_periodiclaw.moc"
