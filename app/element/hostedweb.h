#pragma once

#include <QString>

#include "element/webcontrols.h"

class QWidget;

// The web controls run in a host program of their own beside the program (kelvora-web):
// here each control is a placeholder window, and the host puts its web view inside it. The
// web engine and its helper processes live with the host, which ends when no control is
// open and none is kept ready: the program itself never loads the engine. A host whose
// engine has had nothing open for a few seconds makes way for a fresh one without it; a
// host that ends unexpectedly or stops answering leaves "网页组件意外结束" in its controls'
// places, and the next control starts another.
namespace HostedWeb {
// Whether the windowing system lets another program's window be put inside ours.
bool embeds();

FlashControl *createFlashPlayer(QWidget *parent, const QString &folder);
BrowserControl *createWebBrowser(QWidget *parent, const QString &folder);

// The host is started now (without the engine) and kept until as many releases as calls.
void keepReady();
void release();

// While the host runs, it keeps a player page ready (loaded, its Flash runtime compiled)
// for the next player and each one after, until dropped.
void prepareFlashPlayer(const QString &folder);
void dropPreparedFlashPlayer();
} // namespace HostedWeb
