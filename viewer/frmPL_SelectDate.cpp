/*
 * Shows one month as a grid of day buttons and writes the clicked day into a label given by the
 * caller. The constructor lays out the widgets and starts tmrOpen, whose handler fills year and
 * month from the given date and draws. Later changes of the year box, the spinner or the month
 * list start tmrDraw, and its handler places, colours and hides the 31 cells again. The year box
 * and month list hold the month shown, so both the drawing and the written date are read from
 * them.
 */
#include "frmPL_SelectDate.h"

#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "Numbers.h"
#include "SampleStore.h"

namespace zq {

namespace {
// Middle of the spinner's 0..9999 range: the bar returns here after each step, so its distance
// from this value is the step and it can move either way.
constexpr int kSpinRest = 5000;
const char* const kWeek[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
}  // namespace

frmPL_SelectDate::frmPL_SelectDate(QLabel* target, const QString& date, QWidget* parent)
    : QDialog(parent), target_(target), date_(date)
{
    setObjectName(QStringLiteral("frmPL_SelectDate"));
    setWindowTitle(QStringLiteral("Date Select"));
    // Neighbouring cells share a one-pixel border, hence the steps of 35 and 25. Six rows are
    // enough: the last cell of a 31-day month starting on Saturday is in row (6 + 30) / 7 = 5.
    const int width = kLeft * 2 + (kCellW - 1) * 7 + 1;
    setFixedSize(width, kTop + (kCellH - 1) * 6 + 1 + 48);

    txtYear = new QLineEdit(this);
    txtYear->setObjectName(QStringLiteral("txtYear"));
    txtYear->setGeometry(kLeft, 8, 64, 24);
    txtYear->setMaxLength(4);
    txtYear->setAlignment(Qt::AlignCenter);
    vsbYear = new QScrollBar(Qt::Vertical, this);
    vsbYear->setObjectName(QStringLiteral("vsbYear"));
    vsbYear->setRange(0, 9999);
    vsbYear->setValue(kSpinRest);
    vsbYear->setGeometry(kLeft + 66, 8, 16, 24);
    cmbMonth = new QComboBox(this);
    cmbMonth->setObjectName(QStringLiteral("cmbMonth"));
    for (int k = 1; k <= 12; ++k)
        cmbMonth->addItem(QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')));
    cmbMonth->setGeometry(kLeft + 90, 8, 56, 24);

    for (int c = 0; c < 7; ++c) {
        auto* l = new QLabel(QString::fromLatin1(kWeek[c]), this);
        l->setObjectName(QStringLiteral("lblWeek%1").arg(c));
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(kLeft + (kCellW - 1) * c, kTop - 24, kCellW, 22);
        if (c == 0)
            l->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        else if (c == 6)
            l->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
        else
            l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        lblWeek[c] = l;
    }
    // No button of the calendar is a default button: Enter in the year box
    // only redraws, and a day is written by a click or by Enter on the day
    // cell that has the focus (eventFilter).
    for (int d = 0; d < 31; ++d) {
        auto* b = new QPushButton(QString::number(d + 1), this);
        b->setObjectName(QStringLiteral("lblDay%1").arg(d + 1));
        b->setFlat(true);
        b->setAutoDefault(false);
        b->installEventFilter(this);
        b->setAutoFillBackground(true);
        b->resize(kCellW, kCellH);
        connect(b, &QPushButton::clicked, this, [this, d] { lblDay_Click(d); });
        lblDay[d] = b;
    }
    const int bottom = kTop + (kCellH - 1) * 6 + 8;
    auto* todayCaption = new QLabel(QStringLiteral("Today"), this);
    todayCaption->setGeometry(kLeft, bottom, 44, 24);
    lblToday = new QLabel(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), this);
    lblToday->setObjectName(QStringLiteral("lblToday"));
    lblToday->setGeometry(kLeft + 46, bottom, 90, 24);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(width - kLeft - 80, bottom, 80, 26);
    btnClose->setAutoDefault(false);

    tmrOpen = new QTimer(this);
    tmrOpen->setSingleShot(true);
    tmrOpen->setInterval(50);
    tmrDraw = new QTimer(this);
    tmrDraw->setSingleShot(true);
    tmrDraw->setInterval(50);
    connect(tmrOpen, &QTimer::timeout, this, [this] { tmrOpen_Timer(); });
    connect(tmrDraw, &QTimer::timeout, this, [this] { tmrDraw_Timer(); });
    connect(vsbYear, &QScrollBar::valueChanged, this, [this](int v) { vsbYear_Change(v); });
    connect(txtYear, &QLineEdit::editingFinished, this, [this] { txtYear_Commit(); });
    // activated comes only from a user's choice, so the setCurrentIndex calls in the timer
    // handlers do not start another draw.
    connect(cmbMonth, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbMonth_Click(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
    tmrOpen->start();
}

bool frmPL_SelectDate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (int d = 0; d < 31; ++d)
                if (watched == lblDay[d]) {
                    lblDay_Click(d);
                    return true;
                }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPL_SelectDate::tmrOpen_Timer()
{
    tmrOpen->stop();
    // Positions follow YYYY-MM-DD: "2024-03-15" gives year "2024" and month 3, list index 2. A
    // month outside 1..12 leaves the list on its current item.
    txtYear->setText(date_.left(4));
    const int month = static_cast<int>(readNumber(date_.mid(5, 2)));
    if (month >= 1 && month <= 12)
        cmbMonth->setCurrentIndex(month - 1);
    tmrDraw_Timer();
}

void frmPL_SelectDate::tmrDraw_Timer()
{
    tmrDraw->stop();
    const QDate today = QDate::currentDate();
    // No year, as after opening with an empty date or clearing the box, means the current month;
    // both controls are filled so that a day click writes what is shown.
    if (txtYear->text().isEmpty()) {
        txtYear->setText(QString::number(today.year()));
        cmbMonth->setCurrentIndex(today.month() - 1);
    }
    const int year = static_cast<int>(readNumber(txtYear->text()));
    const int month = cmbMonth->currentIndex() + 1;
    const int n = daysInMonth(year, month);
    // The weekday is asked only for a month that has days; with n at 0 the loop below hides every
    // cell.
    const int w = n > 0 ? weekday(year, month, 1) : 0;
    const QColor todayBack(0xC0, 0xFF, 0xC0);
    for (int d = 0; d < 31; ++d) {
        QPushButton* b = lblDay[d];
        if (d >= n) {
            b->hide();
            continue;
        }
        const DayCell cell = DayCellOf(w, d);
        // With the 1st on a Wednesday (w = 3), day 11 (d = 10) has 3 + 10 = 13: column 6, row 1,
        // so x = 8 + 35 * 6 = 218 and y = 64 + 25 = 89.
        b->move(kLeft + (kCellW - 1) * cell.col, kTop + (kCellH - 1) * cell.row);
        QPalette pal = b->palette();
        const QColor fore = cell.col == 0   ? QColor(Qt::red)
                            : cell.col == 6 ? QColor(Qt::blue)
                                            : palette().color(QPalette::ButtonText);
        pal.setColor(QPalette::ButtonText, fore);
        const bool isToday = year == today.year() && month == today.month() && d + 1 == today.day();
        pal.setColor(QPalette::Button, isToday ? todayBack : palette().color(QPalette::Window));
        b->setPalette(pal);
        b->show();
    }
}

void frmPL_SelectDate::vsbYear_Change(int value)
{
    if (value == kSpinRest)
        return;
    // The up arrow of a vertical scroll bar lowers its value, so 4999 gives 5000 - 4999 = 1 year
    // more and 5001 one year less.
    const int year = static_cast<int>(readNumber(txtYear->text())) + (kSpinRest - value);
    txtYear->setText(QString::number(year));
    // This emits valueChanged again; the nested call ends at the test above, which stops the
    // recursion.
    vsbYear->setValue(kSpinRest);
    // Restarting the single-shot timer pushes the draw back, so quick steps less than 50 ms apart
    // are drawn once.
    tmrDraw->start();
}

void frmPL_SelectDate::txtYear_Commit() { tmrDraw->start(); }
void frmPL_SelectDate::cmbMonth_Click() { tmrDraw->start(); }

void frmPL_SelectDate::lblDay_Click(int d)
{
    // d is 0-based, so d = 4 writes "05". The label is filled before the dialog closes; without a
    // target the click only closes it.
    if (target_)
        target_->setText(txtYear->text() + QLatin1Char('-') + cmbMonth->currentText() + QLatin1Char('-') +
                         QStringLiteral("%1").arg(d + 1, 2, 10, QLatin1Char('0')));
    accept();
}

void frmPL_SelectDate::btnClose_Click() { reject(); }

}  // namespace zq
