/*
 * Shows the selected meter's registers as a grid of name and value columns and starts reads,
 * initialising writes and group dialogs from it. RefreshDisplay decodes the module's raw cells
 * into ParamDisplayTable and records which meter and which gParamGen they came from;
 * DisplayOutlived later compares that record with the module to tell whether the grid is stale.
 * Requests to the link go through the module: its lists are filled first and gReqCode is set last.
 * The message line and progress bar are set through small hooks, and a timer makes the message
 * blink.
 */
#include "frmZQ540_Parameter.h"

#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "Dialogs.h"
#include "Fillmeter.h"
#include "GridView.h"
#include "LinkEngine.h"
#include "ParameterForms.h"
#include "mdlZQ540.h"

namespace zq {

namespace {

// Window geometry: a fixed layout, so that nothing (least of all Fillmeter1,
// whose resize repaint erases its bar) changes size once the window stands.
constexpr int kNameColWidth = 72;
constexpr int kValueColWidth = 88;
constexpr int kRowHeaderWidth = 30;
constexpr int kRowHeight = 20;
// 30 + 7 * 160 + 22 = 1172, which makes the window 1188 wide with its two margins.
constexpr int kGridWidth = kRowHeaderWidth + 7 * (kNameColWidth + kValueColWidth) + 22;
constexpr int kGridHeight = 600;
constexpr int kMargin = 8;
constexpr int kWidth = kGridWidth + 2 * kMargin;
constexpr int kTopBar = 40;
constexpr int kBottomBar = 44;
// Top bar: meter caption and number, the message line, the progress bar. The
// message line holds the longest message told there (a given-up write of the
// input group, about 520 px in bold DejaVu Sans, the widest of the fonts the
// program may get) whole, with room to spare; the progress bar takes the rest.
constexpr int kMsgX = kMargin + 100;
constexpr int kMsgWidth = 700;
// 108 + 700 + 10 = 818, which leaves the bar 362 up to the grid's right edge. Widening the message
// line takes the same amount from the bar.
constexpr int kBarX = kMsgX + kMsgWidth + 10;
constexpr int kHeight = kTopBar + kGridHeight + kBottomBar + kMargin;
constexpr int kRefreshMs = 50;
constexpr int kToggleMs = 1000;

}  // namespace

// Only the blink timer starts here. The refresh timer stays off and no read is requested until the
// opening steps run.
frmZQ540_Parameter::frmZQ540_Parameter(ParameterForms& forms, QWidget* parent)
    : QDialog(parent), forms_(forms) {
    setObjectName(QStringLiteral("frmZQ540_Parameter"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setFixedSize(kWidth, kHeight);

    // ---- the map -----------------------------------------------------------------
    SetupMapTexts(ParamDisplayTable);
    ParamDisplayTable.setColWidth(0, kRowHeaderWidth);
    for (int r = 1; r <= kMapRows; ++r) {
        ParamDisplayTable.setText(0, r, std::to_string(r - 1));  // register = block base + this
        ParamDisplayTable.setRowHeight(r, kRowHeight);
    }
    // Block b has its names in column 2b + 1 and its values in column 2b + 2, so the names stand
    // in odd columns and the values in even ones. RefreshDisplay steps through the even columns on
    // this basis.
    for (int b = 0; b < kBlocks; ++b) {
        ParamDisplayTable.setColWidth(2 * b + 1, kNameColWidth);
        ParamDisplayTable.setColWidth(2 * b + 2, kValueColWidth);
        for (int r = 1; r <= kMapRows; ++r) {
            ParamDisplayTable.setBackColor(2 * b + 1, r, 0x00F0E8E0);  // name cells: light
            ParamDisplayTable.setAlign(2 * b + 2, r, CellAlign::Right);
        }
    }
    sprdMap = new GridView(&ParamDisplayTable, this);
    sprdMap->setObjectName(QStringLiteral("sprdMap"));
    sprdMap->setGeometry(kMargin, kTopBar, kGridWidth, kGridHeight);
    connect(sprdMap, &GridView::click, this, [this](int c, int r) { sprdMap_Click(c, r); });

    // ---- the top bar: meter, message, progress ------------------------------------
    lblMeterCaption = new QLabel(QStringLiteral("Meter"), this);
    lblMeterCaption->setObjectName(QStringLiteral("lblMeterCaption"));
    lblMeterCaption->setGeometry(kMargin, 8, 44, 26);
    lblMC_No = new QLabel(this);
    lblMC_No->setObjectName(QStringLiteral("lblMC_No"));
    lblMC_No->setAlignment(Qt::AlignCenter);
    lblMC_No->setGeometry(kMargin + 46, 8, 44, 26);
    lblMC_No->setStyleSheet(QStringLiteral(
        "QLabel { border: 1px solid #404040; color: white; font-weight: bold;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5a7fb0, stop:1 #1c3760); }"));

    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    lblMsg->setGeometry(kMsgX, 8, kMsgWidth, 26);
    QFont f = lblMsg->font();
    f.setBold(true);
    lblMsg->setFont(f);
    // Needs lblMsg to exist, since it sets that label's style sheet.
    paintMessage();

    Fillmeter1 = new Fillmeter(this);
    Fillmeter1->setObjectName(QStringLiteral("Fillmeter1"));
    Fillmeter1->setGeometry(kBarX, 8, kMargin + kGridWidth - kBarX, 26);
    Fillmeter1->setToolTip(QStringLiteral("Upload/Download 진행율"));

    btnClose = new QPushButton(QStringLiteral("&Cancel"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(kWidth - kMargin - 100, kTopBar + kGridHeight + 8, 100, 30);
    connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });

    // ---- timers ---------------------------------------------------------------------
    tmrRefresh_ = forms_.clock().createTimer();
    tmrRefresh_->setInterval(kRefreshMs);
    tmrRefresh_->setHandler([this] { tmrRefresh_Timer(); });
    tmrToggleColor_ = forms_.clock().createTimer();
    tmrToggleColor_->setInterval(kToggleMs);
    tmrToggleColor_->setHandler([this] { tmrToggleColor_Timer(); });
    tmrToggleColor_->setEnabled(true);
}

// Both handlers hold this, so the timers are stopped before the members they use are destroyed.
frmZQ540_Parameter::~frmZQ540_Parameter() {
    if (tmrRefresh_) tmrRefresh_->setEnabled(false);
    if (tmrToggleColor_) tmrToggleColor_->setEnabled(false);
}

// The merges are added once per window; the flag keeps a second load from adding them again.
void frmZQ540_Parameter::Form_Load(bool queueRead) {
    if (!mergesMade_) {
        AddMapMerges(ParamDisplayTable);
        mergesMade_ = true;
    }
    OpeningSteps(queueRead);
}

void frmZQ540_Parameter::OpeningSteps(bool queueRead) {
    lblMC_No->setText(forms_.mainMeterLabel());
    RefreshDisplay();
    ResetProgress();
    SetMessage(QString::fromUtf8(kMsgReceiving));
    // Posted after the label, cells, bar and message are reset, so that the reset cannot overwrite
    // what the new read reports.
    if (queueRead) forms_.module().gReqCode = ReqReadGroup1;
}

void frmZQ540_Parameter::ShowMeter(int address) { lblMC_No->setText(QString::number(address)); }

// Works in a fixed order: choose the source, clear outdated values, decode, keep the raw texts,
// then tell the listeners. With no read cells for the selected meter the owner is 0 and an empty
// table is decoded in place of the module's.
void frmZQ540_Parameter::RefreshDisplay() {
    const mdlZQ540& m = forms_.module();
    // Only the selected meter's values are shown: the raw cells of another
    // meter decode as cells that were not read.
    const int owner = m.ParamsAreSelected() ? m.gParamAddr : 0;
    static const CellTable none("sprdMap", kMapCols, kMapRows);
    const CellTable& raw = owner != 0 ? m.RawParamTable : none;
    // A cell that a rule leaves unwritten must not keep another meter's
    // text, nor one read before the port was opened again.
    if (owner != decodedAddr_ || m.gParamGen != decodedGen_) {
        // Clears the value columns only; the register names in the odd columns are set once by the
        // constructor and would not come back.
        for (int c = 2; c <= kMapCols; c += 2) ParamDisplayTable.clearRange(c, 1, c, kMapRows, true);
        decodedAddr_ = owner;
        decodedGen_ = m.gParamGen;
    }
    decodedDP_ = DecodeMap(raw, ParamDisplayTable);
    // One flat array indexed column * (kMapRows + 1) + row, with slots for row 0 and the name
    // columns left empty. It copies the table that was decoded, so DecodedRaw matches what the
    // grid shows even after the module's cells change.
    decodedRaw_.assign(static_cast<std::size_t>(kMapCols + 1) * (kMapRows + 1), std::string());
    for (int c = 2; c <= kMapCols; c += 2)
        for (int r = 1; r <= kMapRows; ++r)
            decodedRaw_[static_cast<std::size_t>(c) * (kMapRows + 1) + r] = raw.text(c, r);
    // Last, so that a listener asking for decoded values, address or generation gets the new ones.
    forms_.notifyRefreshed();
}

// The owner must be worked out just as in RefreshDisplay. If the two differed, a display could
// count as outlived straight after being decoded.
bool frmZQ540_Parameter::DisplayOutlived() const {
    const mdlZQ540& m = forms_.module();
    const int owner = m.ParamsAreSelected() ? m.gParamAddr : 0;
    return owner != decodedAddr_ || m.gParamGen != decodedGen_;
}

void frmZQ540_Parameter::RefreshIfOutlived() {
    if (DisplayOutlived()) RefreshDisplay();
}

// Gives an empty text for a register outside the map, and for any register before the first
// refresh, when the array has no elements.
std::string frmZQ540_Parameter::DecodedRaw(int reg) const {
    const int c = MapValueCol(reg), r = MapRow(reg);
    if (reg < 0 || c > kMapCols || r > kMapRows) return {};
    const std::size_t i = static_cast<std::size_t>(c) * (kMapRows + 1) + r;
    return i < decodedRaw_.size() ? decodedRaw_[i] : std::string();
}

std::string frmZQ540_Parameter::DisplayText(int reg) const {
    if (reg < 0) return {};
    return ParamDisplayTable.text(MapValueCol(reg), MapRow(reg));
}

// Works as a one-shot: whoever enables the timer gets one refresh, not one at each interval.
void frmZQ540_Parameter::tmrRefresh_Timer() {
    tmrRefresh_->setEnabled(false);
    RefreshDisplay();
}

// Each tick swaps the two colours, so with a 1000 ms interval a full blink takes two seconds.
void frmZQ540_Parameter::tmrToggleColor_Timer() {
    msgColor_ = msgColor_ == kBlinkBlue ? kBlinkGreen : kBlinkBlue;
    paintMessage();
}

void frmZQ540_Parameter::paintMessage() {
    const QColor c = colorFromBgr(msgColor_);
    lblMsg->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #808080; padding-left: 6px; color: %1;"
                                         " background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                                         " stop:0 #ffffff, stop:1 #c8d4e4); }")
                              .arg(c.name()));
}

void frmZQ540_Parameter::SetProgress(const QString& text, int value) {
    Fillmeter1->setText(text);
    Fillmeter1->setValue(value);
}

void frmZQ540_Parameter::ResetProgress() {
    Fillmeter1->setValue(0);
    Fillmeter1->setText(QString::number(Fillmeter1->Value()) + QStringLiteral("%"));
    Fillmeter1->setValue(0);
}

void frmZQ540_Parameter::SetMessage(const QString& text) { lblMsg->setText(text); }

QString frmZQ540_Parameter::Message() const { return lblMsg->text(); }

// MapClickAction decides what a cell means, and this method only carries it out. A click that
// opens a dialog clears the message beforehand, so a message set while the dialog is opened or
// used stays visible.
void frmZQ540_Parameter::sprdMap_Click(int col, int row) {
    const ClickAction a = MapClickAction(col, row);
    switch (a.kind) {
    case ClickKind::Clear:
        SetMessage(QString());
        break;
    case ClickKind::Message:
        SetMessage(QString::fromUtf8(a.message.c_str()));
        break;
    case ClickKind::Open:
        SetMessage(QString());
        forms_.OpenGroup(a.window, this);
        break;
    case ClickKind::OpenPicker: {
        // The picker is handed what the cells hold now.
        RefreshIfOutlived();
        GroupOpenArgs args;
        // Taken after the refresh and together with the values below, so that the generation
        // belongs to the values handed over.
        args.gen = forms_.module().gParamGen;
        // The alarm picker gets its register's offset in the block and the shown value from column
        // 10: a click on row 5 hands over "4" and that row's text. The other picker gets the raw
        // text of register 610.
        if (a.window == GroupWindow::AlarmCode) {
            args.arg1 = std::to_string(row - 1);
            args.arg2 = ParamDisplayTable.text(10, row);
        } else {
            args.arg1 = forms_.module().SelectedParamText(610);
        }
        forms_.OpenGroup(a.window, this, args);
        break;
    }
    case ClickKind::InitParams:
    case ClickKind::InitPattern:
        runInit(a.kind);
        break;
    }
}

// Declining the question leaves the module untouched; only the message line has been cleared by
// then. On consent the earlier write lists are replaced whole, and gWrRegs and gWrValues stay
// parallel, with gWrCount as their common length.
void frmZQ540_Parameter::runInit(ClickKind which) {
    SetMessage(QString());
    const char* question = which == ClickKind::InitParams ? kAskParamInit : kAskPatternInit;
    if (!forms_.dialogs().confirm(QString::fromUtf8(question))) return;
    mdlZQ540& m = forms_.module();
    const std::vector<RegWrite> list = InitRegs(which);
    m.gWrCount = static_cast<std::int32_t>(list.size());
    m.gWrRegs.clear();
    m.gWrValues.clear();
    for (const RegWrite& w : list) {
        m.gWrRegs.push_back(w.reg);
        m.gWrValues.push_back(w.value);
    }
    // Set last, when count, registers and values already agree, because this code is what asks for
    // the write.
    m.gReqCode = ReqWriteParams;
}

void frmZQ540_Parameter::btnClose_Click() { reject(); }

}  // namespace zq
