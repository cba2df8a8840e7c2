// A label that reports a click of the left mouse button (the date labels of
// the range dialog, the About box's web address).
#pragma once

#include <QLabel>

namespace zq {

class PL_ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace zq
