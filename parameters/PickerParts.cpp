/*
 * Builds the parts the pickers share and decides whether a picker may write at all. The Make
 * functions and SetListRowHeights supply the pieces that LayOutPicker then stacks into one dialog.
 * The last two functions run when a choice is confirmed: one refuses a value that is no longer
 * read, the other turns label text into a register value.
 */
#include "PickerParts.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CellTable.h"
#include "DialogParts.h"
#include "Dialogs.h"
#include "GridView.h"
#include "GroupDialogLogic.h"
#include "ParameterForms.h"
#include "mdlZQ540.h"

namespace zq {

namespace {
constexpr int kHeaderHeight = 24;
constexpr int kRowHeight = 22;
}  // namespace

QLabel* MakePickerLabel(QWidget* parent, const char* name, int minWidth) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(minWidth);
    return l;
}

QGroupBox* MakeSelectedFrame(QWidget* parent, const QString& title,
                             std::initializer_list<std::pair<const char*, QLabel*>> fields) {
    auto* frame = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(frame);
    int col = 0;
    for (const auto& [caption, label] : fields) {
        label->setParent(frame);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), frame), 0, col);
        grid->addWidget(label, 1, col);
        ++col;
    }
    return frame;
}

int SetListRowHeights(CellTable& list, int rows) {
    list.setRowHeight(0, kHeaderHeight);
    for (int r = 1; r <= rows; ++r) list.setRowHeight(r, kRowHeight);
    // Must add up the same heights set above, plus 4 pixels to spare: 21 rows give 24 + 21 * 22 +
    // 4 = 490.
    return kHeaderHeight + rows * kRowHeight + 4;
}

void LayOutPicker(QDialog* dialog, QGroupBox* selected, GridView* list, QPushButton* ok, QPushButton* cancel) {
    auto* listFrame = new QGroupBox(QStringLiteral("List"), dialog);
    (new QVBoxLayout(listFrame))->addWidget(list);
    auto* main = new QVBoxLayout(dialog);
    main->addWidget(selected);
    main->addWidget(listFrame);
    main->addLayout(makeButtonRow({ok, cancel}));
    main->setSizeConstraint(QLayout::SetFixedSize);
}

std::optional<std::int32_t> PickerCode(const std::string& text) {
    const auto code = ScaleText(text, 0, Rounding::Direct);
    // Keeps the code within a signed 16-bit value: 32767 passes, 32768 gives nothing.
    if (!code || *code < -32768 || *code > 32767) return std::nullopt;
    return static_cast<std::int32_t>(*code);
}

bool RefusedAsNotRead(ParameterForms& forms, int reg, std::uint32_t argsGen, std::initializer_list<QLabel*> labels) {
    const mdlZQ540& m = forms.module();
    const bool outlived = argsGen != m.gParamGen;
    if (!outlived && m.SelectedParamRead(reg)) return false;
    // Only a changed count empties the labels. When the count still matches but the register is
    // unread, they keep their text and just the message is shown.
    if (outlived)
        for (QLabel* l : labels)
            if (l) l->clear();
    forms.dialogs().messageBox(QString::fromStdString(forms.NotReadRefusal()));
    return true;
}

}  // namespace zq
