#include "FrmPlayer.h"

#include <QLabel>
#include <QPushButton>

#include "common/Module1.h"
#include "common/mediapath.h"
#include "common/twips.h"
#include "element/webmodule.h"

namespace {

struct ButtonDef
{
    const char *name;
    const char *caption;
    QRect place;
    bool enabled;
};

const ButtonDef buttons[] = {
    {"Command1", "开始实验", twRect(120, 6240, 975, 375), true},
    {"Command2", "停止实验", twRect(1200, 6240, 975, 375), false},
    {"Command3", "退出", twRect(2280, 6240, 975, 375), true},
};

}

FrmPlayer::FrmPlayer(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
    , m_Sf1(WebModule::createFlashPlayer(this))
{
    setObjectName("FrmPlayer");
    setFixedSize(tw(7980), tw(6720));
    m_Sf1->widget()->setObjectName("Sf1");
    m_Sf1->widget()->setGeometry(twRect(120, 120, 7695, 5895));

    QList<QPushButton *> created;
    for (const ButtonDef &def : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(def.caption), this);
        button->setObjectName(def.name);
        button->setGeometry(def.place);
        button->setEnabled(def.enabled);
        button->setAutoDefault(false);
        created << button;
    }
    m_Command1 = created[0];
    m_Command2 = created[1];
    // The keyboard starts on 开始实验, not in the movie, and follows the button that can act.
    m_Command1->setFocus();
    connect(m_Command1, &QPushButton::clicked, this, &FrmPlayer::Command1_Click);
    connect(m_Command2, &QPushButton::clicked, this, &FrmPlayer::Command2_Click);
    connect(created[2], &QPushButton::clicked, this, &QDialog::reject);

    m_Label2 = new QLabel("请点击“开始实验”按钮进行演示", this);
    m_Label2->setObjectName("Label2");
    m_Label2->setGeometry(twRect(3480, 6240, 3255, 255));

    // Load: the caption, and the movie's full path from the name the element window chose.
    // The stage shows the movie's first frame, stopped, until "开始实验".
    setWindowTitle("化学实验(FLASH演示)    " + Module1::experiment_title);
    Module1::experiment_path = mediaFile(Module1::flash_folder, Module1::experiment_path);
    m_Sf1->setMovie(Module1::experiment_path);
}

// The hint has been followed: it goes for the rest of the window's life.
void FrmPlayer::Command1_Click()
{
    m_Sf1->setMovie(Module1::experiment_path); // every start loads the movie afresh
    m_Sf1->Play();
    m_Label2->hide();
    m_Command2->setEnabled(true);
    m_Command2->setFocus();
    m_Command1->setEnabled(false);
}

void FrmPlayer::Command2_Click()
{
    m_Sf1->setPlaying(false);
    m_Command1->setEnabled(true);
    m_Command1->setFocus();
    m_Command2->setEnabled(false);
}
