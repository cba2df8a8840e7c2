// A one-line label that keeps a sensible width: it asks for no more than a
// given width, draws a text wider than itself cut with "…", and then shows
// the whole text as its tooltip. text() is always the whole text.
#pragma once

#include <QLabel>

namespace zq {

class PL_ElideLabel : public QLabel {
    Q_OBJECT
public:
    // `widest`: the most width the label asks for, in pixels.
    PL_ElideLabel(const QString& text, int widest, Qt::TextElideMode mode, QWidget* parent = nullptr);

    // The text as drawn at the label's present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect textRect() const;
    void updateToolTip();

    int widest_;
    Qt::TextElideMode mode_;
};

}  // namespace zq
