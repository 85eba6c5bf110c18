#include "application.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

#include "data/engine.h"
#include "shell/artwork.h"

namespace {

// A click or save waiting for a database that another program holds shows the busy
// pointer until its handler returns to the event loop.
void showWaiting()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTimer::singleShot(0, [] { QApplication::restoreOverrideCursor(); });
}

}

void configureApplication(QApplication &app)
{
    // Windows designed with 宋体 get the CJK serif face on systems that lack it; the
    // sans face also carries the names of elements 104-112 outside GB2312.
    QFont::insertSubstitutions("宋体", {"Noto Serif CJK SC", "Noto Sans CJK SC"});
    QFont::insertSubstitution("Noto Serif CJK SC", "Noto Sans CJK SC");
    app.setFont(QFont("Noto Sans CJK SC", 9));
    app.setApplicationName("Kelvora");
    app.setApplicationVersion("2.01");
    app.setWindowIcon(Artwork::windowIcon());
    Engine::setWaitingNotice(showWaiting);
}

QFont songti(qreal points)
{
    QFont font("宋体");
    font.setPointSizeF(points);
    return font;
}
