// kelvora-web: the host of the experiment windows' web controls, started and told what to
// do by the program (element/hostedweb.h). The web engine lives and ends with
// this process, its helper processes with it.
#include <QApplication>

#include "element/web/host/WebHost.h"

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the engine's views share one
    QApplication app(argc, argv);
    WebHost host;
    return app.exec();
}
