// Building blocks of the viewer's settings dialogs: the OK/Cancel row, typed
// number boxes and the small preview chart.
#pragma once

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QString;
class QWidget;

namespace zq {

class Chart;

// "&OK" and "&Cancel" (named btnOK and btnCancel; Enter presses OK), in a
// row at the right.
QHBoxLayout* makeOkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);

// A box for a number with at most `decimals` places (and a sign); at most
// `maxDigits` digits before the point when maxDigits > 0.
QLineEdit* makeNumberBox(const char* name, int decimals, int maxDigits, QWidget* parent);

// A preview chart with a few points of PV, SV and MV (MV on the second axis)
// and time labels, so that scales, decimals and label angles show.
Chart* makePreviewChart(const char* name, QWidget* parent);

}  // namespace zq
