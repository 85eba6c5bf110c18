#include "FrmBook.h"

#include <utility>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "common/application.h"
#include "common/artwork.h"
#include "common/twips.h"
#include "shell/mainform.h"

namespace {

struct LabelDef
{
    const char *name;
    const char *text;
    QRect place;
    qreal points;
    QColor colour; // invalid: the window-text colour
};

const LabelDef labels[] = {
    {"Label1", "Kelvora v" KELVORA_VERSION " 正式版", twRect(720, 6600, 7815, 495), 26.25, QColor(0, 0, 255)},
    {"Label3", "Kelvora Version " KELVORA_VERSION " ", twRect(480, 7200, 6855, 375), 15, QColor()},
    {"Label2", "化学教学软件 · Kelvora 开发组 编制", twRect(480, 7680, 7575, 495), 18, QColor(192, 64, 0)},
};
}

// A frameless tool window rather than a splash screen: window managers give no focus
// to a splash screen, so Alt+F4 would never reach it. Taskbars leave tool windows out.
FrmBook::FrmBook(mainform &main, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_main(main)
    , m_timer(new QTimer(this))
{
    setObjectName("FrmBook");
    setFixedSize(tw(8235), tw(8205));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 255));
    setPalette(pal);

    auto *image = new QLabel(this);
    image->setObjectName("Image1");
    image->setGeometry(twRect(0, 0, 8295, 6495));
    image->setPixmap(Artwork::picture("splash", image->size(), image));

    for (const LabelDef &def : labels) {
        auto *label = new QLabel(QString::fromUtf8(def.text), this);
        label->setObjectName(def.name);
        label->setGeometry(def.place);
        label->setFont(songti(def.points));
        if (def.colour.isValid())
            label->setStyleSheet(QString("color: %1; background: transparent;").arg(def.colour.name()));
    }

    m_timer->setObjectName("Timer1");
    m_timer->setInterval(5000);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::close);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool FrmBook::load()
{
    m_timer->start();
    QCoreApplication::processEvents();
    const QString error = m_main.openDatabase();
    if (!error.isEmpty()) {
        m_timer->stop();
        QMessageBox::critical(nullptr, "Kelvora", error);
        return false;
    }
    return true;
}

// The main window is built once this window is on the screen: it shows first.
void FrmBook::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!std::exchange(m_painted, true))
        QTimer::singleShot(0, &m_main, &mainform::build);
}

// Alt+F4 closes the window also where it reaches the window rather than the window
// manager (as in the moment a window manager gives a new window the focus).
void FrmBook::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier)
        close();
    else
        QWidget::keyPressEvent(event);
}

void FrmBook::closeEvent(QCloseEvent *event)
{
    m_timer->stop();
    m_main.show();
    event->accept();
}
