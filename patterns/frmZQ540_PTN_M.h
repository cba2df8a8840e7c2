// "Pattern Copy & Delete": copies one pattern of the pattern store over
// another, or empties one, and previews the source pattern as a segment list
// and a graph. Nothing is sent to a meter; the editor reloads afterwards.
#pragma once

#include <QDialog>

#include "CellTable.h"

class QLineEdit;
class QPushButton;

namespace zq {

class Chart;
class Dialogs;
class GridView;
class PatternEditorAccess;
class mdlZQ540;

class frmZQ540_PTN_M : public QDialog {
    Q_OBJECT
public:
    frmZQ540_PTN_M(mdlZQ540& m, Dialogs& dialogs, PatternEditorAccess& editor,
                   QWidget* parent = nullptr);
    ~frmZQ540_PTN_M() override;

    void txtPTN_S_InputCheck();
    void txtPTN_T_InputCheck();
    void txtPTN_S_Commit();
    void btnCopy_Click();
    void btnDelete_Click();
    void btnExit_Click();
    void InitPreviewChart();
    void DrawPatternPreview();

    // The DP read when the dialog opened.
    int DecPoint() const { return dp_; }

    CellTable SegmentListGrid;    // sprdGRP: "Set Value", "SEG Time"
    CellTable PatternBufferGrid;  // sprdPTN: one pattern table column during a copy
    CellTable SegmentBufferGrid;  // sprdSEG: one segment table column during a copy
    QLineEdit* txtPTN_S;
    QLineEdit* txtPTN_T;
    QPushButton* btnCopy;
    QPushButton* btnDelete;
    QPushButton* btnExit;
    GridView* sprdGRP;
    Chart* Chart1;

private:
    void Form_Load();

    mdlZQ540& m_;
    Dialogs& dialogs_;
    PatternEditorAccess& editor_;
    int dp_ = 0;
};

}  // namespace zq
