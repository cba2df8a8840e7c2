// The parameter map window ("Parameter Setup"): all parameter registers of
// the selected meter decoded in one grid (sprdMap over ParamDisplayTable),
// the progress of the group read (Fillmeter1), a blinking message line
// (lblMsg), and the click dispatch that opens the group dialogs.
//
// Reach it through ParameterForms::Parameter(), never by constructing it: the
// instance there is the one the link engine and the dialogs write into.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "CellTable.h"
#include "Clock.h"
#include "ParamRegisters.h"

class QLabel;
class QPushButton;

namespace zq {

class Fillmeter;
class GridView;
class ParameterForms;

class frmZQ540_Parameter : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Parameter Setup";
    static constexpr Color kBlinkBlue = 0xFF0000;   // RGB 0,0,255 as 0x00BBGGRR
    static constexpr Color kBlinkGreen = 0x00FF00;  // RGB 0,255,0

    frmZQ540_Parameter(ParameterForms& forms, QWidget* parent = nullptr);
    ~frmZQ540_Parameter() override;

    // The opening steps: meter label, display refresh, header merges,
    // progress 0 "0%", "Parameter receiving...(from ZQ540)", and request 21
    // unless `queueRead` is false (the window is made by the engine's report
    // of a group read, which is already under way).
    void Form_Load(bool queueRead = true);
    // The opening steps without the header merges; the menu runs them on
    // every opening, also of a window that exists hidden.
    void OpeningSteps(bool queueRead = true);
    // lblMC_No names the meter whose groups are being read.
    void ShowMeter(int address);
    // Decodes RawParamTable into ParamDisplayTable, then tells the refresh
    // listeners (the input dialog's reload timer).
    void RefreshDisplay();
    void tmrRefresh_Timer();
    void tmrToggleColor_Timer();
    void sprdMap_Click(int col, int row);
    void btnClose_Click();

    // ---- hooks -----------------------------------------------------------------------
    void SetProgress(const QString& text, int value);  // Fillmeter1.Text, then .Value
    // Fillmeter1.Value 0, then .Text "0%" (the value read back and "%"), then
    // .Value 0 once more so that the bar draws "0%" at once instead of the
    // text of the last read.
    void ResetProgress();
    void SetMessage(const QString& text);              // lblMsg caption
    QString Message() const;
    Timer& tmrRefresh() { return *tmrRefresh_; }
    Timer& tmrToggleColor() { return *tmrToggleColor_; }
    Color MessageColor() const { return msgColor_; }

    // The DP and the raw text the display was last decoded with, and the
    // address of the meter they were read from (0: nothing read).
    int DecodedDP() const { return decodedDP_; }
    int DecodedAddress() const { return decodedAddr_; }
    std::string DecodedRaw(int reg) const;
    // The module's gParamGen when the display was last decoded.
    std::uint32_t DecodedGen() const { return decodedGen_; }
    // Whether the display was decoded from cells whose owner has changed
    // since (a port opening, another meter's read, another selected meter):
    // what it shows is then no longer read.
    bool DisplayOutlived() const;
    // Decodes the display afresh when it is outlived, so that a reader of it
    // (a dialog's load, a picker's argument) takes what the cells hold now.
    void RefreshIfOutlived();
    // Display text of a register's value cell.
    std::string DisplayText(int reg) const;
    // Whether Form_Load has made the 15 header merges.
    bool HeaderMergesMade() const { return mergesMade_; }

    CellTable ParamDisplayTable{"sprdMap", kMapCols, kMapRows};
    GridView* sprdMap = nullptr;
    QLabel* lblMsg = nullptr;
    Fillmeter* Fillmeter1 = nullptr;
    QLabel* lblMeterCaption = nullptr;
    QLabel* lblMC_No = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void paintMessage();
    void runInit(ClickKind which);

    ParameterForms& forms_;
    std::unique_ptr<Timer> tmrRefresh_;
    std::unique_ptr<Timer> tmrToggleColor_;
    Color msgColor_ = kBlinkBlue;
    int decodedDP_ = 0;
    int decodedAddr_ = 0;
    std::uint32_t decodedGen_ = 0;
    std::vector<std::string> decodedRaw_;
    bool mergesMade_ = false;
};

}  // namespace zq
