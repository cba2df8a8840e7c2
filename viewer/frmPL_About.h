// "About": the viewer's name and version with a picture, and the maker's web
// address as a link label that opens it with the desktop's handler (the
// outcome is ignored).
#pragma once

#include <string>

#include <QDialog>
#include <QLabel>

class QPushButton;

namespace zq {

// The maker's web address: the HomePage line ("HomePage<TAB>address") of
// CFG/AppSettings.CFG when there is one, else the built-in address.
std::string LoadViewerHomePage();
std::string ReadHomePage(const std::string& path, const std::string& fallback);
inline constexpr const char* kDefaultHomePage = "www.example.com";

// A label that reports a click of the left mouse button.
class PL_LinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class frmPL_About : public QDialog {
    Q_OBJECT
public:
    explicit frmPL_About(const std::string& homePage, QWidget* parent = nullptr);

    void lblHomePage_Click();
    void btnClose_Click();

    QLabel* Image1;
    QLabel* Label1;
    PL_LinkLabel* lblHomePage;
    QPushButton* btnClose;
};

}  // namespace zq
