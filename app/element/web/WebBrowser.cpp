#include "WebBrowser.h"

#include <QFileInfo>
#include <QUrl>

#include "element/web/LocalWebPage.h"

WebBrowser::WebBrowser(const QString &folder, QWidget *parent)
    : QWebEngineView(parent)
    , m_page(new LocalWebPage(folder, this))
{
    setPage(m_page);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void WebBrowser::Navigate(const QString &path)
{
    if (QFileInfo(path).isFile()) {
        load(QUrl::fromLocalFile(path));
        return;
    }
    m_page->showMessage("找不到实验文件：" + QFileInfo(path).fileName());
}
