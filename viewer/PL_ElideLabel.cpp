/*
 * Paints the label's text itself, cut to the present width, in place of QLabel's own text drawing.
 * Painting and tooltip both go through shownText(), and each resize decides the tooltip anew.
 */
#include "PL_ElideLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace zq {

PL_ElideLabel::PL_ElideLabel(const QString& text, int widest, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(text, parent), widest_(widest), mode_(mode)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without this QLabel could measure a text with tags as rich text, while the painting here
    // draws it as it stands.
    setTextFormat(Qt::PlainText);
    updateToolTip();
}

QRect PL_ElideLabel::textRect() const
{
    const int m = margin();
    return contentsRect().adjusted(m + 2, m, -m - 2, -m);
}

QString PL_ElideLabel::shownText() const
{
    return fontMetrics().elidedText(text(), mode_, textRect().width());
}

QSize PL_ElideLabel::sizeHint() const
{
    const QSize full = QLabel::sizeHint();
    // The 4 pixels make up for the 2 that textRect() takes off at each side; without them a text
    // given its full hint would be cut.
    return QSize(std::min(full.width() + 4, widest_), full.height());
}

QSize PL_ElideLabel::minimumSizeHint() const
{
    const QSize full = QLabel::minimumSizeHint();
    return QSize(std::min(full.width() + 4, 8 * fontMetrics().horizontalAdvance(QLatin1Char('0'))), full.height());
}

void PL_ElideLabel::paintEvent(QPaintEvent* event)
{
    // QFrame's painting, not QLabel's, which would draw the uncut text underneath.
    QFrame::paintEvent(event);
    QPainter p(this);
    style()->drawItemText(&p, textRect(), static_cast<int>(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

void PL_ElideLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void PL_ElideLabel::updateToolTip()
{
    setToolTip(shownText() == text() ? QString() : text());
}

}  // namespace zq
