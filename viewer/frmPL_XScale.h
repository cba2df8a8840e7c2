// "X-axis Scale": the date-time range dialog. Shows the file's first and
// last labels, takes a start and an end (dates from the calendar, times
// typed), checks them against the file and hands the range to the main
// window, whose tmrApplyXScale applies it.
#pragma once

#include <functional>
#include <string>

#include <QDialog>
#include <QLabel>

#include "PL_ClickLabel.h"
#include "PL_ElideLabel.h"

class QLineEdit;
class QPushButton;

namespace zq {

class frmPL_Main;

// True for a valid time of day "HH:MM:SS" (00..23, 00..59, 00..59).
bool IsTimeOfDay(const std::string& text);

// What the range dialog's OK says of a start and an end: "" when they are
// accepted, otherwise the message to show. `focusEnd`/`focusStart` tell
// which time box takes the focus.
struct RangeCheck {
    std::string message;
    bool focusStartTime = false;
    bool focusEndTime = false;
    std::string start, end;  // "date time" when accepted
};
RangeCheck CheckRange(const std::string& startDate, const std::string& startTime, const std::string& endDate,
                      const std::string& endTime, const std::string& fileFirst, const std::string& fileLast);

class frmPL_XScale : public QDialog {
    Q_OBJECT
public:
    frmPL_XScale(frmPL_Main& main, QWidget* parent = nullptr);

    void lblStartDate_Click();
    void lblEndDate_Click();
    void btnOK_Click();
    void btnCancel_Click();
    // Opens the calendar for a date label; tests replace it.
    using CalendarOpener = std::function<void(QLabel* target, const QString& date)>;
    void setCalendarOpener(CalendarOpener open) { openCalendar_ = std::move(open); }

    PL_ElideLabel* lblFileRange;
    PL_ClickLabel* lblStartDate;
    PL_ClickLabel* lblEndDate;
    QLineEdit* txtStartTime;
    QLineEdit* txtEndTime;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    bool datesLocked() const { return datesLocked_; }

private:
    void pickDate(QLabel* target);

    frmPL_Main& main_;
    bool datesLocked_ = false;
    CalendarOpener openCalendar_;
};

}  // namespace zq
