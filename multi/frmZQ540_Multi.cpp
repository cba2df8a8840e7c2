/*
 * Keeps one grid row per MonitorTable row and turns clicks and keys on it into register writes. A
 * timer pass decodes the rows through DecodeMultiRow and paints texts and lamp colours into
 * MonTable. A button press reads those colours back to choose what to write and hands it to
 * QueueMeterWrite, while pattern and SV cells open a dialog that queues its own write. Grid rows
 * count from 1 and meter indexes from 0, so a row's meter is row - 1. The maps givenUp_ and
 * lampsReadIn_ are keyed by grid row and carry state from one pass to the next.
 */
#include "frmZQ540_Multi.h"

#include <algorithm>
#include <map>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "Clock.h"
#include "Dialogs.h"
#include "DialogParts.h"
#include "GridUnits.h"
#include "GridView.h"
#include "frmZQ540_MultiLogic.h"
#include "frmZQ540_Multi_PTN.h"
#include "frmZQ540_Multi_SV.h"
#include "mdlZQ540.h"

namespace zq {

namespace {

// Widths given in characters; the other columns are as wide as their
// header text, and at least as wide as a seven-character value.
double givenWidth(int col) {
    if (col == 0) return 4.37;
    if (col >= MultiCol::LampPRG && col <= MultiCol::LampMAN) return 4;
    if (col >= MultiCol::ALM1 && col <= MultiCol::Last) return 4;
    if (col == MultiCol::RunTime) return 8.87;
    if (col == MultiCol::RestTime) return 9.25;
    // Zero means no given width: layoutColumns then falls back to kValueChars.
    return 0;
}
constexpr double kValueChars = 7;

// The colour is also the stored state: LampsFromGrid takes a lamp as lit only when its cell is
// exactly kLampLit, so another shade here would change what the button cells write.
void setLamp(CellTable& t, int col, int row, bool lit) { t.setBackColor(col, row, lit ? kLampLit : kWhite); }

}  // namespace

// MonTable starts without rows; Form_Load adds them. Form_Load has to come last, since it measures
// the widgets made here and enables the timer, whose handler must be set by then.
frmZQ540_Multi::frmZQ540_Multi(mdlZQ540& m, Clock& clock, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent),
      MonTable("sprdMon", MultiCol::Last, 0),
      m_(m),
      clock_(clock),
      dialogs_(dialogs),
      tmrRefresh_(clock.createTimer()) {
    setWindowTitle(QStringLiteral("Multi Control"));
    setModal(true);
    // sprdMon_Click keeps its dialog on the stack, so a runner must be done with the dialog when
    // it returns; exec() is, because it blocks until the dialog closes.
    runModal_ = [](QDialog& d) {
        d.setWindowModality(Qt::ApplicationModal);
        d.exec();
    };

    sprdMon = new GridView(&MonTable, this);
    sprdMon->setObjectName(QStringLiteral("sprdMon"));
    btnClose = new QPushButton(QStringLiteral("&Cancel"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setFrameShape(QFrame::Panel);
    lblMsg->setFrameShadow(QFrame::Sunken);
    lblMsg->setMinimumHeight(24);
    auto* top = new QVBoxLayout(this);
    top->addWidget(sprdMon);
    top->addWidget(lblMsg);
    top->addLayout(makeButtonRow({btnClose}));

    connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
    connect(sprdMon, &GridView::click, this, [this](int col, int row) { sprdMon_Click(col, row); });
    connect(sprdMon, &GridView::buttonClicked, this,
            [this](int col, int row) { sprdMon_ButtonClicked(col, row); });
    // The filter sits on the inner table view because that is the widget holding the keyboard
    // focus.
    sprdMon->tableView()->installEventFilter(this);

    tmrRefresh_->setInterval(kRefreshMs);
    tmrRefresh_->setEnabled(false);
    tmrRefresh_->setHandler([this] { tmrRefresh_Timer(); });
    Form_Load();
}

// The handler captures this, so it is detached before the members it uses are destroyed.
frmZQ540_Multi::~frmZQ540_Multi() {
    tmrRefresh_->setEnabled(false);
    tmrRefresh_->setHandler(nullptr);
}

void frmZQ540_Multi::Form_Load() {
    MonTable.setTwoHeaderRows(true);
    for (const MultiHeaderCell& h : MultiHeaderCells()) MonTable.setText(h.col, h.row, h.text);
    for (const MultiHeaderSpan& s : MultiHeaderSpans()) MonTable.addSpan(s.col, s.row, s.cols, s.rows);

    // From here on rows_ bounds each row check in the window; it is not updated when MonitorTable
    // changes its size later.
    rows_ = std::max(0, m_.MonitorTable.maxRows());
    MonTable.setMaxRows(rows_);
    for (int r = 1; r <= rows_; ++r) {
        // The kind set here is more than looks: eventFilter uses it to accept the space bar, and
        // showGivenUp and clearGivenUp use it to choose between "NG" and a red background.
        for (int c = MultiCol::RunHold; c <= MultiCol::AutoMan; ++c) MonTable.setKind(c, r, CellKind::Button);
        for (const auto& [col, hint] : MultiColumnHints()) MonTable.setHint(col, r, hint);
        for (int c = MultiCol::Comm; c <= MultiCol::Last; ++c) MonTable.setAlign(c, r, CellAlign::Center);
        MonTable.setBackColor(MultiCol::Comm, r, kWhite);
    }
    for (const auto& [col, hint] : MultiColumnHints()) {
        MonTable.setHint(col, CellTable::kHeaderRowUpper, hint);
        MonTable.setHint(col, CellTable::kHeaderRowLower, hint);
    }
    layoutColumns();
    MonTable.setActiveCell(1, 1);
    sprdMon->tableView()->setFocus();  // the keyboard reaches the button cells at once

    tmrRefresh_->setEnabled(true);
}

void frmZQ540_Multi::layoutColumns() {
    const QFont font = sprdMon->tableView()->font();
    // Header texts by column (upper texts only where they stand over one column).
    std::map<int, QString> headerText;
    // Collects the longest header text of each column. A title merged over several columns is
    // skipped, as it would widen its first column alone: column 5 is measured by "RUN/HOLD", not
    // by "CONTROL", which spans columns 5 to 9.
    for (const MultiHeaderCell& h : MultiHeaderCells()) {
        bool oneColumn = true;
        for (const MultiHeaderSpan& s : MultiHeaderSpans())
            if (s.col == h.col && s.row == h.row && s.cols > 1) oneColumn = false;
        if (!oneColumn) continue;
        QString t = QString::fromUtf8(h.text);
        if (t.size() > headerText[h.col].size()) headerText[h.col] = t;
    }
    int total = 0;
    for (int c = 0; c <= MultiCol::Last; ++c) {
        const double chars = givenWidth(c);
        int px = CharsToPixels(chars > 0 ? chars : kValueChars, font);
        // Nothing of a header is cut off, whatever the font.
        px = std::max(px, PixelsForText(headerText[c], font));
        // Column 0 gets room for at least a two-digit number, even where its given width and
        // header need less.
        if (c == 0) px = std::max(px, PixelsForText(QStringLiteral("99"), font));
        MonTable.setColWidth(c, px);
        total += px;
    }
    // As wide as the grid and as high as its rows, within the screen (the
    // grid scrolls beyond it).
    sprdMon->refreshNow();
    QTableView* v = sprdMon->tableView();
    const int rowH = v->verticalHeader()->defaultSectionSize();
    const int headerH = v->horizontalHeader()->sizeHint().height();
    // An empty table still gets the height of one row. The frame is counted twice, once for each
    // side.
    const QSize content(total + 2 * v->frameWidth(), headerH + rowH * std::max(rows_, 1) + 2 * v->frameWidth());
    sprdMon->setMinimumSize(FitToScreen(content, v, QSize(60, 140)));
    resize(layout()->minimumSize());
}

// The timer is off while a pass runs and is armed again only afterwards.
void frmZQ540_Multi::tmrRefresh_Timer() {
    tmrRefresh_->setEnabled(false);
    RefreshGrid();
    tmrRefresh_->setEnabled(true);
}

void frmZQ540_Multi::RefreshGrid() {
    const CellTable& mon = m_.MonitorTable;
    // Rows that MonitorTable gained since the window opened have no cells here, and rows it lost
    // can no longer be read, so the smaller count limits the pass.
    const int last = std::min(mon.maxRows(), rows_);
    for (int r = 1; r <= last; ++r) {
        const MultiRowView v = DecodeMultiRow(m_, r);
        // Remembers the port session in which this row's lamps were painted. sprdMon_ButtonClicked
        // needs the entry, so erasing it for an unread row makes the buttons that judge by lamps
        // refuse.
        if (v.read)
            lampsReadIn_[r] = m_.gPortSession;
        else
            lampsReadIn_.erase(r);
        MonTable.setText(MultiCol::Addr, r, v.addr);
        MonTable.setText(MultiCol::Comm, r, v.comm);
        MonTable.setBackColor(MultiCol::Comm, r, v.commOk ? kCommGreen : kWhite);
        MonTable.setText(MultiCol::PV, r, v.pv);
        MonTable.setText(MultiCol::SV, r, v.sv);
        MonTable.setText(MultiCol::MV, r, v.mv);
        for (std::size_t i = 0; i < v.runLamps.size(); ++i)
            setLamp(MonTable, MultiCol::LampPRG + static_cast<int>(i), r, v.runLamps[i]);
        MonTable.setText(MultiCol::PTN, r, v.ptn);
        MonTable.setText(MultiCol::SEG, r, v.seg);
        MonTable.setText(MultiCol::RunTime, r, v.runTime);
        MonTable.setText(MultiCol::RestTime, r, v.restTime);
        MonTable.setText(MultiCol::SVNO, r, v.svno);
        MonTable.setText(MultiCol::TSV, r, v.tsv);
        for (std::size_t i = 0; i < v.alm.size(); ++i) setLamp(MonTable, MultiCol::ALM1 + static_cast<int>(i), r, v.alm[i]);
        for (std::size_t i = 0; i < v.di.size(); ++i) setLamp(MonTable, MultiCol::DI1 + static_cast<int>(i), r, v.di[i]);
        for (std::size_t i = 0; i < v.uo.size(); ++i) setLamp(MonTable, MultiCol::UO1 + static_cast<int>(i), r, v.uo[i]);
        // The mark is applied anew in each pass until clearGivenUp forgets it.
        if (givenUp_.count(r)) showGivenUp(r);
    }
}

// The old mark goes first, because a row holds only one and clearGivenUp also empties lblMsg,
// which would wipe the new message. Register 101 with value 4 given up for meter 2 puts "NG" on
// the RST cell of row 3. A meter outside the grid, or a register without a cell, still gets its
// message.
void frmZQ540_Multi::RequestGivenUp(const GivenUpRequest& g) {
    const int row = g.meter + 1;
    if (row >= 1 && row <= rows_) clearGivenUp(row);
    lblMsg->setText(QString::fromStdString(GivenUpLine(g)));
    if (row < 1 || row > rows_) return;
    const int col = MultiGivenUpColumn(g.regs, g.values);
    if (col < 0) return;
    givenUp_[row] = col;
    showGivenUp(row);
}

// The row must already be in givenUp_: the lookup by [] would otherwise insert column 0 and mark
// that cell.
void frmZQ540_Multi::showGivenUp(int row) {
    const int col = givenUp_[row];
    if (MonTable.kind(col, row) == CellKind::Button) {
        MonTable.setText(col, row, "NG");
        MonTable.setForeColor(col, row, kLampLit);
    } else {
        MonTable.setBackColor(col, row, kLampLit);
    }
}

// lblMsg is shared by the whole grid, so it is emptied even if this row has no mark of its own.
void frmZQ540_Multi::clearGivenUp(int row) {
    lblMsg->clear();
    const auto it = givenUp_.find(row);
    if (it == givenUp_.end()) return;
    const int col = it->second;
    givenUp_.erase(it);
    if (MonTable.kind(col, row) == CellKind::Button) {
        MonTable.setText(col, row, "");
        MonTable.setForeColor(col, row, kBlack);
    } else {
        MonTable.setBackColor(col, row, kWhite);
    }
}

// Header rows have negative numbers, so the range check drops clicks on them too.
void frmZQ540_Multi::sprdMon_ButtonClicked(int col, int row) {
    if (row < 1 || row > rows_) return;
    const std::optional<RunButton> b = MultiButtonOf(col);
    if (!b) return;
    // The row's lamps must be its meter's, read in this port session, and
    // the meter still polled: else the direction would be a guess.
    if (RunButtonJudgesLamps(*b)) {
        const auto it = lampsReadIn_.find(row);
        if (it == lampsReadIn_.end() || !ShownRowStillRead(m_, row, it->second)) {
            dialogs_.messageBox(QString::fromUtf8(kNotReadMessage));
            return;
        }
    }
    // The lamps come from the grid and not from MonitorTable, so the write follows what the user
    // saw when pressing, even if a newer poll has arrived since.
    const std::optional<WriteEntry> e = MultiButtonWrite(col, LampsFromGrid(MonTable, row));
    if (!e) return;
    // Reached only when a write follows; a refused press leaves the earlier mark and message
    // standing.
    clearGivenUp(row);
    QueueMeterWrite(m_, {*e}, row - 1, ReqMeterCommand);
}

void frmZQ540_Multi::sprdMon_Click(int col, int row) {
    if (row < 1 || row > rows_) return;
    const QString rowText = QString::number(row);
    // The mark goes as soon as the dialog is opened, even if the user then cancels it.
    if (col == MultiCol::PTN || col == MultiCol::SVNO || col == MultiCol::TSV) clearGivenUp(row);
    if (col == MultiCol::PTN) {
        frmZQ540_Multi_PTN dlg(m_, clock_, dialogs_, this);
        // The row must be in lblRow before the dialog runs, since its loader reads the label
        // shortly after opening.
        dlg.lblRow->setText(rowText);
        runModal_(dlg);
    } else if (col == MultiCol::SVNO || col == MultiCol::TSV) {
        frmZQ540_Multi_SV dlg(m_, clock_, dialogs_, this);
        dlg.lblRow->setText(rowText);
        runModal_(dlg);
    }
}

void frmZQ540_Multi::btnClose_Click() {
    // Rejecting a dialog only hides it, so the refresh is stopped here instead of running on
    // behind a closed window.
    tmrRefresh_->setEnabled(false);
    reject();
}

bool frmZQ540_Multi::eventFilter(QObject* watched, QEvent* event) {
    // The keyboard works the current cell as a click would: the space bar
    // presses a button cell, Enter opens the dialog of a pattern or SV cell.
    if (watched == sprdMon->tableView() && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const QModelIndex idx = sprdMon->tableView()->currentIndex();
        // Enter on the number pad carries KeypadModifier, which is therefore ignored; combinations
        // with Shift, Ctrl or Alt keep their usual meaning.
        if (idx.isValid() && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Model indexes count from 0 and the grid's cells from 1: index row 2, column 4 is the
            // RUN/HOLD cell (column 5) of row 3.
            const int col = idx.column() + 1, row = idx.row() + 1;
            if (k->key() == Qt::Key_Space && MonTable.kind(col, row) == CellKind::Button) {
                sprdMon_ButtonClicked(col, row);
                // Consuming the key keeps the table view and the dialog from acting on it as well.
                return true;
            }
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            if (enter && (col == MultiCol::PTN || col == MultiCol::SVNO || col == MultiCol::TSV)) {
                sprdMon_Click(col, row);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace zq
