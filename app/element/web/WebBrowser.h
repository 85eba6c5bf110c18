#pragma once

#include <QWebEngineView>

#include "element/webcontrols.h"

class LocalWebPage;

// Shows lab pages: a web view whose page stays in the folder it was made for.
class WebBrowser final : public QWebEngineView, public BrowserControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebBrowser)
public:
    // `folder` (ending in a separator) is where pages may navigate.
    WebBrowser(const QString &folder, QWidget *parent);

    QWidget *widget() override { return this; }
    void Navigate(const QString &path) override;

private:
    LocalWebPage *m_page;
};
