#include "frmBrowser.h"

#include <QFileInfo>
#include <QUrl>
#include <QWebEngineView>

#include "element/LocalWebPage.h"
#include "shell/Module1.h"
#include "shell/mediapath.h"
#include "shell/twips.h"

frmBrowser::frmBrowser(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_picAddress(new QWidget(this))
    , m_brwWebBrowser(new QWebEngineView(this))
{
    setObjectName("frmBrowser");
    resize(tw(8520), tw(8595));
    setWindowState(Qt::WindowMaximized);
    m_picAddress->setObjectName("picAddress");
    m_picAddress->setGeometry(0, 0, width(), tw(675));
    m_brwWebBrowser->setObjectName("brwWebBrowser");
    m_brwWebBrowser->setPage(new LocalWebPage(Module1::labs_folder, m_brwWebBrowser));
    m_brwWebBrowser->setContextMenuPolicy(Qt::NoContextMenu);

    // Load: a page that cannot be shown still leaves the caption set.
    Module1::experiment_path = mediaFile(Module1::labs_folder, Module1::experiment_path);
    if (QFileInfo(Module1::experiment_path).isFile()) {
        m_brwWebBrowser->load(QUrl::fromLocalFile(Module1::experiment_path));
    } else {
        m_brwWebBrowser->setHtml(QString("<html><body style=\"font:16px sans-serif;color:#a00000;"
                                         "text-align:center;padding-top:3em\">找不到实验文件：%1"
                                         "</body></html>")
                                     .arg(QFileInfo(Module1::experiment_path).fileName().toHtmlEscaped()));
    }
    setWindowTitle("化学实验：   " + Module1::experiment_title);
}

void frmBrowser::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    m_picAddress->setGeometry(0, 0, width(), tw(675));
    const int below = m_picAddress->y() + m_picAddress->height();
    m_brwWebBrowser->setGeometry(0, 0, width() - tw(100), height() - below - tw(100));
}
