#include "frmZQ540_PTN.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "Chart.h"
#include "Clock.h"
#include "Dialogs.h"
#include "Fillmeter.h"
#include "GridView.h"
#include "LinkEngine.h"
#include "Numbers.h"
#include "PatternChart.h"
#include "PatternEditorLogic.h"
#include "PatternFiles.h"
#include "mdlZQ540.h"

namespace zq {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

constexpr int kPatternChartPoints = 99;  // hidden points of the empty graph, X axis 0..99
constexpr int kMonitorColDP = 4;       // register 614 DP-P
constexpr int kMonitorColTMU = 21;     // register 107
constexpr int kMonitorColENDTMU = 27;  // register 219

QLabel* sunkenLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

QComboBox* typedList(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setEditable(true);
    box->setCompleter(nullptr);  // the text stays exactly as typed
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(8);
    return box;
}

// The property of a list box that holds the text of its stored choice.
constexpr const char* kShownChoice = "zqShownChoice";

void fillList(QComboBox* box, const std::vector<std::string>& items) {
    const QString keep = box->currentText();
    box->clear();
    for (const auto& s : items) box->addItem(qs(s));
    box->setEditText(keep);
}

}  // namespace

// ---- typed text box ------------------------------------------------------------------

void PtnTextBox::setProgramText(const QString& text) {
    taken_ = text;
    setText(text);
}

void PtnTextBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        finish();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PtnTextBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    finish();
}

// A box the user did not type into is neither checked nor committed: passing
// the focus through it keeps a value the program put there (an END.SEG above
// the count or an END.TM past 99:59 from the meter) as it is.
void PtnTextBox::finish() {
    if (text() == taken_) return;
    if (numberRequired_ && !hasLeadingNumber(text().toStdString())) {
        emit noNumber();
        return;
    }
    emit inputCheck();
    if (text() == taken_) return;
    taken_ = text();
    emit commit();
}

// ---- window --------------------------------------------------------------------------

frmZQ540_PTN::frmZQ540_PTN(mdlZQ540& m, Clock& clock, Dialogs& dialogs, std::function<bool()> portOpen,
                           QWidget* parent)
    : QDialog(parent), m_(m), dialogs_(dialogs), portOpen_(std::move(portOpen)) {
    setObjectName(QStringLiteral("frmZQ540_PTN"));
    setWindowTitle(QString::fromUtf8(kCaption));
    tmrRefresh_ = clock.createTimer();
    tmrRefresh2_ = clock.createTimer();
    tmrDispGraph_ = clock.createTimer();
    for (Timer* t : {tmrRefresh_.get(), tmrRefresh2_.get(), tmrDispGraph_.get()}) {
        t->setInterval(kTimerMs);
        t->setEnabled(false);
    }
    tmrRefresh_->setHandler([this] { tmrRefresh_Timer(); });
    tmrRefresh2_->setHandler([this] { tmrRefresh2_Timer(); });
    tmrDispGraph_->setHandler([this] { tmrDispGraph_Timer(); });
    buildUi();
    Form_Load();
}

frmZQ540_PTN::~frmZQ540_PTN() {
    for (Timer* t : {tmrRefresh_.get(), tmrRefresh2_.get(), tmrDispGraph_.get()}) t->setEnabled(false);
    // A box that loses the focus while the window goes away takes nothing.
    for (PtnTextBox* box : findChildren<PtnTextBox*>()) box->blockSignals(true);
    while (busyDepth_ > 0) setBusy(false);
}

void frmZQ540_PTN::buildUi() {
    auto* outer = new QVBoxLayout(this);

    // Pattern fields at the left, the graph at the right.
    auto* top = new QHBoxLayout();
    auto* fields = new QGroupBox(QStringLiteral("Pattern"), this);
    auto* g = new QGridLayout(fields);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);
    auto box = [&](const char* name, int width = 56) {
        auto* b = new PtnTextBox(fields);
        b->setObjectName(QString::fromUtf8(name));
        b->setFixedWidth(width);
        return b;
    };
    int row = 0;
    g->addWidget(new QLabel(QStringLiteral("PTN (1-30)"), fields), row, 0, 1, 2);
    txtPTN = box("txtPTN");
    g->addWidget(txtPTN, row, 2);
    g->addWidget(new QLabel(QStringLiteral("SEG"), fields), row, 3, Qt::AlignRight);
    lblMaxSEG = sunkenLabel(fields, "lblMaxSEG");
    lblMaxSEG->setMinimumWidth(40);
    g->addWidget(lblMaxSEG, row, 4);
    g->addWidget(new QLabel(QStringLiteral("DP"), fields), row, 5, Qt::AlignRight);
    lblDP = sunkenLabel(fields, "lblDP");
    lblDP->setMinimumWidth(24);
    g->addWidget(lblDP, row, 6);
    ++row;
    auto captions = [&](const char* longName, const char* shortName) {
        g->addWidget(new QLabel(QString::fromUtf8(longName), fields), row, 0);
        auto* s = new QLabel(QString::fromUtf8(shortName), fields);
        s->setStyleSheet(QStringLiteral("font-weight: bold"));
        g->addWidget(s, row, 1);
    };
    auto unitLabel = [&](const char* name) {
        auto* l = new QLabel(fields);
        l->setObjectName(QString::fromUtf8(name));
        l->setMinimumWidth(14);
        return l;
    };
    // Two boxes of a time, each with its unit label after it.
    auto timePair = [&](std::array<PtnTextBox*, 2>& boxes, std::array<QLabel*, 2>& units, const char* boxName,
                        const char* unitName) {
        for (int i = 0; i < 2; ++i) {
            boxes[i] = box((std::string(boxName) + char('0' + i)).c_str(), 40);
            units[i] = unitLabel((std::string(unitName) + char('0' + i)).c_str());
            g->addWidget(boxes[i], row, 2 + 2 * i);
            g->addWidget(units[i], row, 3 + 2 * i);
        }
        ++row;
    };
    captions("Wait Zone", "WZ");
    txtWZ = box("txtWZ");
    g->addWidget(txtWZ, row++, 2);
    captions("Wait Time", "WTM");
    timePair(txtWTM, lblTMU, "txtWTM", "lblTMU");
    captions("Repeat Set", "REPEAT");
    txtREPEAT = box("txtREPEAT");
    g->addWidget(txtREPEAT, row++, 2);
    captions("Time Signal Mode", "TS.MD");
    cmbTSMD = typedList(fields, "cmbTSMD");
    g->addWidget(cmbTSMD, row++, 2, 1, 3);
    captions("Start Set Value", "ST.SV");
    txtSTSV = box("txtSTSV");
    g->addWidget(txtSTSV, row++, 2);
    captions("Start Mode", "ST.MD");
    cmbSTMD = typedList(fields, "cmbSTMD");
    g->addWidget(cmbSTMD, row++, 2, 1, 3);
    captions("Pattern End Segment", "END.SEG");
    txtENDSEG = box("txtENDSEG");
    g->addWidget(txtENDSEG, row++, 2);
    captions("Pattern End Mode", "END.MD");
    cmbENDMD = typedList(fields, "cmbENDMD");
    g->addWidget(cmbENDMD, row++, 2, 1, 3);
    captions("End Signal Time", "END.TM");
    timePair(txtENDTM, lblENDTMU, "txtENDTM", "lblENDTMU");
    captions("Link Pattern", "LINK.PT");
    txtLINKPT = box("txtLINKPT");
    g->addWidget(txtLINKPT, row++, 2);
    g->setRowStretch(row, 1);
    g->setColumnStretch(7, 1);
    top->addWidget(fields);

    auto* graph = new QVBoxLayout();
    Chart1 = new Chart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setMinimumSize(460, 300);
    graph->addWidget(Chart1, 1);
    chb3D = new QCheckBox(QStringLiteral("3D"), this);
    chb3D->setObjectName(QStringLiteral("chb3D"));
    graph->addWidget(chb3D);
    top->addLayout(graph, 1);
    outer->addLayout(top, 1);

    // Segment grid.
    CellTable& t = SegmentDisplayTable;
    t.setColWidth(0, 64);
    for (int c = 1; c <= t.maxCols(); ++c) {
        t.setText(c, 0, std::to_string(c));
        t.setColWidth(c, 52);
    }
    for (int r = 1; r <= kSegGridRows; ++r) {
        t.setText(0, r, SegmentGridRowName(r));
        t.setRowHeight(r, 20);
    }
    sprdSEG = new GridView(&SegmentDisplayTable, this);
    sprdSEG->setObjectName(QStringLiteral("sprdSEG"));
    sprdSEG->setToolTip(QStringLiteral("클릭하면 해당 SEG 데이터를 편집할 수 있습니다."));
    sprdSEG->setMinimumHeight(300);
    outer->addWidget(sprdSEG, 1);
    mEdit = new QMenu(QStringLiteral("편집"), this);
    mEdit->setObjectName(QStringLiteral("mEdit"));
    mEditDel = mEdit->addAction(QStringLiteral("삭제[&D]"));
    mEditDel->setObjectName(QStringLiteral("mEditDel"));

    // Buttons, file name, message line and progress bar.
    auto* buttons = new QHBoxLayout();
    auto button = [&](const char* caption, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnUpload = button("&Upload (ZQ540>>PC)", "btnUpload");
    btnDownload = button("&Download (PC>>ZQ540)", "btnDownload");
    buttons->addSpacing(12);
    btnOpen = button("&Open", "btnOpen");
    btnSave = button("&Save", "btnSave");
    btnSaveAs = button("Save &As", "btnSaveAs");
    btnNew = button("&New", "btnNew");
    buttons->addSpacing(12);
    btnPTN_M = button("&Pattern Management", "btnPTN_M");
    buttons->addStretch(1);
    btnClose = button("&Close", "btnClose");
    outer->addLayout(buttons);

    auto* status = new QGridLayout();
    status->addWidget(new QLabel(QStringLiteral("File Name"), this), 0, 0);
    lblFName = sunkenLabel(this, "lblFName");
    status->addWidget(lblFName, 0, 1, 1, 2);
    lblMsg = sunkenLabel(this, "lblMsg");
    lblMsg->setToolTip(QStringLiteral("메시지 표시 영역"));
    lblMsg->setMinimumHeight(24);
    status->addWidget(lblMsg, 1, 0, 1, 2);
    Fillmeter1 = new Fillmeter(this);
    Fillmeter1->setObjectName(QStringLiteral("Fillmeter1"));
    Fillmeter1->setToolTip(QStringLiteral("Upload/Download 진행율"));
    Fillmeter1->setFixedSize(260, 24);
    status->addWidget(Fillmeter1, 1, 2);
    status->setColumnStretch(1, 1);
    outer->addLayout(status);
    resize(1120, 800);
    txtPTN->setFocus();  // the pattern number box first when the window shows

    // Events.
    connect(txtPTN, &PtnTextBox::inputCheck, this, [this] { txtPTN_InputCheck(); });
    connect(txtPTN, &PtnTextBox::commit, this, [this] { txtPTN_Commit(); });
    connect(txtWZ, &PtnTextBox::commit, this, [this] { txtWZ_Commit(); });
    for (int i = 0; i < 2; ++i) {
        connect(txtWTM[i], &PtnTextBox::inputCheck, this, [this, i] { txtWTM_InputCheck(i); });
        connect(txtWTM[i], &PtnTextBox::commit, this, [this] { txtWTM_Commit(); });
        connect(txtENDTM[i], &PtnTextBox::inputCheck, this, [this, i] { txtENDTM_Validate(i); });
        connect(txtENDTM[i], &PtnTextBox::commit, this, [this] { txtENDTM_Commit(); });
    }
    connect(txtREPEAT, &PtnTextBox::inputCheck, this, [this] { txtREPEAT_InputCheck(); });
    connect(txtREPEAT, &PtnTextBox::commit, this, [this] { txtREPEAT_Commit(); });
    connect(txtSTSV, &PtnTextBox::commit, this, [this] { txtSTSV_Commit(); });
    connect(txtENDSEG, &PtnTextBox::inputCheck, this, [this] { txtENDSEG_InputCheck(); });
    connect(txtENDSEG, &PtnTextBox::commit, this, [this] { txtENDSEG_Commit(); });
    connect(txtLINKPT, &PtnTextBox::inputCheck, this, [this] { txtLINKPT_InputCheck(); });
    connect(txtLINKPT, &PtnTextBox::commit, this, [this] { txtLINKPT_Commit(); });
    // Every box of a store value refuses a typed text with no number, named
    // as the editor labels the field.
    struct NumberBox {
        PtnTextBox* box;
        int row;
        const char* field;
    };
    const NumberBox numberBoxes[] = {
        {txtWZ, kPtnRowWZ, "WZ"},           {txtWTM[0], kPtnRowWTM, "WTM"},     {txtWTM[1], kPtnRowWTM, "WTM"},
        {txtREPEAT, kPtnRowREPEAT, "REPEAT"}, {txtSTSV, kPtnRowSTSV, "ST.SV"},  {txtENDSEG, kPtnRowENDSEG, "END.SEG"},
        {txtENDTM[0], kPtnRowENDTM, "END.TM"}, {txtENDTM[1], kPtnRowENDTM, "END.TM"},
        {txtLINKPT, kPtnRowLINKPT, "LINK.PT"},
    };
    for (const NumberBox& n : numberBoxes) {
        n.box->requireNumber();
        connect(n.box, &PtnTextBox::noNumber, this, [this, row = n.row, field = n.field] { refuseNoNumber(row, field); });
    }
    for (QComboBox* list : {cmbTSMD, cmbSTMD, cmbENDMD}) {
        list->installEventFilter(this);
        if (list->lineEdit()) list->lineEdit()->installEventFilter(this);
    }
    connect(cmbTSMD, &QComboBox::activated, this, [this] { cmbTSMD_Click(); });
    connect(cmbSTMD, &QComboBox::activated, this, [this] { cmbSTMD_Click(); });
    connect(cmbENDMD, &QComboBox::activated, this, [this] { cmbENDMD_Click(); });
    connect(sprdSEG, &GridView::click, this, [this](int c, int r) { sprdSEG_Click(c, r); });
    connect(sprdSEG, &GridView::rightClick, this,
            [this](int, int c, int r, int x, int y) { sprdSEG_RightClick(c, r, x, y); });
    connect(mEditDel, &QAction::triggered, this, [this] { mEditDel_Click(); });
    connect(chb3D, &QCheckBox::clicked, this, [this] { chb3D_Click(); });
    connect(btnUpload, &QPushButton::clicked, this, [this] { btnUpload_Click(); });
    connect(btnDownload, &QPushButton::clicked, this, [this] { btnDownload_Click(); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { btnOpen_Click(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSave_Click(); });
    connect(btnSaveAs, &QPushButton::clicked, this, [this] { btnSaveAs_Click(); });
    connect(btnNew, &QPushButton::clicked, this, [this] { btnNew_Click(); });
    connect(btnPTN_M, &QPushButton::clicked, this, [this] { btnPTN_M_Click(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
}

// Typed text in a list box writes nothing (only a choice from the list
// does): Enter does not take it, and Enter or leaving the box shows the
// stored choice again, so the box never shows what the store does not hold.
bool frmZQ540_PTN::eventFilter(QObject* watched, QEvent* event) {
    for (QComboBox* list : {cmbTSMD, cmbSTMD, cmbENDMD}) {
        if (!list || (watched != list && watched != list->lineEdit())) continue;
        const QString shown = list->property(kShownChoice).toString();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                list->setEditText(shown);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && list->currentText() != shown) {
            list->setEditText(shown);
        }
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmZQ540_PTN::setListText(QComboBox* box, const QString& text) {
    box->setProperty(kShownChoice, text);
    box->setEditText(text);
}

bool frmZQ540_PTN::MeterUnitsKnown() const {
    if (!portOpen_ || !portOpen_()) return true;
    for (int col : {kMonitorColDP, kMonitorColTMU, kMonitorColENDTMU})
        if (monitorCell(col).empty()) return false;
    return true;
}

void frmZQ540_PTN::showMeterUnits() {
    lblDP->setText(qs(monitorCell(kMonitorColDP)));
    const TimeUnitCaptions tmu = TimeUnits(monitorCell(kMonitorColTMU));
    const TimeUnitCaptions endtmu = TimeUnits(monitorCell(kMonitorColENDTMU));
    lblTMU[0]->setText(QString::fromUtf8(tmu.first));
    lblTMU[1]->setText(QString::fromUtf8(tmu.second));
    lblENDTMU[0]->setText(QString::fromUtf8(endtmu.first));
    lblENDTMU[1]->setText(QString::fromUtf8(endtmu.second));
    unitsShown_ = true;
}

bool frmZQ540_PTN::ensureUnitsShown() {
    if (unitsShown_) return true;
    if (!MeterUnitsKnown()) return false;
    showMeterUnits();
    return true;
}

void frmZQ540_PTN::CommitEditing() {
    auto* box = qobject_cast<PtnTextBox*>(QApplication::focusWidget());
    if (box && box->window() == this) box->takeInput();
}

int frmZQ540_PTN::optionCode() const {
    if (!m_.MeterIndexValid(m_.gSelMeter)) return 0;
    return m_.gMeterOpt[static_cast<std::size_t>(m_.gSelMeter)];
}

std::string frmZQ540_PTN::monitorCell(int col) const { return m_.MonitorTable.text(col, m_.gSelMeter + 1); }

int frmZQ540_PTN::PatternShown() const {
    return static_cast<int>(std::clamp<std::int64_t>(WholeValue(ss(txtPTN->text())), 1, kPatternCount));
}

void frmZQ540_PTN::setBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++busyDepth_;
    } else if (busyDepth_ > 0) {
        QApplication::restoreOverrideCursor();
        --busyDepth_;
    }
}

// ---- opening, closing, New -----------------------------------------------------------------

void frmZQ540_PTN::Form_Load() {
    CellTable& t = SegmentDisplayTable;
    t.setText(0, 0, "SEG");
    for (int r = 1; r <= kSegGridRows; ++r) t.setRowHidden(r, SegmentGridRowHidden(r));

    fillList(cmbTSMD, TsmdItems(optionCode()));
    fillList(cmbSTMD, StmdItems());
    fillList(cmbENDMD, EndmdItems());

    // The transfer buttons follow the port's state at opening, and keep it.
    const bool open = portOpen_ && portOpen_();
    btnUpload->setEnabled(open);
    btnDownload->setEnabled(open);

    SetPatternDefaults();
    // The units the fields are typed in, as soon as they are known.
    if (MeterUnitsKnown()) showMeterUnits();
    viewSession_ = m_.gPortSession;
    viewAddr_ = m_.gSelAddr;
    InitPatternChart();
}

void frmZQ540_PTN::MeterContextCheck() {
    if (viewSession_ == m_.gPortSession && viewAddr_ == m_.gSelAddr) return;
    viewSession_ = m_.gPortSession;
    viewAddr_ = m_.gSelAddr;
    fillList(cmbTSMD, TsmdItems(optionCode()));
    unitsShown_ = false;
    lblDP->clear();
    for (QLabel* l : {lblTMU[0], lblTMU[1], lblENDTMU[0], lblENDTMU[1]}) l->clear();
    if (!patternLoaded_) {
        // The defaults: only the time-signal list's depends on the meter.
        setListText(cmbTSMD, optionCode() == 9 ? QStringLiteral("ON/OFF") : QStringLiteral("NONE"));
        if (MeterUnitsKnown()) showMeterUnits();
        return;
    }
    // The start SV and the grid were scaled for the other meter: nothing of
    // them stays while the load waits for this meter's units.
    txtSTSV->setProgramText(QString());
    SegmentDisplayTable.clearRange(1, 1, SegmentDisplayTable.maxCols(), SegmentDisplayTable.maxRows(), true);
    InitPatternChart();
    LoadPatternToForm();
}

void frmZQ540_PTN::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    for (Timer* t : {tmrRefresh_.get(), tmrRefresh2_.get(), tmrDispGraph_.get()}) t->setEnabled(false);
    NewPattern();  // never refused: the upload ends with the window
    m_.gReqCode = ReqWhoScan;
    m_.gHeldReqCode = 0;  // a transfer still waiting for the scan's end is dropped too
}

void frmZQ540_PTN::done(int result) {
    Form_Unload();
    QDialog::done(result);
}

void frmZQ540_PTN::btnClose_Click() { done(QDialog::Accepted); }

void frmZQ540_PTN::btnNew_Click() {
    if (!uploadStopped_ && !uploadComplete(kMsgUploadPendingNew)) return;
    NewPattern();
    // A stopped transfer's percentage describes the store just replaced.
    if (barStopped_) ResetProgress();
    uploadPending_ = uploadStopped_ = false;
}

void frmZQ540_PTN::NewPattern() {
    lblFName->setText(QString());
    lblMsg->setText(QString());
    ClearPatternTables();
    SetPatternDefaults();
    patternLoaded_ = false;
    InitPatternChart();
}

void frmZQ540_PTN::ClearPatternTables() {
    for (CellTable* t : {&m_.PatternTable, &m_.SegmentTable, &SegmentDisplayTable})
        t->clearRange(1, 1, t->maxCols(), t->maxRows(), true);
}

void frmZQ540_PTN::SetPatternDefaults() {
    txtPTN->setProgramText(QStringLiteral("1"));
    txtWZ->setProgramText(QStringLiteral("0.0"));
    txtWTM[0]->setProgramText(QStringLiteral("0"));
    txtWTM[1]->setProgramText(QStringLiteral("0"));
    txtREPEAT->setProgramText(QStringLiteral("1"));
    setListText(cmbTSMD, optionCode() == 9 ? QStringLiteral("ON/OFF") : QStringLiteral("NONE"));
    txtSTSV->setProgramText(QStringLiteral("0"));
    setListText(cmbSTMD, QStringLiteral("SSV"));
    txtENDSEG->setProgramText(QStringLiteral("0"));
    setListText(cmbENDMD, QStringLiteral("RESET"));
    txtENDTM[0]->setProgramText(QStringLiteral("0"));
    txtENDTM[1]->setProgramText(QStringLiteral("0"));
    txtLINKPT->setProgramText(QStringLiteral("1"));
    WritePatternDefaults(m_.PatternTable);
    // The count shown agrees with the store.
    lblMaxSEG->setText(qs(m_.PatternTable.text(PatternShown(), kPtnRowSegCount)));
}

void frmZQ540_PTN::btnPTN_M_Click() {
    if (!uploadComplete(kMsgUploadPendingPTN_M)) return;
    if (openCopyDelete_) openCopyDelete_(*this);
}

// Pattern files: the store kept in the pair <name>.ZQP / <name>.ZQS.
void frmZQ540_PTN::btnOpen_Click() {
    if (!uploadStopped_ && !uploadComplete(kMsgUploadPendingOpen)) return;
    CommitEditing();
    const auto chosen = dialogs_.openFile(QStringLiteral("Open"), QString::fromUtf8(kPatternFileFilter), QString());
    if (!chosen) return;
    // The store and lblFName change only when both files load and every value
    // is one the editor can hold and show as it is (a value outside a register
    // would be shown as one number and sent as another), so a later Save
    // never overwrites a pair that failed to open. Whatever the editor itself
    // saves opens again, whichever meter is selected.
    std::string opened;
    if (!PatternFiles::open(
            m_.PatternTable, m_.SegmentTable, chosen->toStdString(), nullptr,
            [](const CellTable& pt, const CellTable& st) { return StoreRangeFault(pt, st); }, &opened)) {
        lblMsg->setText(QString::fromUtf8(kMsgFileOpenFail));
        return;
    }
    lblFName->setText(qs(opened));
    lblMsg->setText(QString());  // a message of before no longer describes the store
    if (barStopped_) ResetProgress();  // nor does a stopped transfer's percentage
    uploadPending_ = uploadStopped_ = false;
    LoadPatternToForm();
}

// An upload that has not completed is still filling the store: saving it
// would write a half-filled store over a good file, replacing it (Open, New)
// would throw away what the upload has read, and copying a pattern or
// editing a segment would work from patterns not read yet or from the
// editor's view of the store before the upload. The action is refused and
// the store keeps the upload's values. An upload whose end the poll has not
// seen yet has ended: it is taken as such, so that the refusal text never
// hides the end from the poll.
bool frmZQ540_PTN::uploadComplete(const char* refusal) {
    CommitEditing();
    if (!uploadPending_) return true;
    if (lblMsg->text() == QString::fromUtf8(kMsgReceiveComplete)) {
        tmrRefresh_->setEnabled(false);
        uploadPending_ = false;
        LoadPatternToForm();
        return true;
    }
    lblMsg->setText(QString::fromUtf8(refusal));
    return false;
}

void frmZQ540_PTN::btnSave_Click() {
    if (!uploadComplete(kMsgUploadPendingSave)) return;
    QString name = lblFName->text();
    if (name.isEmpty()) {
        const auto chosen =
            dialogs_.saveFile(QStringLiteral("Save"), QString::fromUtf8(kPatternFileFilter), QString());
        if (!chosen) return;
        name = *chosen;
    }
    savePatternFiles(name);
}

void frmZQ540_PTN::btnSaveAs_Click() {
    if (!uploadComplete(kMsgUploadPendingSaveAs)) return;
    const auto chosen =
        dialogs_.saveFile(QStringLiteral("Save As"), QString::fromUtf8(kPatternFileFilter), lblFName->text());
    if (!chosen) return;
    savePatternFiles(*chosen);
}

// lblFName names the pattern file of the pair as written ("test" typed
// without an ending shows test.ZQP).
void frmZQ540_PTN::savePatternFiles(const QString& chosen) {
    std::string written;
    const bool ok = PatternFiles::save(m_.PatternTable, m_.SegmentTable, chosen.toStdString(), nullptr, &written);
    lblFName->setText(qs(written));
    if (!ok) lblMsg->setText(QString::fromUtf8(kMsgFileSaveFail));
}

void frmZQ540_PTN::txtPTN_InputCheck() {
    txtPTN->setText(qs(ClampText(ss(txtPTN->text()), 1, kPatternCount)));
}

void frmZQ540_PTN::txtPTN_Commit() { LoadPatternToForm(); }

// ---- loading a pattern ---------------------------------------------------------------------

void frmZQ540_PTN::LoadPatternToForm() {
    if (!MeterUnitsKnown()) {
        // Shown in units the meter does not use, the pattern would be read and
        // typed ten times off: the load waits for the meter's first monitor row.
        // While an upload is pending the message line is the transfer's: its
        // end (or stop) is read from there and must not be overwritten.
        if (!uploadPending_) lblMsg->setText(QString::fromUtf8(kMsgNoMeterValues));
        loadWaiting_ = true;
        tmrRefresh2_->setEnabled(true);
        return;
    }
    loadWaiting_ = false;
    if (lblMsg->text() == QString::fromUtf8(kMsgNoMeterValues)) lblMsg->clear();
    const int p = PatternShown();
    showMeterUnits();
    const int dp = PatternDecPoint(ss(lblDP->text()));

    const std::string countText = m_.PatternTable.text(p, kPtnRowSegCount);
    lblMaxSEG->setText(qs(countText));
    patternLoaded_ = true;
    showPatternFields(p);
    showSegmentGrid(p, SegCountFromCell(countText), dp);
    tmrDispGraph_->setEnabled(true);
}

void frmZQ540_PTN::showPatternFields(int p) {
    for (int row = kPtnRowWZ; row <= kPtnRowLINKPT; ++row) showPatternField(p, row);
}

// An empty cell of a store an upload is filling (or stopped filling) is a
// value the meter did not give: its field shows empty, never 0 or a list's
// first text. In the new-pattern state and in a store opened from a file an
// empty cell is the 0 a download sends, and shows as such.
bool frmZQ540_PTN::EmptyIsUnread() const { return uploadPending_; }

void frmZQ540_PTN::showPatternField(int p, int row) {
    const std::string cell = m_.PatternTable.text(p, row);
    const bool unread = cell.empty() && EmptyIsUnread();
    const auto showTime = [&](std::array<PtnTextBox*, 2>& boxes) {
        const TimeParts parts = SplitTime(cell);
        boxes[0]->setProgramText(unread ? QString() : QString::number(parts.a));
        boxes[1]->setProgramText(unread ? QString() : QString::number(parts.b));
    };
    // A stored code with no item shows no item either (not the choice of the
    // pattern shown before).
    const auto showChoice = [&](QComboBox* list, const std::vector<std::string>& items) {
        const auto item = unread ? std::nullopt : CodeToItem(items, cell);
        setListText(list, item ? qs(*item) : QString());
    };
    const auto scaled = [&](int dp) { return unread ? QString() : qs(ScaledText(cell, dp)); };
    switch (row) {
    case kPtnRowWZ: txtWZ->setProgramText(scaled(1)); break;
    case kPtnRowWTM: showTime(txtWTM); break;
    case kPtnRowREPEAT: txtREPEAT->setProgramText(qs(cell)); break;
    case kPtnRowTSMD: showChoice(cmbTSMD, TsmdItems(optionCode())); break;
    case kPtnRowSTSV: txtSTSV->setProgramText(scaled(PatternDecPoint(ss(lblDP->text())))); break;
    case kPtnRowSTMD: showChoice(cmbSTMD, StmdItems()); break;
    case kPtnRowENDSEG: txtENDSEG->setProgramText(qs(cell)); break;
    case kPtnRowENDMOD: showChoice(cmbENDMD, EndmdItems()); break;
    case kPtnRowENDTM: showTime(txtENDTM); break;
    case kPtnRowLINKPT: txtLINKPT->setProgramText(qs(cell)); break;
    default: break;
    }
}

// The box shows the store's value before the message, so that the focus
// the message box takes finds nothing new to take.
void frmZQ540_PTN::refuseNoNumber(int row, const char* field) {
    showPatternField(PatternShown(), row);
    dialogs_.messageBox(qs(noNumberText(field)));
}

void frmZQ540_PTN::showSegmentGrid(int p, int n, int dp) {
    CellTable& g = SegmentDisplayTable;
    g.clearRange(1, 1, g.maxCols(), g.maxRows(), true);
    const bool emptyIsUnread = EmptyIsUnread();
    for (int s = 1; s <= std::min(n, g.maxCols()); ++s) {
        for (int r = 1; r <= kSegGridRows; ++r) {
            const std::string cell = m_.SegmentTable.text(p, SegmentStoreRow(s, SegmentGridBlockRow(r)));
            g.setText(s, r, cell.empty() && emptyIsUnread ? std::string() : SegmentCellText(r, cell, dp));
        }
    }
}

// ---- field commits ---------------------------------------------------------------------------

void frmZQ540_PTN::writeStore(int row, const std::string& text) {
    const int p = PatternShown();
    m_.PatternTable.setText(p, row, text);
    showPatternField(p, row);
}

void frmZQ540_PTN::txtWZ_Commit() {
    const auto stored = ScaleTypedToStore(ss(txtWZ->text()), 1);
    if (!stored) {
        dialogs_.messageBox(qs(ScaledRangeMessage("WZ", 1)));
        txtWZ->setProgramText(qs(ScaledText(m_.PatternTable.text(PatternShown(), kPtnRowWZ), 1)));
        return;
    }
    writeStore(kPtnRowWZ, *stored);
}

void frmZQ540_PTN::txtWTM_InputCheck(int index) {
    if (index < 0 || index > 1) return;
    txtWTM[index]->setText(qs(ClampText(ss(txtWTM[index]->text()), 0, index == 0 ? 99 : 59)));
}

void frmZQ540_PTN::txtWTM_Commit() {
    writeStore(kPtnRowWTM, JoinTime(ss(txtWTM[0]->text()), ss(txtWTM[1]->text())));
}

void frmZQ540_PTN::txtREPEAT_InputCheck() { txtREPEAT->setText(qs(RepeatCheck(ss(txtREPEAT->text())))); }

void frmZQ540_PTN::txtREPEAT_Commit() { writeStore(kPtnRowREPEAT, StoredNumberText(ss(txtREPEAT->text()))); }

void frmZQ540_PTN::txtSTSV_Commit() {
    if (!ensureUnitsShown()) {
        dialogs_.messageBox(QString::fromUtf8(kMsgNoMeterValues));
        txtSTSV->setProgramText(qs(ScaledText(m_.PatternTable.text(PatternShown(), kPtnRowSTSV), 0)));
        return;
    }
    const int dp = PatternDecPoint(ss(lblDP->text()));
    const auto stored = ScaleTypedToStore(ss(txtSTSV->text()), dp);
    if (!stored) {
        dialogs_.messageBox(qs(ScaledRangeMessage("ST.SV", dp)));
        txtSTSV->setProgramText(qs(ScaledText(m_.PatternTable.text(PatternShown(), kPtnRowSTSV), dp)));
        return;
    }
    writeStore(kPtnRowSTSV, *stored);
    tmrDispGraph_->setEnabled(true);
}

void frmZQ540_PTN::txtENDSEG_InputCheck() {
    txtENDSEG->setText(qs(EndSegCheck(ss(txtENDSEG->text()), ss(lblMaxSEG->text()))));
}

void frmZQ540_PTN::txtENDSEG_Commit() { writeStore(kPtnRowENDSEG, StoredNumberText(ss(txtENDSEG->text()))); }

void frmZQ540_PTN::txtENDTM_Validate(int index) {
    if (index < 0 || index > 1) return;
    txtENDTM[index]->setText(qs(ClampText(ss(txtENDTM[index]->text()), 0, index == 0 ? 99 : 59)));
}

void frmZQ540_PTN::txtENDTM_Commit() {
    writeStore(kPtnRowENDTM, JoinTime(ss(txtENDTM[0]->text()), ss(txtENDTM[1]->text())));
}

void frmZQ540_PTN::txtLINKPT_InputCheck() {
    txtLINKPT->setText(qs(ClampText(ss(txtLINKPT->text()), 0, kPatternCount)));
}

void frmZQ540_PTN::txtLINKPT_Commit() { writeStore(kPtnRowLINKPT, StoredNumberText(ss(txtLINKPT->text()))); }

void frmZQ540_PTN::cmbTSMD_Click() {
    if (auto code = ItemToCode(TsmdItems(optionCode()), ss(cmbTSMD->currentText()))) {
        writeStore(kPtnRowTSMD, std::to_string(*code));
        cmbTSMD->setProperty(kShownChoice, cmbTSMD->currentText());
    }
}

void frmZQ540_PTN::cmbSTMD_Click() {
    if (auto code = ItemToCode(StmdItems(), ss(cmbSTMD->currentText()))) {
        writeStore(kPtnRowSTMD, std::to_string(*code));
        cmbSTMD->setProperty(kShownChoice, cmbSTMD->currentText());
    }
    tmrDispGraph_->setEnabled(true);
}

void frmZQ540_PTN::cmbENDMD_Click() {
    if (auto code = ItemToCode(EndmdItems(), ss(cmbENDMD->currentText()))) {
        writeStore(kPtnRowENDMOD, std::to_string(*code));
        cmbENDMD->setProperty(kShownChoice, cmbENDMD->currentText());
    }
}

// ---- segment grid ------------------------------------------------------------------------------

// The checks are made again after uploadComplete(): an upload that ended
// just now has shown its pattern in the grid.
// While a load waits for the meter's units the grid is not the pattern in the
// box: the segment dialog and the delete command would work from another
// pattern's (or another meter's) texts.
bool frmZQ540_PTN::gridShowsPattern() {
    if (!loadWaiting_) return true;
    lblMsg->setText(QString::fromUtf8(kMsgNoMeterValues));
    return false;
}

void frmZQ540_PTN::sprdSEG_Click(int col, int row) {
    CommitEditing();
    const auto opens = [&] {
        const std::int64_t n = WholeValue(ss(lblMaxSEG->text()));
        return row >= 1 && col >= 1 && col <= n + 1 && col <= SegmentDisplayTable.maxCols();
    };
    if (!opens() || !uploadComplete(kMsgUploadPendingSegment) || !opens() || !gridShowsPattern()) return;
    if (openSegment_) openSegment_(*this, col);
}

void frmZQ540_PTN::sprdSEG_RightClick(int col, int row, int x, int y) {
    (void)row;
    const auto offers = [&] { return col >= 1 && col <= WholeValue(ss(lblMaxSEG->text())); };
    if (!offers() || !uploadComplete(kMsgUploadPendingSegDelete) || !offers() || !gridShowsPattern()) return;
    clickedSegment_ = col;
    sprdSEG->setSelection(col, 0, col, SegmentDisplayTable.maxRows());
    mEdit->popup(sprdSEG->mapToGlobal(QPoint(x, y)));
}

void frmZQ540_PTN::mEditDel_Click() {
    const int c = clickedSegment_;
    if (c < 1) return;
    if (!uploadComplete(kMsgUploadPendingSegDelete)) {
        clickedSegment_ = 0;
        sprdSEG->clearSelection();
        return;
    }
    if (!dialogs_.confirm(QStringLiteral("Delete SEG [%1]?").arg(c))) {
        sprdSEG->clearSelection();
        return;
    }
    DeleteSegment(m_.PatternTable, m_.SegmentTable, PatternShown(), c);
    clickedSegment_ = 0;
    sprdSEG->clearSelection();
    LoadPatternToForm();
}

// ---- graph --------------------------------------------------------------------------------------

void frmZQ540_PTN::InitPatternChart() {
    setBusy(true);
    PreparePatternChart(*Chart1, kPatternChartPoints, kPatternChartPoints);
    setBusy(false);
}

void frmZQ540_PTN::DrawPatternChart() {
    setBusy(true);
    Chart& c = *Chart1;
    c.releaseScale(ChartAxis::X);
    c.releaseScale(ChartAxis::Y);
    const int n = static_cast<int>(std::clamp<std::int64_t>(WholeValue(ss(lblMaxSEG->text())), 0, kSegMax));
    std::vector<GraphSegment> segments;
    segments.reserve(static_cast<std::size_t>(n));
    for (int s = 1; s <= n; ++s) segments.push_back({SegmentDisplayTable.text(s, 1), SegmentDisplayTable.text(s, 2)});
    const auto points = PatternGraphPoints(ss(txtSTSV->text()), ss(cmbSTMD->currentText()), segments);
    c.openData(ChartData::XValues, 1, n + 1);
    c.openData(ChartData::Values, 1, n + 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        c.setValue(0, static_cast<int>(i), points[i].hidden ? kHiddenPoint : points[i].y);
        c.setXValue(0, static_cast<int>(i), points[i].x);
    }
    c.closeData(ChartData::Values);
    c.closeData(ChartData::XValues);
    c.adjustScale(ChartAxis::Y);
    c.adjustScale(ChartAxis::X);
    setBusy(false);
}

void frmZQ540_PTN::chb3D_Click() { Chart1->setView3D(chb3D->isChecked()); }

// ---- timers -------------------------------------------------------------------------------------

void frmZQ540_PTN::tmrRefresh_Timer() {
    tmrRefresh_->setEnabled(false);
    if (!uploadPending_) return;  // New or Open replaced the upload's store
    // The pattern shown is shown again from the store once the upload has
    // ended, complete or stopped, and the meter's units are known too (right
    // after the port opened, the upload may end before its first poll).
    const bool complete = lblMsg->text() == QString::fromUtf8(kMsgReceiveComplete);
    if ((complete || uploadStopped_) && MeterUnitsKnown()) {
        if (complete) uploadPending_ = false;
        LoadPatternToForm();
        return;
    }
    tmrRefresh_->setEnabled(true);
}

// A stopped upload's store keeps what was read; what it did not read shows
// empty (EmptyIsUnread) until it is read, opened from a file or typed.
void frmZQ540_PTN::TransferGivenUp(const QString& message, bool upload) {
    lblMsg->setText(message);
    if (upload && uploadPending_) {
        uploadStopped_ = true;
        barStopped_ = true;
        tmrRefresh_Timer();
    } else if (!upload) {
        barStopped_ = true;
    }
}

void frmZQ540_PTN::tmrRefresh2_Timer() {
    tmrRefresh2_->setEnabled(false);
    LoadPatternToForm();
}

void frmZQ540_PTN::tmrDispGraph_Timer() {
    tmrDispGraph_->setEnabled(false);
    DrawPatternChart();
}

// ---- upload and download -----------------------------------------------------------------------

bool frmZQ540_PTN::transferAllowed() {
    if (!portOpen_ || !portOpen_()) {
        lblMsg->setText(QString::fromUtf8(kMsgPortClosed));
        return false;
    }
    if (m_.gSelAddr <= 0 || m_.MeterIndexOf(m_.gSelAddr) < 0) {
        lblMsg->setText(QString::fromUtf8(kMsgNoMeter));
        return false;
    }
    return true;
}

void frmZQ540_PTN::btnUpload_Click() {
    CommitEditing();
    if (!transferAllowed()) return;
    for (CellTable* t : {&m_.PatternTable, &m_.SegmentTable}) t->clearRange(1, 1, t->maxCols(), t->maxRows(), true);
    ResetProgress();
    lblMsg->setText(QString::fromUtf8(kMsgReceiving));
    uploadPending_ = true;
    uploadStopped_ = false;
    tmrRefresh_->setEnabled(true);
    m_.gReqCode = ReqPtnUpCounts;
    m_.gXferPattern = 1;
    m_.gXferSegment = 1;
}

void frmZQ540_PTN::ResetProgress() {
    barStopped_ = false;
    Fillmeter1->setValue(0);
    Fillmeter1->setText(QString::number(Fillmeter1->Value()) + QStringLiteral("%"));
    Fillmeter1->setValue(0);  // shows the text just set
}

void frmZQ540_PTN::btnDownload_Click() {
    CommitEditing();
    if (!transferAllowed() || !uploadComplete(kMsgUploadPending)) return;
    Fillmeter1->setText(QString());
    ResetProgress();
    lblMsg->setText(QString::fromUtf8(kMsgSending));
    m_.gXferDone = 0;
    m_.gXferTotal = DownloadTotal(m_.PatternTable);
    m_.gReqCode = ReqPtnDnPrepare;
    m_.gXferPattern = 1;
    m_.gXferSegment = 1;
}

}  // namespace zq
