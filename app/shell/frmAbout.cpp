#include "frmAbout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "common/application.h"
#include "common/artwork.h"
#include "common/texts.h"
#include "common/twips.h"

namespace {

// A label's text is either written here or read from the shipped text `file`.
struct LabelDef
{
    const char *name;
    const char *text;
    const char *file;
    QRect place; // an empty size: the label takes the size of its text
    qreal points;
    QColor colour;    // invalid: the window-text colour
    bool transparent; // else the window's own colour behind the text
};

const LabelDef labels[] = {
    {"lblTitle", "Kelvora v" KELVORA_VERSION " 正式版", nullptr, twRect(480, 120, 0, 0), 36,
     QColor(255, 0, 0), true},
    {"Label2", nullptr, "about_credit", twRect(480, 960, 7575, 495), 18, QColor(192, 64, 0), false},
    {"Label3", nullptr, "about_rights", twRect(720, 1680, 3975, 375), 14.25, QColor(), false},
    {"Label1", nullptr, "about_thanks", twRect(240, 6120, 9375, 495), 10.5, QColor(), false},
};
}

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_background("about-background", QSize(tw(10260), tw(6615)))
{
    setObjectName("frmAbout");
    setWindowTitle("Kelvora v" KELVORA_VERSION " 正式版");
    setFixedSize(m_background.size());

    for (const LabelDef &def : labels) {
        auto *label = new QLabel(def.file ? Texts::read(def.file) : QString::fromUtf8(def.text), this);
        label->setObjectName(def.name);
        label->setFont(songti(def.points));
        QPalette pal = label->palette();
        if (def.colour.isValid())
            pal.setColor(QPalette::WindowText, def.colour);
        label->setPalette(pal);
        label->setAutoFillBackground(!def.transparent);
        if (def.place.isEmpty()) {
            label->move(def.place.topLeft());
            label->adjustSize();
        } else {
            label->setGeometry(def.place);
        }
    }

    auto *contact = new QPlainTextEdit(Texts::read("about_contact"), this);
    contact->setObjectName("Text2");
    contact->setGeometry(twRect(240, 2280, 6015, 3015));
    contact->setFont(songti(15));
    contact->setReadOnly(true);
    contact->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *image = new QLabel(this);
    image->setObjectName("Image1");
    image->setGeometry(twRect(6360, 1440, 3495, 4455));
    image->setPixmap(Artwork::picture("about", image->size(), image));

    auto *ok = new QPushButton("确定", this);
    ok->setObjectName("cmdOK");
    ok->setGeometry(twRect(2400, 5520, 1500, 465));
    ok->setDefault(true); // Enter presses it; Esc closes the box the same way
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmAbout::paintEvent(QPaintEvent *)
{
    QPainter(this).drawPixmap(0, 0, m_background.on(this));
}
