// "SEG Data": one segment of the pattern the editor shows. The opener writes
// the segment number into lblSEG_NO before showing the dialog; the fields are
// filled 50 ms after opening from the editor's segment grid. OK writes the
// segment's block into the segment table, raises the segment count for a new
// segment and asks the editor to reload.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <memory>

#include <QDialog>

#include "frmZQ540_PTN_SEGLogic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zq {

class Clock;
class Dialogs;
class PatternEditorAccess;
class Timer;
class mdlZQ540;

class frmZQ540_PTN_SEG : public QDialog {
    Q_OBJECT
public:
    frmZQ540_PTN_SEG(mdlZQ540& m, Clock& clock, Dialogs& dialogs, PatternEditorAccess& editor,
                     QWidget* parent = nullptr);
    ~frmZQ540_PTN_SEG() override;

    void LoadSegment();
    void chbTM_Click();
    void ckAlarmOff_Click();
    void chbTS_Click(int i);
    // True when OK wrote the segment (the dialog then closes).
    bool btnOK_Click();
    void btnCancel_Click();

    // The fields as a form, and a form shown in the fields.
    SegmentForm CurrentForm() const;
    void ShowForm(const SegmentForm& form);

    QLabel* lblSEG_NO;
    QLineEdit* txtSV;
    std::array<QLineEdit*, 2> txtTM;
    std::array<QLabel*, 2> lblTMU;
    QCheckBox* chbTM;
    QComboBox* cmbPID;
    QCheckBox* ckAlarmOff;
    std::array<QCheckBox*, 4> ckAlarm;  // ckAlarm1..ckAlarm4
    QComboBox* cmbALM;
    std::array<QCheckBox*, kTimeSignals> chbTS;
    std::array<QLineEdit*, kTimeSignals> txtTS_OnH, txtTS_OnL, txtTS_OffH, txtTS_OffL;
    std::array<QLabel*, kTimeSignals> lblTMU_OnH, lblTMU_OnL, lblTMU_OffH, lblTMU_OffL;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    std::unique_ptr<Timer> tmrRefresh;

private:
    void Form_Load();
    void ClampTimeBoxes();
    int OptionCode() const;
    // Time k writes back the stored text it was loaded from: its switch was
    // not clicked and its boxes were not typed into.
    bool keepsLoadedTime(int time) const;
    // OK's refusal of a text it cannot write (CheckSegmentTexts); true when
    // refused.
    bool refuseText(const SegmentForm& form);
    // The switch of a time (index into kSegmentTimeBlockRows) was clicked.
    void touch(int time) { touched_[static_cast<std::size_t>(time)] = true; }
    // Box 0 or 1 of a time (0 TM, then each signal's ON and OFF time).
    QLineEdit* timeBoxOf(int time, int part) const;

    // Per time of the segment (TM, then each signal's ON and OFF time): its
    // switch was clicked. A time whose switch was not clicked and whose boxes
    // were not typed into writes back the stored text it was loaded from.
    std::array<bool, kSegmentTimes> touched_{};
    std::array<std::optional<std::string>, kSegmentTimes> loaded_{};
    bool loadedFromStore_ = false;

    mdlZQ540& m_;
    Dialogs& dialogs_;
    PatternEditorAccess& editor_;
};

}  // namespace zq
