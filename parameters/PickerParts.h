// What the alarm type and input type pickers share: the "Selected ..." frame
// of sunken value labels over their captions, the "List" frame around the
// grid, the layout, and the code a label holds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

class QDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QString;
class QWidget;

namespace zq {

class CellTable;
class GridView;

// A sunken value label named `name`.
QLabel* MakePickerLabel(QWidget* parent, const char* name, int minWidth);

// The frame `title` with one caption over each label, left to right.
QGroupBox* MakeSelectedFrame(QWidget* parent, const QString& title,
                             std::initializer_list<std::pair<const char*, QLabel*>> fields);

// Rows of the list all the same height; returns the grid height that shows
// the header and every row without scrolling.
int SetListRowHeights(CellTable& list, int rows);

// The picker's layout: the selection frame, the "List" frame around the
// grid, the buttons at the right; the dialog keeps its size.
void LayOutPicker(QDialog* dialog, QGroupBox* selected, GridView* list, QPushButton* ok, QPushButton* cancel);

class ParameterForms;

// A picker writes its register only over a value read from the selected
// meter under the gParamGen its opener took the current value under
// (`argsGen`). Otherwise: the labels are emptied when the count has changed
// since (what they show is no longer read), the refusal is told, and true
// is returned (nothing is written).
bool RefusedAsNotRead(ParameterForms& forms, int reg, std::uint32_t argsGen, std::initializer_list<QLabel*> labels);

// The code a label's text holds (its number, rounded), or nothing when it
// does not fit a register value.
std::optional<std::int32_t> PickerCode(const std::string& text);

}  // namespace zq
