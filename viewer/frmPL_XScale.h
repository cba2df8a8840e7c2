// "X-axis Scale": the date-time range dialog. Shows the file's first and
// last labels, takes a start and an end (dates from the calendar, times
// typed), checks them against the file and hands the range to the main
// window, whose tmrApplyXScale applies it.
#pragma once

#include <QDialog>
#include <QLabel>

class QLineEdit;
class QPushButton;

namespace zq {

class frmPL_Main;

class frmPL_XScale : public QDialog {
    Q_OBJECT
public:
    frmPL_XScale(frmPL_Main& main, QWidget* parent = nullptr);
};

}  // namespace zq
