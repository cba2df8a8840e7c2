// "Date Select": the calendar that fills a date label of the range dialog.
// A year box with a spinner, the month list "01".."12", the weekday headers,
// 31 day cells placed by the month's first weekday, and today's date.
#pragma once

#include <array>

#include <QDialog>
#include <QLabel>

class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTimer;

namespace zq {

// Where day cell d (0-based) of a month whose first day falls on weekday w
// (0 = Sunday) goes: column (w + d) mod 7, row (w + d) \ 7.
struct DayCell {
    int col, row;
};
inline DayCell DayCellOf(int firstWeekday, int d) { return {(firstWeekday + d) % 7, (firstWeekday + d) / 7}; }

class frmPL_SelectDate : public QDialog {
    Q_OBJECT
public:
    // `target` receives "YYYY-MM-DD" when a day is clicked; `date` is the
    // date it holds now (its year and month are shown first).
    frmPL_SelectDate(QLabel* target, const QString& date, QWidget* parent = nullptr);

    void tmrOpen_Timer();
    void tmrDraw_Timer();
    void vsbYear_Change(int value);
    void txtYear_Commit();
    void cmbMonth_Click();
    void lblDay_Click(int d);
    void btnClose_Click();

    QLineEdit* txtYear;
    QScrollBar* vsbYear;
    QComboBox* cmbMonth;
    std::array<QLabel*, 7> lblWeek{};
    std::array<QPushButton*, 31> lblDay{};
    QLabel* lblToday;
    QPushButton* btnClose;
    QTimer* tmrOpen;
    QTimer* tmrDraw;

    static constexpr int kCellW = 36, kCellH = 26, kLeft = 8, kTop = 64;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* target_;
    QString date_;
};

}  // namespace zq
