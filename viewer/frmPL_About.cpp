/*
 * Builds the About box and finds the web address it shows. LoadViewerHomePage reads the address
 * from the settings file, the dialog's constructor takes it as a parameter, and the link label
 * keeps it as its text. A click on the label reads that same text back and passes it to
 * openWebAddress, so the label is the one place where the dialog holds the address.
 */
#include "frmPL_About.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "ProgramFolder.h"
#include "ShellLauncher.h"
#include "TextFile.h"
#include "mdlZQ540_Plotta.h"

namespace zq {

// A line counts when the text before its first tab is exactly HomePage and something follows the
// tab: for HomePage, a tab and abc, the tab is at 8 and the address starts at 9. The loop does not
// stop at a match, so the last such line wins. An unreadable file or no match gives the fallback.
std::string ReadHomePage(const std::string& path, const std::string& fallback)
{
    const auto lines = readLines(path);
    if (!lines)
        return fallback;
    std::string found = fallback;
    for (const std::string& line : *lines) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos && line.compare(0, tab, "HomePage") == 0 && tab + 1 < line.size())
            found = line.substr(tab + 1);
    }
    return found;
}

std::string LoadViewerHomePage()
{
    return ReadHomePage(cfgPath("AppSettings.CFG"), kDefaultHomePage);
}

// The click is reported on release, and only while the pointer is still over the label, so
// pressing and then dragging away cancels it.
void PL_LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

namespace {

// A small chart as the box's picture.
QPixmap aboutPicture()
{
    QPixmap pm(64, 64);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(4, 4, 55, 55);
    p.setPen(QPen(QColor(255, 0, 0), 2));
    p.drawPolyline(QPolygon({QPoint(8, 50), QPoint(20, 30), QPoint(32, 36), QPoint(44, 16), QPoint(56, 20)}));
    p.setPen(QPen(QColor(0, 128, 0), 2));
    p.drawLine(8, 24, 56, 24);
    p.setPen(QPen(QColor(0, 0, 255), 2));
    p.drawPolyline(QPolygon({QPoint(8, 56), QPoint(24, 46), QPoint(40, 52), QPoint(56, 44)}));
    return pm;
}

}  // namespace

frmPL_About::frmPL_About(const std::string& homePage, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPL_About"));
    setWindowTitle(QStringLiteral("About"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(aboutPicture());
    Label1 = new QLabel(QString::fromUtf8(kViewerCaption), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    Label1->setFont(f);
    lblHomePage = new PL_LinkLabel(QString::fromStdString(homePage), this);
    lblHomePage->setObjectName(QStringLiteral("lblHomePage"));
    lblHomePage->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    lblHomePage->setCursor(Qt::PointingHandCursor);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* g = new QGridLayout(this);
    g->setContentsMargins(16, 16, 16, 12);
    g->setHorizontalSpacing(16);
    // The picture spans the rows of the caption and the address, the button the full width below
    // them.
    g->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
    g->addWidget(Label1, 0, 1);
    g->addWidget(lblHomePage, 1, 1);
    g->addWidget(btnClose, 2, 0, 1, 2, Qt::AlignRight);
    connect(lblHomePage, &PL_LinkLabel::clicked, this, [this] { lblHomePage_Click(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
}

void frmPL_About::lblHomePage_Click()
{
    openWebAddress(lblHomePage->text().toStdString());
}

void frmPL_About::btnClose_Click()
{
    accept();
}

}  // namespace zq
