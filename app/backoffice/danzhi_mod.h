#pragma once

#include "backoffice/RecordEditor.h"

// The elemental-substance editor: adds rows to danzhi and changes them.
class danzhi_mod final : public RecordEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(danzhi_mod)
public:
    explicit danzhi_mod(QWidget *parent = nullptr);
};
