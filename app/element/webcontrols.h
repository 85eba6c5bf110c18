#pragma once

#include <QString>

class QWidget;

// The two outside controls of the experiment windows, as the windows see them. They are
// made in the web module (webmodule.h), which the program loads only when the first
// experiment window opens.

// Plays a Flash movie: setMovie loads a file, stopped; Play starts it; setPlaying(false)
// stops it.
class FlashControl
{
public:
    virtual QWidget *widget() = 0;
    virtual void setMovie(const QString &path) = 0;
    virtual void Play() = 0;
    virtual void setPlaying(bool playing) = 0;

protected:
    ~FlashControl() = default;
};

// Shows a local page; a file that is not there shows a message instead.
class BrowserControl
{
public:
    virtual QWidget *widget() = 0;
    virtual void Navigate(const QString &path) = 0;

protected:
    ~BrowserControl() = default;
};
