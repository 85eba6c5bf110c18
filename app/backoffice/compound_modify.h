#pragma once

#include "backoffice/RecordEditor.h"

// The compound editor: adds rows to compound and changes them.
class compound_modify final : public RecordEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(compound_modify)
public:
    explicit compound_modify(QWidget *parent = nullptr);
};
