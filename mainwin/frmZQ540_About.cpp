/*
 * Builds a modal box with a title, a picture painted in code and a web address that acts as a
 * link. LinkLabel turns a mouse release into clicked(), which leads to lblHomePage_Click and from
 * there to the desktop. The widgets are children of the dialog, so Qt deletes them with it.
 */
#include "frmZQ540_About.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogParts.h"
#include "ShellLauncher.h"

namespace zq {

namespace {

// The box's picture: a controller front with a two-line display and keys.
QPixmap aboutPicture() {
    QPixmap pix(72, 72);
    // A new QPixmap has undefined content, so it is cleared before painting; the corners outside
    // the case stay transparent.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // Case.
    p.setPen(QPen(QColor(40, 40, 48), 2));
    p.setBrush(QColor(70, 74, 86));
    p.drawRoundedRect(QRectF(4, 4, 64, 64), 8, 8);
    // Display window.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(12, 16, 20));
    p.drawRoundedRect(QRectF(11, 11, 50, 30), 3, 3);
    // Two rows of segments: PV in red, SV in green.
    p.setBrush(QColor(255, 72, 48));
    // The blocks start at x = 15, 26, 37 and 48 and are 8 wide, so the last ends at 56, inside the
    // display window that ends at 61.
    for (int i = 0; i < 4; ++i) p.drawRect(QRectF(15 + i * 11, 15, 8, 9));
    p.setBrush(QColor(72, 220, 96));
    for (int i = 0; i < 4; ++i) p.drawRect(QRectF(15 + i * 11, 28, 8, 9));
    // Keys.
    p.setBrush(QColor(200, 204, 212));
    for (int i = 0; i < 4; ++i) p.drawEllipse(QRectF(13 + i * 12, 49, 9, 9));
    // Status lamp.
    p.setBrush(QColor(255, 200, 40));
    p.drawEllipse(QRectF(60, 8, 4, 4));
    return pix;
}

}  // namespace

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The release must fall inside the label, so a press can be called off by dragging away before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

frmZQ540_About::frmZQ540_About(const AppSettings& settings, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("ZQ540 KX2.1.4"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    Label1->setFont(big);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(aboutPicture());

    lblHomePage = new LinkLabel(QString::fromStdString(settings.homePage), this);
    lblHomePage->setObjectName(QStringLiteral("lblHomePage"));
    // Plain text keeps Qt from reading the setting as markup, so the caption shows exactly the
    // characters that lblHomePage_Click reads back.
    lblHomePage->setTextFormat(Qt::PlainText);
    lblHomePage->setCursor(Qt::PointingHandCursor);
    QFont link = lblHomePage->font();
    link.setUnderline(true);
    lblHomePage->setFont(link);
    QPalette pal = lblHomePage->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblHomePage->setPalette(pal);

    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Enter in the dialog presses this button.
    btnClose->setDefault(true);

    auto* texts = new QVBoxLayout;
    texts->addWidget(Label1);
    texts->addWidget(lblHomePage);
    texts->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(Image1, 0, Qt::AlignTop);
    row->addSpacing(12);
    row->addLayout(texts, 1);
    auto* buttons = makeButtonRow({btnClose});
    auto* top = new QVBoxLayout(this);
    top->addLayout(row);
    top->addLayout(buttons);

    connect(lblHomePage, &LinkLabel::clicked, this, [this] { lblHomePage_Click(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
}

// The address comes from the label and not from the settings, so anything added to the caption
// would become part of the address opened.
void frmZQ540_About::lblHomePage_Click() { openWebAddress(lblHomePage->text().toStdString()); }

// accept() ends the exec() loop the dialog was shown with.
void frmZQ540_About::btnClose_Click() { accept(); }

}  // namespace zq
