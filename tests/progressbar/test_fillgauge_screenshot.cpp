// A small window with the six bar styles side by side, grabbed to a PNG in the
// build folder (a test artefact) and checked: not empty, every style differs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>

#include <memory>

#include "FillgaugeTestSupport.h"

namespace zq {
namespace {

QImage stripes(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0, QColor(30, 60, 200));
    g.setColorAt(1, QColor(240, 160, 20));
    p.fillRect(img.rect(), g);
    for (int x = 0; x < w; x += 8) p.fillRect(x, 0, 2, h, QColor(255, 255, 255));
    return img;
}

TEST(FillmeterScreenshot, SixStylesSideBySide) {
    const int cw = 120, ch = 24, gap = 8;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fillgauge styles"));
    window.resize(6 * (cw + gap) + gap, ch + 2 * gap);
    std::vector<Fillmeter*> bars;
    for (int style = 0; style < 6; ++style) {
        auto* f = new Fillmeter(&window);
        f->setGeometry(gap + style * (cw + gap), gap, cw, ch);
        ASSERT_TRUE(f->setProgressColor2(Common_Function::ComposeColor(40, 120, 255)));
        if (style == 1) {
            ASSERT_TRUE(f->setGradientStyle(3));
        }
        if (style == 4) {
            ASSERT_TRUE(f->setBevelHeight(3));
        }
        if (style == 5) {
            ASSERT_TRUE(f->setProgressImage(stripes(cw - 3, ch - 3)));
        }
        ASSERT_TRUE(f->setProgressStyle(style));
        ASSERT_TRUE(f->setText(QStringLiteral("%p%")));
        bars.push_back(f);
    }
    window.show();
    QApplication::processEvents();
    for (auto* f : bars) ASSERT_TRUE(f->setValue(60)) << f->lastError().Source.toStdString();
    QApplication::processEvents();

    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString path = QDir(QStringLiteral(FILLGAUGE_ARTEFACT_DIR)).filePath(QStringLiteral("fillgauge_styles.png"));
    ASSERT_TRUE(shot.save(path));
    EXPECT_GT(QFileInfo(path).size(), 0);

    // Each style's part of the window differs from every other one.
    std::vector<QImage> parts;
    for (int style = 0; style < 6; ++style)
        parts.push_back(shot.copy(QRect(bars[style]->geometry().topLeft() * shot.devicePixelRatio(),
                                        QSize(cw, ch) * shot.devicePixelRatio())));
    for (std::size_t a = 0; a < parts.size(); ++a) {
        // Not a blank rectangle: the bar and the background both show.
        const QRgb first = parts[a].pixel(0, parts[a].height() / 2);
        bool varied = false;
        for (int x = 0; x < parts[a].width() && !varied; ++x) varied = parts[a].pixel(x, parts[a].height() / 2) != first;
        EXPECT_TRUE(varied) << "style " << a;
        for (std::size_t b = a + 1; b < parts.size(); ++b) EXPECT_NE(parts[a], parts[b]) << a << " vs " << b;
    }
}

}  // namespace
}  // namespace zq
