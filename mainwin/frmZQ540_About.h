// "About": the program's name and version with a picture, and the maker's web
// address as a link label that opens it with the desktop's handler (the
// outcome is ignored). Usable while the access lock is on.
#pragma once

#include <QDialog>
#include <QLabel>

#include "AppSettings.h"

class QPushButton;

namespace zq {

// A label that reports a click of the left mouse button.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class frmZQ540_About : public QDialog {
    Q_OBJECT
public:
    // The link label's caption is settings.homePage.
    explicit frmZQ540_About(const AppSettings& settings, QWidget* parent = nullptr);

    // Opens the link label's caption as a web address.
    void lblHomePage_Click();
    void btnClose_Click();

    QLabel* Label1;
    QLabel* Image1;
    LinkLabel* lblHomePage;
    QPushButton* btnClose;
};

}  // namespace zq
