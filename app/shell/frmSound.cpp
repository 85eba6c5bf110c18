#include "frmSound.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "common/texts.h"
#include "common/twips.h"

namespace {

struct TextBoxDef
{
    const char *name;
    const char *file;
    QRect place;
    QColor colour;
    int lineHeight; // pixels; 0: the font's own line spacing
};

// The introduction's four lines fit its box when set close.
const TextBoxDef boxes[] = {
    {"Text2", "sound_intro", twRect(120, 120, 5535, 855), QColor(255, 128, 0), 13},
    {"Text1", "sound_essay", twRect(120, 1080, 5535, 5415), QColor(255, 0, 0), 0},
};

}

frmSound::frmSound(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName("frmSound");
    setWindowTitle("特别声明-一位网友感人文章");
    setFixedSize(tw(5775), tw(6525));

    for (const TextBoxDef &def : boxes) {
        auto *box = new QTextEdit(this);
        box->setObjectName(def.name);
        box->setGeometry(def.place);
        box->setReadOnly(true);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Text, def.colour);
        box->setPalette(pal);
        box->setPlainText(Texts::read(def.file));
        if (def.lineHeight) {
            box->document()->setDocumentMargin(1);
            QTextCursor all(box->document());
            all.select(QTextCursor::Document);
            QTextBlockFormat close;
            close.setLineHeight(def.lineHeight, QTextBlockFormat::FixedHeight);
            all.mergeBlockFormat(close);
        }
    }

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
