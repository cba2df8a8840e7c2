/*
 * Fills a table of meter rows from the settings file and, on OK, turns the table back into the
 * file and the module's meter list. The texts live in ListTable and sprdList is a view built on
 * it, so loading and saving never go through the widget. Form_Load gives every row a default
 * before LoadMeterList overwrites as many rows as the file has lines. OK saves, rebuilds the list,
 * corrects the selected meter and restarts a running scan, in that order, while Cancel writes
 * nothing back.
 */
#include "frmZQ540_SetUMeter.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogParts.h"
#include "Dialogs.h"
#include "GridView.h"
#include "ProgramFolder.h"
#include "TextFile.h"

namespace zq {

frmZQ540_SetUMeter::frmZQ540_SetUMeter(mdlZQ540& m, MainWindowHook* hook, Dialogs& dialogs,
                                       LinkEngine* engine, QWidget* parent)
    : QDialog(parent),
      ListTable("sprdList", kColDescription, kMeterAddrCount),
      m_(m),
      hook_(hook),
      dialogs_(dialogs),
      engine_(engine) {
    setWindowTitle(QStringLiteral("Usable Meter"));
    setModal(true);

    sprdList = new GridView(&ListTable, this);
    sprdList->setObjectName(QStringLiteral("sprdList"));
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* buttons = makeButtonRow({btnOK, btnCancel});
    auto* top = new QVBoxLayout(this);
    top->addWidget(sprdList);
    top->addLayout(buttons);
    resize(460, 560);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    Form_Load();
}

frmZQ540_SetUMeter::~frmZQ540_SetUMeter() = default;

void frmZQ540_SetUMeter::Form_Load() {
    ListTable.setAltRowColors(true, kOddRowColor, kWhite);
    ListTable.setBlockForeColor(1, 1, kColDescription, kMeterAddrCount, kBlack);
    // Row 0 and column 0 hold the headings, so the row number of a meter is its address and the
    // loops start at 1.
    ListTable.setText(0, 0, "M-No");
    ListTable.setText(kColUsable, 0, "Usable");
    ListTable.setText(kColDescription, 0, "Description");
    ListTable.setColHidden(2, true);  // the two columns in use are 1 and 3
    ListTable.setColWidth(0, 48);
    ListTable.setColWidth(kColDescription, 260);
    for (int r = 1; r <= kMeterAddrCount; ++r) {
        ListTable.setText(0, r, std::to_string(r));
        ListTable.setKind(kColUsable, r, CellKind::DropDown);
        ListTable.setDropDownItems(kColUsable, r, {"O", "X"});
        ListTable.setText(kColUsable, r, "X");
        ListTable.setKind(kColDescription, r, CellKind::Edit);
    }
    LoadMeterList();
}

void frmZQ540_SetUMeter::LoadMeterList() {
    ensureFolder(cfgFolder());
    const auto lines = readLines(cfgPath(kSetEnvName));
    if (!lines) return;  // no file: every row stays "X"
    const std::vector<MeterListRow> rows = ParseMeterListRows(*lines);
    // A file of 10 lines fills rows 1 to 10 and leaves 11 to 99 at "X"; lines beyond the 99th are
    // ignored. The parser must return at least n rows, because they are indexed without a check.
    const int n = std::min<int>(static_cast<int>(lines->size()), kMeterAddrCount);
    for (int r = 1; r <= n; ++r) {
        ListTable.setText(kColUsable, r, rows[r - 1].mark);
        ListTable.setText(kColDescription, r, rows[r - 1].description);
    }
}

// Rows marked "X" are returned too, so the position gives the address: index 6 is meter 7.
std::vector<MeterListRow> frmZQ540_SetUMeter::Rows() const {
    std::vector<MeterListRow> rows(kMeterAddrCount);
    for (int r = 1; r <= kMeterAddrCount; ++r) {
        rows[r - 1].mark = ListTable.text(kColUsable, r);
        rows[r - 1].description = ListTable.text(kColDescription, r);
    }
    return rows;
}

bool frmZQ540_SetUMeter::SaveMeterList() {
    return SaveSettingsFile(kSetEnvName, MeterListLines(Rows()), dialogs_);
}

// Works from the table, not from the file, so the new list applies even when saving failed.
void frmZQ540_SetUMeter::ApplyMeterList() { RebuildMeterList(m_, UsableAddresses(Rows())); }

// Without the zq:: the call would find this member itself, which takes no argument.
void frmZQ540_SetUMeter::FixSelectedMeter() { zq::FixSelectedMeter(m_); }

void frmZQ540_SetUMeter::btnOK_Click() {
    const std::vector<MeterListRow> rows = Rows();
    // The link needs at least one meter: a list without any is refused.
    if (UsableAddresses(rows).empty()) {
        // Nothing has been saved or applied yet, and the dialog stays open for another choice.
        dialogs_.messageBox(QStringLiteral("Select Usable Meter."));
        return;
    }
    SaveMeterList();  // a failure has been reported; the list still applies
    ApplyMeterList();
    FixSelectedMeter();
    // A line scan that runs on the old list starts again on the new one.
    if (LineScanRunning(m_)) RestartLineScan(m_, engine_);
    accept();
}

void frmZQ540_SetUMeter::btnCancel_Click() { reject(); }

}  // namespace zq
