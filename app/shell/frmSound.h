#pragma once

#include <QDialog>

// The statement window: an introduction and an essay in two read-only boxes. It has no
// handlers of its own and is closed with its close box.
class frmSound final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmSound)
public:
    explicit frmSound(QWidget *parent = nullptr);
};
