// Small building blocks the settings and password dialogs share.
#pragma once

#include <initializer_list>
#include <utility>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

namespace zq {

// A drop-down box that also takes typed text and keeps it exactly as typed:
// no completion (it would change "std" into "STD") and no new list entries.
QComboBox* makeTypedBox(QWidget* parent);

// Shows a text in a box: the list entry it equals exactly, else the text as
// it is (a value the list does not offer).
void showText(QComboBox* box, const QString& text);

// One row per pair from row 0 down: the caption in column 0, the field in
// column 1. Captions are UTF-8. Returns the first row left free.
int addCaptionRows(QGridLayout* grid, QWidget* parent,
                    std::initializer_list<std::pair<const char*, QWidget*>> rows);

// The "&OK" and "&Cancel" buttons of the password dialogs: named btnOK and
// btnCancel, Enter presses OK.
void makeOkCancelButtons(QWidget* parent, QPushButton*& ok, QPushButton*& cancel);

// The dialog's button row: the buttons at the right, in the given order.
QHBoxLayout* makeButtonRow(std::initializer_list<QPushButton*> buttons);

}  // namespace zq
