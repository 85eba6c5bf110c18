#pragma once

class QLineEdit;

// A read-only box too narrow for its text shows the text whole as its tooltip, as it
// stands at the moment the tooltip is asked for (the text and the box's width change).
void tipWhenCut(QLineEdit *box);
