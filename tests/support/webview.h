#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

class QWebEngineView;

namespace WebView {
// The value of `script` run in the view's page; an invalid value when it never answers.
QVariant evaluate(QWebEngineView *view, const QString &script);

// What the Flash player page reports: playing, metadata, message.
QJsonObject playerState(QWebEngineView *view);
}
