#include "frmBrowser.h"

#include "common/Module1.h"
#include "common/mediapath.h"
#include "common/twips.h"
#include "element/webmodule.h"

frmBrowser::frmBrowser(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_picAddress(new QWidget(this))
    , m_brwWebBrowser(WebModule::createWebBrowser(this, Module1::labs_folder))
{
    setObjectName("frmBrowser");
    resize(tw(8520), tw(8595));
    m_picAddress->setObjectName("picAddress");
    m_picAddress->setGeometry(0, 0, width(), tw(675));
    m_brwWebBrowser->widget()->setObjectName("brwWebBrowser");

    // Load: a page that cannot be shown still leaves the caption set.
    Module1::experiment_path = mediaFile(Module1::labs_folder, Module1::experiment_path);
    m_brwWebBrowser->Navigate(Module1::experiment_path);
    setWindowTitle("化学实验：   " + Module1::experiment_title);
}

// Maximised as it shows: a state set before would be lost when the web view makes the
// window a new native one for its graphics.
void frmBrowser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void frmBrowser::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    m_picAddress->setGeometry(0, 0, width(), tw(675));
    const int below = m_picAddress->y() + m_picAddress->height();
    m_brwWebBrowser->widget()->setGeometry(0, 0, width() - tw(100), height() - below - tw(100));
}
