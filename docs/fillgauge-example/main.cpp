// A window with one Fillmeter at 42 of 0..100, captioned "42%".
#include <Fillmeter.h>

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    zq::Fillmeter meter;
    meter.setWindowTitle("Fillmeter");
    meter.resize(300, 30);
    meter.setMin(0);
    meter.setMax(100);
    meter.setText("42%");  // drawn at the next Value setting
    meter.setValue(42);    // false (and meter.lastError()) when refused
    meter.show();

    return app.exec();
}
