#pragma once

#include <QDialog>
#include "common/artwork.h"

// The about box: the product title, the credit, rights and contact texts over a
// background picture. Created for each showing; "确定", Enter and Esc close it.
class frmAbout final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmAbout)
public:
    explicit frmAbout(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Artwork::Drawing m_background;
};
