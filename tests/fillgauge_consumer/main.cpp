// Uses the installed Fillmeter as any program would: creates one, sets Value
// 42 of 0..100 and checks what it reads back and what it draws. Exit status 0
// when everything holds; every failure is printed.
#include <Fillmeter.h>

#include <QApplication>
#include <QImage>

#include <cstdio>

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    zq::Fillmeter meter;
    meter.resize(300, 30);
    meter.setProgressStyle(0);                        // solid bar
    meter.setProgressColor1(0xFF0000);                // blue (0x00BBGGRR)
    check(meter.setMin(0), "Min 0 is taken");
    check(meter.setMax(100), "Max 100 is taken");
    check(meter.setText(QStringLiteral("42%")), "Text is taken");
    check(meter.setValue(42), "Value 42 is taken");
    check(meter.Value() == 42, "Value reads back 42");
    check(meter.Min() == 0 && meter.Max() == 100, "Min and Max read back 0 and 100");
    check(meter.Text() == QStringLiteral("42%"), "Text reads back");
    check(!meter.setValue(101), "Value 101 is refused");
    check(meter.Value() == 42, "a refused Value keeps 42");
    meter.show();

    // The bar as it is drawn: on a row just inside the top border (clear of
    // the text), the share of the inner width in the progress colour.
    const QImage shot = meter.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int bw = meter.BorderWidth();
    const int inner = shot.width() - 2 * bw;
    const int y = bw + 1;
    int blue = 0;
    for (int x = bw; x < shot.width() - bw; ++x) {
        if (shot.pixel(x, y) == qRgb(0, 0, 255)) ++blue;
    }
    const double share = inner > 0 ? static_cast<double>(blue) / inner : 0.0;
    std::printf("image %dx%d, border %d, progress colour over %d of %d inner pixels (%.1f %%)\n",
                shot.width(), shot.height(), bw, blue, inner, share * 100.0);
    check(shot.width() == 300 && shot.height() == 30, "the drawn image has the widget's size");
    check(share > 0.40 && share < 0.44, "the progress colour covers about 42 % of the inner width");
    // Nothing of the bar beyond 42 %.
    check(shot.pixel(bw + inner * 45 / 100, y) != qRgb(0, 0, 255), "no progress colour past 45 %");

    if (failures == 0) std::printf("fillgauge consumer: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
