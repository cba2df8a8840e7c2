/*
 * Builds the copy and delete dialog and ties its two number boxes, three buttons, segment list and
 * chart to the routines that work on the store. Enter in the source box, or leaving it, first
 * clamps the number and then draws the preview from what the store holds at that moment. Copy and
 * Delete check the texts of the boxes, change PatternTable and SegmentTable directly and then arm
 * the editor's reload. The decimal point is read once at opening and scales each preview drawn
 * afterwards.
 */
#include "frmZQ540_PTN_M.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Chart.h"
#include "DialogParts.h"
#include "Dialogs.h"
#include "GridView.h"
#include "Numbers.h"
#include "PanelLogic.h"
#include "PatternChart.h"
#include "PatternEditorLogic.h"
#include "PatternEditorAccess.h"
#include "frmZQ540_PTN_MLogic.h"
#include "mdlZQ540.h"

namespace zq {

namespace {

constexpr int kPreviewPoints = 10;

// The box's number rounded to a whole one, with no range check here: copy, delete and preview each
// test it against the tables' columns and leave the store alone when it does not fit.
int patternOf(const QLineEdit* box) {
    return static_cast<int>(roundHalfEven(readNumber(box->text())));
}

// The wait cursor while the preview is built.
class BusyCursor {
public:
    // Qt keeps override cursors on a stack, so this set and the destructor's restore must stay
    // paired; an object does that on every way out of the scope.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

frmZQ540_PTN_M::frmZQ540_PTN_M(mdlZQ540& m, Dialogs& dialogs, PatternEditorAccess& editor,
                               QWidget* parent)
    : QDialog(parent),
      SegmentListGrid("sprdGRP", 2, 0),
      PatternBufferGrid("sprdPTN", 1, kPatternBufferRows),
      SegmentBufferGrid("sprdSEG", 1, kSegmentBufferRows),
      m_(m),
      dialogs_(dialogs),
      editor_(editor) {
    setWindowTitle(QStringLiteral("Pattern Copy & Delete"));
    setModal(true);

    auto patternBox = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMaxLength(2);
        box->setFixedWidth(48);
        box->setAlignment(Qt::AlignRight);
        return box;
    };
    txtPTN_S = patternBox("txtPTN_S");
    txtPTN_T = patternBox("txtPTN_T");
    btnCopy = new QPushButton(QStringLiteral("&Pattern Copy"), this);
    btnDelete = new QPushButton(QStringLiteral("Pattern &Delete"), this);
    btnExit = new QPushButton(QStringLiteral("&Close"), this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnExit->setObjectName(QStringLiteral("btnExit"));
    // No default button: Enter in a box commits that box (the source box
    // draws its preview) and never presses Copy or Delete.
    for (QPushButton* b : {btnCopy, btnDelete, btnExit}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // The view is given a pointer to the member table, so the preview writes its texts to
    // SegmentListGrid and not to the view. The two buffer tables get no view.
    sprdGRP = new GridView(&SegmentListGrid, this);
    sprdGRP->setObjectName(QStringLiteral("sprdGRP"));
    Chart1 = new Chart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setMinimumSize(420, 260);

    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("Source Pattern"), this), 0, 0);
    boxes->addWidget(txtPTN_S, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("Target Pattern"), this), 1, 0);
    boxes->addWidget(txtPTN_T, 1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnExit);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(boxes);
    left->addLayout(buttons);
    left->addWidget(sprdGRP, 1);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addWidget(Chart1, 1);
    resize(760, 440);

    // The check runs first because the commit reads the box again: a typed 31 becomes 30, then
    // pattern 30 is drawn. The check's setText does not emit editingFinished, so the handler does
    // not start itself again.
    connect(txtPTN_S, &QLineEdit::editingFinished, this, [this] {
        txtPTN_S_InputCheck();
        txtPTN_S_Commit();
    });
    // The target is clamped but not drawn; the preview shows the source alone.
    connect(txtPTN_T, &QLineEdit::editingFinished, this, [this] { txtPTN_T_InputCheck(); });
    connect(btnCopy, &QPushButton::clicked, this, [this] { btnCopy_Click(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDelete_Click(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { btnExit_Click(); });

    // Must come after the widgets are made, since it prepares Chart1.
    Form_Load();
}

frmZQ540_PTN_M::~frmZQ540_PTN_M() {
    // Hiding the dialog on its way out takes the focus from a box, whose
    // handlers must not run on a half-destroyed dialog.
    txtPTN_S->blockSignals(true);
    txtPTN_T->blockSignals(true);
}

void frmZQ540_PTN_M::Form_Load() {
    // Taken from the selected meter's monitor row, gSelMeter + 1, and kept in dp_; a later change
    // of that cell does not rescale an open dialog.
    dp_ = PatternDecPoint(m_.MonitorTable.text(MonCol::DPP, m_.gSelMeter + 1));

    SegmentListGrid.setText(1, 0, "Set Value");
    SegmentListGrid.setText(2, 0, "SEG Time");
    SegmentListGrid.setColWidth(0, 36);
    SegmentListGrid.setColWidth(1, 80);
    SegmentListGrid.setColWidth(2, 80);

    static const char* const kPatternRowNames[kPatternBufferRows] = {
        "SEG Count", "WZ", "WTM", "REPEAT", "TSMD", "SSV", "STC", "ENDSEG", "ENDMOD", "ENDTM", "LINKPT", "PTFSUM"};
    for (int r = 0; r < kPatternBufferRows; ++r) PatternBufferGrid.setText(0, r + 1, kPatternRowNames[r]);
    static const char* const kBlockRowNames[21] = {
        "NPT", "PID", "ALM", "SV", "TM", "TS1", "TS1ON", "TS1OFF", "TS2", "TS2ON", "TS2OFF",
        "TS3", "TS3ON", "TS3OFF", "TS4", "TS4ON", "TS4OFF", "TS5", "TS5ON", "TS5OFF", "SUM"};
    // The 21 names repeat for each segment block: rows 1 and 22 are both "NPT", the first rows of
    // segments 1 and 2.
    for (int r = 0; r < kSegmentBufferRows; ++r) SegmentBufferGrid.setText(0, r + 1, kBlockRowNames[r % 21]);

    InitPreviewChart();
}

void frmZQ540_PTN_M::txtPTN_S_InputCheck() {
    txtPTN_S->setText(QString::fromStdString(ClampPatternBox(txtPTN_S->text().toStdString())));
}

void frmZQ540_PTN_M::txtPTN_T_InputCheck() {
    txtPTN_T->setText(QString::fromStdString(ClampPatternBox(txtPTN_T->text().toStdString())));
}

void frmZQ540_PTN_M::txtPTN_S_Commit() {
    // The check empties the box for a number below 1, so this branch returns the chart to its
    // opening state instead of looking up a pattern.
    if (patternOf(txtPTN_S) <= 0)
        InitPreviewChart();
    else
        DrawPatternPreview();
}

void frmZQ540_PTN_M::btnCopy_Click() {
    if (const auto refusal = CheckCopy(txtPTN_S->text().toStdString(), txtPTN_T->text().toStdString())) {
        dialogs_.messageBox(QString::fromStdString(*refusal));
        return;
    }
    // A copy only reads the source column, so the preview stays valid and is not redrawn; the
    // editor still reloads, as the target may be the pattern it shows.
    CopyPattern(m_.PatternTable, m_.SegmentTable, PatternBufferGrid, SegmentBufferGrid,
                patternOf(txtPTN_S), patternOf(txtPTN_T));
    editor_.ArmReload();
}

void frmZQ540_PTN_M::btnDelete_Click() {
    if (const auto refusal = CheckDelete(txtPTN_S->text().toStdString())) {
        dialogs_.messageBox(QString::fromStdString(*refusal));
        return;
    }
    DeletePattern(m_.PatternTable, m_.SegmentTable, patternOf(txtPTN_S));
    // Has to follow the delete: the preview is built from the store and would otherwise still show
    // the removed segments.
    DrawPatternPreview();
    editor_.ArmReload();
}

void frmZQ540_PTN_M::btnExit_Click() { accept(); }

void frmZQ540_PTN_M::InitPreviewChart() {
    BusyCursor busy;
    PreparePatternChart(*Chart1, kPreviewPoints, kPreviewPoints);
}

void frmZQ540_PTN_M::DrawPatternPreview() {
    BusyCursor busy;
    const PatternPreview preview = BuildPatternPreview(m_.PatternTable, m_.SegmentTable, patternOf(txtPTN_S), dp_);

    // The table starts with no rows, so the first preview has nothing to clear. Later ones wipe
    // the old texts before the row count changes; row 0 keeps the headings.
    if (SegmentListGrid.maxRows() >= 1) SegmentListGrid.clearRange(1, 1, 2, SegmentListGrid.maxRows(), true);
    SegmentListGrid.setMaxRows(static_cast<int>(preview.rows.size()));
    for (std::size_t i = 0; i < preview.rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        SegmentListGrid.setText(0, r, std::to_string(r));
        SegmentListGrid.setText(1, r, preview.rows[i].setValue);
        SegmentListGrid.setText(2, r, preview.rows[i].segTime);
    }

    Chart1->autoScale();
    // One more than the list's rows for a valid pattern, because the graph begins with the start
    // value at time 0: 3 segments give 4 points. Points count from 0, list rows from 1.
    const int points = static_cast<int>(preview.points.size());
    Chart1->openData(ChartData::XValues, 1, points);
    Chart1->openData(ChartData::Values, 1, points);
    for (int i = 0; i < points; ++i) {
        Chart1->setXValue(0, i, preview.points[static_cast<std::size_t>(i)].x);
        Chart1->setValue(0, i, preview.points[static_cast<std::size_t>(i)].y);
    }
    Chart1->closeData(ChartData::Values);
    Chart1->closeData(ChartData::XValues);
    // The axes are adjusted after both data sets are filled and closed, so they are fitted to the
    // new points.
    Chart1->adjustScale(ChartAxis::Y);
    Chart1->adjustScale(ChartAxis::X);
}

}  // namespace zq
