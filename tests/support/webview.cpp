#include "webview.h"

#include <memory>
#include <optional>

#include <QJsonDocument>
#include <QTest>
#include <QWebEngineView>

namespace WebView {

QVariant evaluate(QWebEngineView *view, const QString &script)
{
    // The answer may come after the wait gave up: it then lands in memory that is still there.
    const auto answer = std::make_shared<std::optional<QVariant>>();
    view->page()->runJavaScript(script, [answer](const QVariant &v) { *answer = v; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 10000))
        qWarning("script did not answer: %s", qPrintable(script));
    return answer->value_or(QVariant());
}

QJsonObject playerState(QWebEngineView *view)
{
    return QJsonDocument::fromJson(evaluate(view, "playerState()").toString().toUtf8()).object();
}

}
