#include "webview.h"

#include <QJsonDocument>
#include <QTest>
#include <QWebEngineView>

namespace WebView {

QVariant evaluate(QWebEngineView *view, const QString &script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("script did not answer: %s", qPrintable(script));
    return result;
}

QJsonObject playerState(QWebEngineView *view)
{
    return QJsonDocument::fromJson(evaluate(view, "playerState()").toString().toUtf8()).object();
}

}
