/*
 * Shows the selected meter's row of MonitorTable and turns clicks and typed values into queued
 * register writes. A timer tick calls Display(), which notes whose values it shows (address and
 * port session), decodes the row into labels, lamps and picture, and keeps the lamps in lamps_.
 * The buttons that judge the lamps and the TSV box work from that displayed state, so they ask
 * ShowsReadValues() first and refuse while it is false. Writes pass through QueueWrite() and then
 * the writeQueued hook. The edit boxes are children of their labels, opened by a click and hidden
 * on commit or loss of focus.
 */
#include "SingleMeterPanel.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

#include "Chart.h"
#include "Clock.h"
#include "Dialogs.h"
#include "Numbers.h"
#include "ProgramFolder.h"
#include "mdlZQ540.h"

namespace zq {

namespace {

constexpr int kRefreshMs = 500;
// Captions of the three click-to-edit fields; a refusal names its field by them.
constexpr const char* kPtnCaption = "PTN";
constexpr const char* kSvNoCaption = "SV NO";
constexpr const char* kTsvCaption = "TSV";
const QColor kLampOn(0, 230, 0);
const QColor kAlarmOn(255, 40, 40);

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

}  // namespace

// ---- ClickLabel / MyText ------------------------------------------------------------

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    // The click is reported on the press, not the release, and for the left button alone.
    if (event->button() == Qt::LeftButton) emit clicked();
}

void MyText::ShowWith(const QString& text) {
    old_ = text;
    setText(text);
    // The box is a child of its label, so the parent's rect() in local coordinates covers the
    // label exactly. It is taken at each showing because the layout may have resized the label
    // since.
    if (QWidget* p = parentWidget()) setGeometry(p->rect());
    show();
    raise();
    // Without the focus no focusOutEvent() would follow, and that event is what closes the box
    // when the user goes elsewhere. The selected text is replaced by the first key typed.
    setFocus(Qt::MouseFocusReason);
    selectAll();
}

void MyText::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The check comes first because its handler may rewrite the text; text() is read after it,
        // so the commit carries the corrected text.
        emit inputCheck();
        emit commit(old_, text());
        // QLineEdit does not see Enter here, and the accepted event does not travel on to the
        // parent widget.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void MyText::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    emit lostFocus();
}

// ---- the panel ---------------------------------------------------------------------------

SingleMeterPanel::SingleMeterPanel(mdlZQ540& m, Clock& clock, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), pictureFolder(installFolder()), m_(m), dialogs_(dialogs), tmrRefresh_(clock.createTimer()) {
    setObjectName("picSingle");
    buildUi();
    tmrRefresh_->setInterval(kRefreshMs);
    // The timer starts stopped; SetRefreshEnabled(true) sets it going.
    tmrRefresh_->setEnabled(false);
    tmrRefresh_->setHandler([this] { tmrRefresh_Timer(); });
}

SingleMeterPanel::~SingleMeterPanel() {
    // The handler captures this, so it is stopped and unhooked before any member is destroyed.
    tmrRefresh_->setEnabled(false);
    tmrRefresh_->setHandler(nullptr);
}

// Runs once, from the constructor, before any tick can touch the labels. Each control gets a Qt
// parent and is deleted with it, so the member pointers own nothing.
void SingleMeterPanel::buildUi() {
    // Returns the pointer in its own type, so a ClickLabel or MyText can be named and assigned in
    // one expression.
    auto named = [](auto* w, const char* name) {
        w->setObjectName(name);
        return w;
    };
    auto valueLabel = [&](QLabel* l, int pointSize) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = l->font();
        f.setPointSize(pointSize);
        f.setBold(true);
        l->setFont(f);
        // The width follows the font: 20 points give 140 pixels, 12 points give 84.
        l->setMinimumWidth(pointSize * 7);
        return l;
    };

    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    root->addLayout(top);

    // Values: PV, SV, MV with their units.
    auto* values = new QGridLayout;
    top->addLayout(values);
    // Every field starts empty: nothing has been read from a meter yet.
    lblPV = valueLabel(named(new QLabel(this), "lblPV"), 20);
    lblSV = valueLabel(named(new QLabel(this), "lblSV"), 16);
    lblMV = valueLabel(named(new QLabel(this), "lblMV"), 12);
    lblUnit[0] = named(new QLabel(this), "lblUnit0");
    lblUnit[1] = named(new QLabel(this), "lblUnit1");
    values->addWidget(new QLabel("PV", this), 0, 0);
    values->addWidget(lblPV, 0, 1);
    values->addWidget(lblUnit[0], 0, 2);
    values->addWidget(new QLabel("SV", this), 1, 0);
    values->addWidget(lblSV, 1, 1);
    values->addWidget(lblUnit[1], 1, 2);
    values->addWidget(new QLabel("MV", this), 2, 0);
    values->addWidget(lblMV, 2, 1);
    values->addWidget(new QLabel("%", this), 2, 2);

    // Pattern data and the pattern state picture.
    auto* pattern = new QGridLayout;
    top->addLayout(pattern);
    lblCPTN = named(new ClickLabel(this), "lblCPTN");
    lblCPTN->setToolTip(QStringLiteral("클릭하면 시작 PTN 수정 가능"));
    lblCSEG = named(new QLabel(this), "lblCSEG");
    lblTime_RUN = named(new QLabel(this), "lblTime_RUN");
    lblTime_Rest = named(new QLabel(this), "lblTime_Rest");
    lblSVNO = named(new ClickLabel(this), "lblSVNO");
    lblTSV = named(new ClickLabel(this), "lblTSV");
    // The order here is the order of the grid rows. The click labels are held as plain QLabel
    // pointers, which is enough for framing and placing them.
    const std::array<std::pair<const char*, QLabel*>, 6> rows = {{{kPtnCaption, lblCPTN},
                                                                  {"SEG", lblCSEG},
                                                                  {"Run Time", lblTime_RUN},
                                                                  {"Rest Time", lblTime_Rest},
                                                                  {kSvNoCaption, lblSVNO},
                                                                  {kTsvCaption, lblTSV}}};
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        QLabel* field = rows[static_cast<std::size_t>(i)].second;
        field->setFrameShape(QFrame::Panel);
        field->setFrameShadow(QFrame::Sunken);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setMinimumSize(80, 22);
        pattern->addWidget(new QLabel(rows[static_cast<std::size_t>(i)].first, this), i, 0);
        pattern->addWidget(field, i, 1);
    }
    imgUpDn = named(new QLabel(this), "imgUpDn");
    imgUpDn->setFixedSize(40, 40);
    imgUpDn->setAlignment(Qt::AlignCenter);
    // Spans two rows, beside PTN and SEG.
    pattern->addWidget(imgUpDn, 0, 2, 2, 1);

    // The edit boxes lie hidden over their fields.
    txtPTN = named(new MyText(lblCPTN), "txtPTN");
    txtSVNO = named(new MyText(lblSVNO), "txtSVNO");
    txtTSV = named(new MyText(lblTSV), "txtTSV");
    for (MyText* box : {txtPTN, txtSVNO, txtTSV}) box->hide();
    // The panel is the context object of these connections, so they end with it. The lambdas call
    // the same public handlers that other code can call directly.
    connect(lblCPTN, &ClickLabel::clicked, this, [this] { lblCPTN_Click(); });
    connect(lblSVNO, &ClickLabel::clicked, this, [this] { lblSVNO_Click(); });
    connect(lblTSV, &ClickLabel::clicked, this, [this] { lblTSV_Click(); });
    connect(txtPTN, &MyText::inputCheck, this, [this] { txtPTN_InputCheck(); });
    connect(txtPTN, &MyText::commit, this, [this](const QString& o, const QString& n) { txtPTN_Commit(o, n); });
    connect(txtPTN, &MyText::lostFocus, this, [this] { txtPTN_LostFocus(); });
    connect(txtSVNO, &MyText::inputCheck, this, [this] { txtSVNO_InputCheck(); });
    connect(txtSVNO, &MyText::commit, this, [this](const QString& o, const QString& n) { txtSVNO_Commit(o, n); });
    connect(txtSVNO, &MyText::lostFocus, this, [this] { txtSVNO_LostFocus(); });
    connect(txtTSV, &MyText::inputCheck, this, [this] { txtTSV_InputCheck(); });
    connect(txtTSV, &MyText::commit, this, [this](const QString& o, const QString& n) { txtTSV_Commit(o, n); });
    connect(txtTSV, &MyText::lostFocus, this, [this] { txtTSV_LostFocus(); });

    // Lamp rows: a shape and its caption per lamp.
    auto lamp = [&](const QString& name, const QColor& on) {
        auto* s = new QLabel(this);
        s->setObjectName(name);
        s->setFixedSize(14, 14);
        s->setFrameShape(QFrame::Box);
        QPalette p = s->palette();
        // The lit colour is put in the palette once; from then on a lamp is switched only by
        // filling its background or not, as setLamp() does.
        p.setColor(QPalette::Window, on);
        s->setPalette(p);
        s->setAutoFillBackground(false);  // dark: transparent
        return s;
    };
    auto lampBox = [&](const char* title) {
        auto* box = new QGroupBox(title, this);
        top->addWidget(box);
        return box;
    };
    {
        auto* box = lampBox("NOW");
        auto* g = new QGridLayout(box);
        for (int i = 0; i < 7; ++i)
            shpNOW[static_cast<std::size_t>(i)] = lamp(QString("shpNOW%1").arg(i), kLampOn);
        int r = 0;
        // The array index stays the lamp's number, while its row on screen comes from kNowOrder.
        // Display() can therefore light shpNOW[i] without knowing the layout.
        for (int idx : kNowOrder) {
            g->addWidget(shpNOW[static_cast<std::size_t>(idx)], r, 0);
            g->addWidget(new QLabel(kNowCaptions[static_cast<std::size_t>(idx)], box), r, 1);
            ++r;
        }
    }
    auto fillRow = [&](auto& shapes, const auto& captions, const char* prefix, const char* title,
                       const QColor& on, int perColumn) {
        auto* box = lampBox(title);
        auto* g = new QGridLayout(box);
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            shapes[i] = lamp(QString("%1%2").arg(prefix).arg(i), on);
            // Fills downwards, then starts a new pair of columns for shape and caption. With 5 per
            // column, lamp 7 lands in row 7 % 5 = 2 and column 2 * (7 / 5) = 2, its caption in
            // column 3.
            const int r = static_cast<int>(i) % perColumn;
            const int c = 2 * (static_cast<int>(i) / perColumn);
            g->addWidget(shapes[i], r, c);
            g->addWidget(new QLabel(captions[i], box), r, c + 1);
        }
    };
    fillRow(shpALM, kAlmCaptions, "shpALM", "ALM", kAlarmOn, 7);
    fillRow(shpUO, kUoCaptions, "shpUO", "UO", kLampOn, 5);
    fillRow(shpDI, kDiCaptions, "shpDI", "DI", kLampOn, 7);

    // Run-control buttons.
    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    auto button = [&](const char* caption, const char* name, RunButton b) {
        auto* btn = new QPushButton(caption, this);
        btn->setObjectName(name);
        buttons->addWidget(btn);
        // The button code is captured by value, since the click comes long after this lambda has
        // returned.
        connect(btn, &QPushButton::clicked, this, [this, b] { runButton(b); });
        return btn;
    };
    btnRun = button("&RUN/HOLD", "btnRun", RunButton::Run);
    btnRST = button("RS&T", "btnRST", RunButton::RST);
    btnFIX = button("&FIX", "btnFIX", RunButton::FIX);
    btnSTP = button("&STEP", "btnSTP", RunButton::STP);
    btnMAN = button("&AUTO/MAN", "btnMAN", RunButton::MAN);
    btnAT = button("AT", "btnAT", RunButton::AT);
    lblATOnly = named(new QLabel("AT(Only ZQ540)", this), "lblATOnly");
    buttons->addWidget(lblATOnly);
    buttons->addStretch(1);

    // Trend area.
    trendBar = named(new QWidget(this), "trendBar");
    auto* trendRow = new QHBoxLayout(trendBar);
    trendRow->setContentsMargins(0, 0, 0, 0);
    root->addWidget(trendBar);
    Chart1 = named(new Chart(this), "Chart1");
    Chart1->setMinimumHeight(220);
    // The stretch of 1 gives the chart the spare height when the window grows.
    root->addWidget(Chart1, 1);
}

// ---- the tick ---------------------------------------------------------------------------

void SingleMeterPanel::SetRefreshEnabled(bool on) {
    // During a tick only the wish is noted; the tick reads it at its end. Starting the timer here
    // at that moment would let it run while the tick is still busy.
    refreshWanted_ = on;
    if (!inTick_) tmrRefresh_->setEnabled(on);
}

void SingleMeterPanel::tmrRefresh_Timer() {
    // Turns away a second entry, such as a hook calling this public handler from within the tick.
    if (inTick_) return;
    inTick_ = true;
    tmrRefresh_->setEnabled(false);
    Display();
    // Calling an empty std::function throws, so each hook is tested first.
    if (trendStep) trendStep();
    if (logStep) logStep();
    inTick_ = false;
    // Going offline during the tick keeps the timer off.
    if (refreshWanted_) tmrRefresh_->setEnabled(true);
}

void SingleMeterPanel::setIfChanged(QLabel* label, const std::string& text) {
    const QString t = qs(text);
    // Most ticks bring the same text; skipping those spares the label needless layout and repaint
    // work.
    if (label->text() != t) label->setText(t);
}

void SingleMeterPanel::setLamp(QLabel* lamp, bool lit) {
    // The fill flag doubles as the lamp's state, so no separate record of lit lamps has to be kept
    // in step with the screen.
    if (lamp->autoFillBackground() != lit) {
        lamp->setAutoFillBackground(lit);
        lamp->update();
    }
}

void SingleMeterPanel::showPicture(int index) {
    if (index == pictureShown_) return;
    QPixmap pic;
    // A missing or unreadable file leaves the picture shown.
    if (!pic.load(qs(pictureFolder + "/" + PictureFile(index)), "BMP")) return;
    imgUpDn->setPixmap(pic);
    pictureShown_ = index;
}

bool SingleMeterPanel::ShowsSelectedMeter() const {
    // Address 0 is tested first because it marks an empty panel and would otherwise match a
    // selection of 0. The session matters too: values shown from address 3 in session 1 stop
    // counting in session 2, though the address still agrees.
    return shownAddr_ != 0 && shownAddr_ == m_.gSelAddr && shownSession_ == m_.gPortSession;
}

bool SingleMeterPanel::ShowsReadValues() const {
    if (!ShowsSelectedMeter()) return false;
    const int k = m_.MeterIndexOf(m_.gSelAddr);
    // Meter indexes count from 0 and table rows from 1, hence k + 1. A negative index means the
    // link no longer has this address.
    return k >= 0 && ShownRowStillRead(m_, k + 1, shownSession_);
}

// Ends in one of three ways: no row found keeps or clears the panel, a row without read values
// clears it, and a read row is shown in full.
void SingleMeterPanel::Display() {
    const int row = FindSelectedRow(m_.MonitorTable, m_.gSelAddr);
    if (row < 0) {
        // A failed poll of the meter shown leaves the panel as it stands;
        // what another meter or an earlier port session left is taken away.
        if (!ShowsSelectedMeter()) ShowNothingRead();
        return;
    }
    // Answered the scan but not yet polled, or dropped by a later scan: no
    // value of this meter is at hand, so none is shown and no lamp is lit.
    if (!RowRead(m_, row)) {
        ShowNothingRead();
        return;
    }
    // Noted only on the path that fills the fields. From here ShowsSelectedMeter() holds until the
    // selection or session changes or the panel is emptied.
    shownAddr_ = m_.gSelAddr;
    shownSession_ = m_.gPortSession;
    // The PV text still on screen is an input of the decoding, so this must run before lblPV is
    // set.
    const PanelView v = DecodeMonitorRow(m_.MonitorTable, row, ss(lblPV->text()));
    // The unit is optional, as is the picture below: when the decoding gives none, the one on
    // screen stays.
    if (v.unit) {
        lblUnit[0]->setText(qs(*v.unit));
        lblUnit[1]->setText(qs(*v.unit));
    }
    gDecPoint = v.decPoint;
    setIfChanged(lblPV, v.pv);
    setIfChanged(lblSV, v.sv);
    setIfChanged(lblMV, v.mv);
    // Kept for runButton(), which then judges the very lamps the user sees rather than a newer
    // state of the table.
    lamps_ = v.lamps;
    for (std::size_t i = 0; i < shpALM.size(); ++i) setLamp(shpALM[i], lamps_.ALM[i]);
    for (std::size_t i = 0; i < shpUO.size(); ++i) setLamp(shpUO[i], lamps_.UO[i]);
    for (std::size_t i = 0; i < shpDI.size(); ++i) setLamp(shpDI[i], lamps_.DI[i]);
    for (std::size_t i = 0; i < shpNOW.size(); ++i) setLamp(shpNOW[i], lamps_.NOW[i]);
    lblCPTN->setText(qs(v.ptn));
    lblCSEG->setText(qs(v.seg));
    lblTime_RUN->setText(qs(v.runTime));
    lblTime_Rest->setText(qs(v.restTime));
    if (v.picture) showPicture(*v.picture);
    lblSVNO->setText(qs(v.svno));
    setIfChanged(lblTSV, v.tsv);
}

void SingleMeterPanel::ShowNothingRead() {
    // Address 0 alone makes ShowsSelectedMeter() false, so the session can keep its old value.
    shownAddr_ = 0;
    gDecPoint = 0;  // no meter's decimals are known: the trend's axis takes none
    // The list type is spelled out because it mixes QLabel and ClickLabel pointers, from which the
    // compiler could not deduce one element type.
    for (QLabel* l : std::initializer_list<QLabel*>{lblPV, lblSV, lblMV, lblUnit[0], lblUnit[1], lblCPTN, lblCSEG,
                                                    lblTime_RUN, lblTime_Rest, lblSVNO, lblTSV})
        setIfChanged(l, std::string());
    if (pictureShown_ != -1) {
        imgUpDn->clear();
        // With -1 the next showPicture() loads its file even if the index is the one just cleared;
        // without it the early return would leave the field blank.
        pictureShown_ = -1;
    }
    lamps_ = LampState{};
    for (QLabel* l : shpALM) setLamp(l, false);
    for (QLabel* l : shpUO) setLamp(l, false);
    for (QLabel* l : shpDI) setLamp(l, false);
    for (QLabel* l : shpNOW) setLamp(l, false);
}

// ---- run control --------------------------------------------------------------------

void SingleMeterPanel::runButton(RunButton b) {
    // A direction worked out from lamps nobody read could be the wrong one.
    if (RunButtonJudgesLamps(b) && !ShowsReadValues()) {
        dialogs_.messageBox(qs(kNotReadMessage));
        return;
    }
    QueueWrite(m_, RunButtonWrite(b, lamps_));
    // The hook comes after the queueing, so whoever it wakes finds the write already in the list.
    if (writeQueued) writeQueued();
}

// These handlers take the same path as a real click on the button, including the refusal while
// nothing has been read.
void SingleMeterPanel::btnRun_Click() { runButton(RunButton::Run); }
void SingleMeterPanel::btnRST_Click() { runButton(RunButton::RST); }
void SingleMeterPanel::btnFIX_Click() { runButton(RunButton::FIX); }
void SingleMeterPanel::btnSTP_Click() { runButton(RunButton::STP); }
void SingleMeterPanel::btnMAN_Click() { runButton(RunButton::MAN); }
void SingleMeterPanel::btnAT_Click() { runButton(RunButton::AT); }

void SingleMeterPanel::lblCPTN_Click() {
    // The start pattern of the selected meter's row, whatever the field shows;
    // nothing while the panel has no values read from that meter.
    const int row = m_.gSelMeter + 1;
    // gSelMeter counts from 0 and the rows from 1: meter 0 is row 1. A value of -1 gives row 0,
    // which the test turns away, and the box opens empty.
    const bool valid = row >= 1 && row <= m_.MonitorTable.maxRows() && ShowsReadValues();
    txtPTN->ShowWith(valid ? qs(m_.MonitorTable.text(MonCol::CMPT, row)) : QString());
}

// Unlike the PTN box, this one and the TSV box start from the text their field shows, which is
// empty while nothing has been read.
void SingleMeterPanel::lblSVNO_Click() { txtSVNO->ShowWith(lblSVNO->text()); }
void SingleMeterPanel::lblTSV_Click() { txtTSV->ShowWith(lblTSV->text()); }

// Shared end of the three edit boxes. Only a text without a number keeps the box open; any other
// result hides it, with or without a write. Other refusals are not told here, so a caller that
// wants a message must look at c.refusal itself.
void SingleMeterPanel::commit(const BoxCommit& c, MyText* box, const char* caption) {
    if (c.refusal == BoxRefusal::NoNumber) {
        // Nothing is written: the box stays open with its text for a number.
        dialogs_.messageBox(qs(noNumberText(caption)));
        // The message took the focus, which hid the box: show it again.
        box->show();
        box->raise();
        box->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (c.write) {
        QueueWrite(m_, *c.write);
        if (writeQueued) writeQueued();
    }
    // Hiding a box that has the focus makes Qt take the focus away, so the LostFocus handler may
    // call hide() again; on a hidden box that does nothing.
    box->hide();
}

void SingleMeterPanel::txtPTN_InputCheck() {
    const QString t = qs(CheckPatternText(ss(txtPTN->text())));
    // Set only on a difference, because setText() moves the cursor and drops the selection and
    // undo history.
    if (t != txtPTN->text()) txtPTN->setText(t);
}

void SingleMeterPanel::txtPTN_Commit(const QString&, const QString&) {
    // The two texts of the signal are not needed: the check ran just before, and the box still
    // holds its result.
    commit(CommitPattern(ss(txtPTN->text())), txtPTN, kPtnCaption);
}

// Typed text that was not confirmed by Enter is dropped; the next click presets the box anew.
void SingleMeterPanel::txtPTN_LostFocus() { txtPTN->hide(); }

void SingleMeterPanel::txtSVNO_InputCheck() {
    const QString t = qs(CheckSvNoText(ss(txtSVNO->text())));
    if (t != txtSVNO->text()) txtSVNO->setText(t);
}

void SingleMeterPanel::txtSVNO_Commit(const QString&, const QString&) {
    // Works as the PTN commit does; the caption only names the field in a refusal.
    commit(CommitSvNo(ss(txtSVNO->text())), txtSVNO, kSvNoCaption);
}

void SingleMeterPanel::txtSVNO_LostFocus() { txtSVNO->hide(); }

// Nothing is corrected beforehand: the text reaches CommitTargetSv() as typed, since its range can
// be judged only together with the meter's decimals.
void SingleMeterPanel::txtTSV_InputCheck() {}

void SingleMeterPanel::txtTSV_Commit(const QString&, const QString&) {
    // The register comes from the SV number shown and the scale from the
    // meter's DP-P: both must have been read from the selected meter.
    if (!ShowsReadValues()) {
        dialogs_.messageBox(qs(kNotReadMessage));
        txtTSV->hide();
        return;
    }
    const int row = m_.gSelMeter + 1;
    const bool valid = row >= 1 && row <= m_.MonitorTable.maxRows();
    // The decimals come from the table row at this moment, not from gDecPoint, which dates from
    // the last display. A row outside the table counts as 0 decimals.
    const std::int64_t dp = valid ? WholeNumber(m_.MonitorTable.text(MonCol::DPP, row)) : 0;
    const BoxCommit c = CommitTargetSv(ss(txtTSV->text()), ss(lblSVNO->text()), dp);
    commit(c, txtTSV, kTsvCaption);
    // An SV number outside 1..4 names no set value: nothing is written, silently.
    if (c.refusal == BoxRefusal::Range) dialogs_.messageBox(qs(TsvRangeMessage(ClampDecPoint(dp))));
}

// Also runs when a message box takes the focus during a commit, which is why commit() shows the
// box again after a text without a number.
void SingleMeterPanel::txtTSV_LostFocus() { txtTSV->hide(); }

}  // namespace zq
