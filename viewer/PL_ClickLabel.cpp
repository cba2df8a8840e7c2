/*
 * Turns a left-button release inside the label into clicked(), then hands the event to QLabel.
 */
#include "PL_ClickLabel.h"

#include <QMouseEvent>

namespace zq {

void PL_ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

}  // namespace zq
