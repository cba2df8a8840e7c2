// "Usable Meter": the 99 addresses of CFG/SetEnv.INI, each marked "O"
// (usable) or "X" with a free description. OK saves the file and rebuilds
// the meter list and the meter tables' rows at once.
#pragma once

#include <vector>

#include <QDialog>

#include "CellTable.h"
#include "LinkHooks.h"
#include "frmZQ540_MainLogic.h"
#include "mdlZQ540.h"

class QPushButton;

namespace zq {

class Dialogs;
class GridView;
class LinkEngine;

class frmZQ540_SetUMeter : public QDialog {
    Q_OBJECT
public:
    // Fills the table from the file. `engine` (may be null) is the link
    // engine, switched offline when OK restarts a scan that had ended.
    frmZQ540_SetUMeter(mdlZQ540& m, MainWindowHook* hook, Dialogs& dialogs, LinkEngine* engine,
                       QWidget* parent = nullptr);
    ~frmZQ540_SetUMeter() override;

    static constexpr int kColUsable = 1;
    static constexpr int kColDescription = 3;
    static constexpr Color kOddRowColor = 0x00C0FFC0;  // RGB 192, 255, 192

    void LoadMeterList();
    // False (after a message box) when the file could not be written.
    bool SaveMeterList();
    void ApplyMeterList();
    void FixSelectedMeter();

    void btnOK_Click();
    void btnCancel_Click();

    // The 99 rows as the table holds them.
    std::vector<MeterListRow> Rows() const;

    CellTable ListTable;  // the cells behind sprdList
    GridView* sprdList;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void Form_Load();

    mdlZQ540& m_;
    MainWindowHook* hook_;
    Dialogs& dialogs_;
    LinkEngine* engine_;
};

}  // namespace zq
