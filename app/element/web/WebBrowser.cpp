#include "WebBrowser.h"

#include <QFileInfo>
#include <QUrl>

#include "element/web/LocalWebPage.h"

WebBrowser::WebBrowser(const QString &folder, QWidget *parent)
    : QWebEngineView(parent)
{
    setPage(new LocalWebPage(folder, this));
    setContextMenuPolicy(Qt::NoContextMenu);
}

void WebBrowser::Navigate(const QString &path)
{
    if (QFileInfo(path).isFile()) {
        load(QUrl::fromLocalFile(path));
        return;
    }
    setHtml(QString("<html><body style=\"font:16px sans-serif;color:#a00000;"
                    "text-align:center;padding-top:3em\">找不到实验文件：%1</body></html>")
                .arg(QFileInfo(path).fileName().toHtmlEscaped()));
}
