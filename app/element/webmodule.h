#pragma once

#include "element/webcontrols.h"

// The web engine is heavy: merely loaded, it sets up a graphics context before the first
// window shows. The experiment windows' controls therefore run in a host program of their
// own where the windowing system allows (element/hostedweb.h), else in a module beside the
// program, loaded when the first of them is made.
namespace WebModule {
// A Flash player in `parent`, playing with the player page of the program folder.
FlashControl *createFlashPlayer(QWidget *parent);

// An element window that lists experiments opens, and closes. The host, which costs this
// thread nothing to start, starts with the window and runs until it closes; its web engine
// starts when the list is first used (a movie picked, 走进实验室).
void experimentsListed();
void experimentsClosed();

// A movie is likely to be opened soon: the module keeps a player page ready (loaded, its
// Flash runtime compiled) for the next player, and for each one after, until dropped.
void prepareFlashPlayer();
void dropPreparedFlashPlayer();

// A browser in `parent` that stays in `folder` (ending in a separator).
BrowserControl *createWebBrowser(QWidget *parent, const QString &folder);
}
