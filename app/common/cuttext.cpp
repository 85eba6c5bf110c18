#include "cuttext.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

namespace {

class CutTextTip final : public QObject
{
  public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto *box = static_cast<QLineEdit *>(watched);
        if (fits(box)) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // As rich text the tip wraps, also where the text has no blanks to wrap at.
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                               Qt::convertFromPlainText(box->text()), box);
        }
        return true;
    }

  private:
    static bool fits(const QLineEdit *box)
    {
        // The room the line edit leaves its text: inside its frame, its text margins and
        // the two pixels it keeps on either side.
        constexpr int sideMargin = 2;
        const int frame =
            box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) : 0;
        const QMargins margins = box->textMargins();
        const int room = box->width() - 2 * (frame + sideMargin) - margins.left() - margins.right();
        return box->fontMetrics().horizontalAdvance(box->text()) <= room;
    }
};

} // namespace

void tipWhenCut(QLineEdit *box)
{
    box->installEventFilter(new CutTextTip(box));
}
