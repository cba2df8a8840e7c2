/*
 * Builds the modal form for one segment of a pattern, fills it from the editor's grid and writes
 * it back to the segment table on OK. The constructor ends by arming a timer whose handler calls
 * LoadSegment; that turns grid texts into a SegmentForm, shows it, and records what the boxes then
 * hold. OK goes the other way: clamp the typed times, read the controls into a form, check it,
 * build the block texts and store them. The recorded box texts, touched_ and loaded_ together
 * decide whether a time is rebuilt from its boxes or written back exactly as stored, so they must
 * be renewed together on a load.
 */
#include "frmZQ540_PTN_SEG.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Clock.h"
#include "DialogParts.h"
#include "Dialogs.h"
#include "Numbers.h"
#include "PanelLogic.h"
#include "PatternEditorLogic.h"
#include "PatternEditorAccess.h"
#include "mdlZQ540.h"

namespace zq {

namespace {

// Key of the dynamic property in which LoadSegment leaves each box's loaded text. typedInto
// compares by content, so typing a change and then typing the old text back counts as not typed.
constexpr const char* kLoadedText = "zqLoadedText";

// Whether the user changed a box's text from what the loader put there.
bool typedInto(const QLineEdit* box) { return box->text() != box->property(kLoadedText).toString(); }

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

QLineEdit* timeBox(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setFixedWidth(40);
    box->setAlignment(Qt::AlignRight);
    return box;
}

}  // namespace

// Widgets are created first, then the timer, then the connections, and Form_Load runs last because
// it fills the combo boxes and arms the timer. Widgets get a Qt parent that deletes them; the
// timer is held by a unique_ptr instead.
frmZQ540_PTN_SEG::frmZQ540_PTN_SEG(mdlZQ540& m, Clock& clock, Dialogs& dialogs,
                                   PatternEditorAccess& editor, QWidget* parent)
    : QDialog(parent), m_(m), dialogs_(dialogs), editor_(editor) {
    setWindowTitle(QStringLiteral("SEG Data"));
    setModal(true);

    auto* top = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    top->addLayout(fields);

    // This label is also input: LoadSegment and btnOK_Click both parse the segment number from its
    // text, so it must hold a plain number.
    lblSEG_NO = new QLabel(this);
    lblSEG_NO->setObjectName(QStringLiteral("lblSEG_NO"));
    lblSEG_NO->setFrameShape(QFrame::Panel);
    lblSEG_NO->setFrameShadow(QFrame::Sunken);
    lblSEG_NO->setMinimumWidth(40);
    fields->addWidget(new QLabel(QStringLiteral("SEG NO."), this), 0, 0);
    fields->addWidget(lblSEG_NO, 0, 1, 1, 2, Qt::AlignLeft);

    txtSV = new QLineEdit(this);
    txtSV->setObjectName(QStringLiteral("txtSV"));
    fields->addWidget(new QLabel(QStringLiteral("Set Value"), this), 1, 0);
    fields->addWidget(new QLabel(QStringLiteral("SV"), this), 1, 1);
    fields->addWidget(txtSV, 1, 2, 1, 4);

    fields->addWidget(new QLabel(QStringLiteral("Segment Time"), this), 2, 0);
    fields->addWidget(new QLabel(QStringLiteral("TM"), this), 2, 1);
    auto* tmRow = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        txtTM[i] = timeBox(this);
        txtTM[i]->setObjectName(QStringLiteral("txtTM%1").arg(i));
        lblTMU[i] = new QLabel(i == 0 ? QStringLiteral("h") : QStringLiteral("m"), this);
        tmRow->addWidget(txtTM[i]);
        tmRow->addWidget(lblTMU[i]);
    }
    chbTM = new QCheckBox(QStringLiteral("OFF"), this);
    chbTM->setObjectName(QStringLiteral("chbTM"));
    tmRow->addWidget(chbTM);
    tmRow->addStretch();
    fields->addLayout(tmRow, 2, 2, 1, 4);

    cmbPID = new QComboBox(this);
    cmbPID->setObjectName(QStringLiteral("cmbPID"));
    // An editable combo box accepts a text that is not in its list, so a stored value outside 1 to
    // 4 can still be shown. The price is that the user can type anything, which CheckSegmentTexts
    // has to catch on OK.
    cmbPID->setEditable(true);
    fields->addWidget(new QLabel(QStringLiteral("PID NO. Select"), this), 3, 0);
    fields->addWidget(new QLabel(QStringLiteral("PID"), this), 3, 1);
    fields->addWidget(cmbPID, 3, 2, 1, 2, Qt::AlignLeft);

    fields->addWidget(new QLabel(QStringLiteral("ALM NO. Select"), this), 4, 0);
    fields->addWidget(new QLabel(QStringLiteral("ALM"), this), 4, 1);
    auto* almRow = new QHBoxLayout;
    ckAlarmOff = new QCheckBox(QStringLiteral("OFF"), this);
    ckAlarmOff->setObjectName(QStringLiteral("ckAlarmOff"));
    almRow->addWidget(ckAlarmOff);
    for (int i = 0; i < 4; ++i) {
        ckAlarm[i] = new QCheckBox(QString::number(i + 1), this);
        ckAlarm[i]->setObjectName(QStringLiteral("ckAlarm%1").arg(i + 1));
        almRow->addWidget(ckAlarm[i]);
    }
    cmbALM = new QComboBox(this);
    cmbALM->setObjectName(QStringLiteral("cmbALM"));
    cmbALM->setEditable(true);
    almRow->addWidget(cmbALM);
    almRow->addStretch();
    fields->addLayout(almRow, 4, 2, 1, 4);

    // Time signals: switch, ON time and OFF time in two parts each.
    auto* tsBox = new QGroupBox(this);
    auto* ts = new QGridLayout(tsBox);
    ts->addWidget(new QLabel(QStringLiteral("ON/OFF"), tsBox), 0, 0);
    ts->addWidget(new QLabel(QStringLiteral("ON Time"), tsBox), 0, 1, 1, 4, Qt::AlignHCenter);
    ts->addWidget(new QLabel(QStringLiteral("OFF Time"), tsBox), 0, 5, 1, 4, Qt::AlignHCenter);
    // Each signal takes one grid row below the heading row: column 0 the switch, columns 1 to 4
    // the ON time with its unit labels, columns 5 to 8 the OFF time. The two headings span four
    // columns each to match.
    for (int i = 0; i < kTimeSignals; ++i) {
        chbTS[i] = new QCheckBox(QStringLiteral("TS%1").arg(i + 1), tsBox);
        chbTS[i]->setObjectName(QStringLiteral("chbTS%1").arg(i));
        txtTS_OnH[i] = timeBox(tsBox);
        txtTS_OnL[i] = timeBox(tsBox);
        txtTS_OffH[i] = timeBox(tsBox);
        txtTS_OffL[i] = timeBox(tsBox);
        txtTS_OnH[i]->setObjectName(QStringLiteral("txtTS_OnH%1").arg(i));
        txtTS_OnL[i]->setObjectName(QStringLiteral("txtTS_OnL%1").arg(i));
        txtTS_OffH[i]->setObjectName(QStringLiteral("txtTS_OffH%1").arg(i));
        txtTS_OffL[i]->setObjectName(QStringLiteral("txtTS_OffL%1").arg(i));
        lblTMU_OnH[i] = new QLabel(QStringLiteral("h"), tsBox);
        lblTMU_OnL[i] = new QLabel(QStringLiteral("m"), tsBox);
        lblTMU_OffH[i] = new QLabel(QStringLiteral("h"), tsBox);
        lblTMU_OffL[i] = new QLabel(QStringLiteral("m"), tsBox);
        const int r = i + 1;
        ts->addWidget(chbTS[i], r, 0);
        ts->addWidget(txtTS_OnH[i], r, 1);
        ts->addWidget(lblTMU_OnH[i], r, 2);
        ts->addWidget(txtTS_OnL[i], r, 3);
        ts->addWidget(lblTMU_OnL[i], r, 4);
        ts->addWidget(txtTS_OffH[i], r, 5);
        ts->addWidget(lblTMU_OffH[i], r, 6);
        ts->addWidget(txtTS_OffL[i], r, 7);
        ts->addWidget(lblTMU_OffL[i], r, 8);
        // The time boxes start disabled, in step with the unticked switches, until ShowForm or
        // chbTS_Click enables them.
        for (QLineEdit* b : {txtTS_OnH[i], txtTS_OnL[i], txtTS_OffH[i], txtTS_OffL[i]}) b->setEnabled(false);
    }
    top->addWidget(tsBox);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOK->setDefault(true);
    top->addLayout(makeButtonRow({btnOK, btnCancel}));

    // The delay leaves the opener time to set lblSEG_NO after construction. The handler switches
    // the timer off before loading, so one arming gives one load and no later tick overwrites what
    // the user has typed.
    tmrRefresh = clock.createTimer();
    tmrRefresh->setInterval(50);
    tmrRefresh->setHandler([this] {
        tmrRefresh->setEnabled(false);
        LoadSegment();
    });

    // The switches are connected through clicked, which Qt does not emit for setChecked. ShowForm
    // can therefore set them during a load without marking a time as touched or clearing boxes.
    connect(chbTM, &QCheckBox::clicked, this, [this] {
        touch(0);
        chbTM_Click();
    });
    connect(ckAlarmOff, &QCheckBox::clicked, this, [this] { ckAlarmOff_Click(); });
    for (int i = 0; i < kTimeSignals; ++i)
        connect(chbTS[i], &QCheckBox::clicked, this, [this, i] {
            // Signal i owns times 1 + 2i (ON) and 2 + 2i (OFF), time 0 being TM. For TS3, i is 2
            // and the marks go to times 5 and 6. Both are marked because a click on the switch
            // affects both times.
            touch(1 + 2 * i);
            touch(2 + 2 * i);
            chbTS_Click(i);
        });
    // The time boxes' check when the user's input is taken; a box the user
    // did not type into keeps its loaded text (a loaded 166:39 stays).
    for (int k = 0; k < kSegmentTimes; ++k)
        for (int part = 0; part < 2; ++part) {
            // The loops reach both boxes of TM and of each signal's ON and OFF time. Box and bound
            // are captured by value since both are locals of the loop.
            QLineEdit* box = timeBoxOf(k, part);
            const int max = part == 0 ? 99 : 59;
            connect(box, &QLineEdit::editingFinished, this, [box, max] {
                if (typedInto(box)) box->setText(q(ClampTimePart(s(box->text()), max)));
            });
        }
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    Form_Load();
}

// Defined here because the header only forward-declares Timer, and the unique_ptr needs the
// complete type to delete it.
frmZQ540_PTN_SEG::~frmZQ540_PTN_SEG() = default;

// A selected meter outside gMeterOpt gives 0, which is not kSingleAlarmOption, so the dialog then
// uses the four alarm check boxes.
int frmZQ540_PTN_SEG::OptionCode() const {
    return m_.gSelMeter >= 0 && m_.gSelMeter < static_cast<int>(m_.gMeterOpt.size())
               ? m_.gMeterOpt[static_cast<std::size_t>(m_.gSelMeter)]
               : 0;
}

// Fills the lists before setting their default texts and shows just one of the two alarm inputs,
// the number list or the check boxes. The option code is read again on load and on OK, so it has
// to stay the same while the dialog is open.
void frmZQ540_PTN_SEG::Form_Load() {
    for (const char* item : kPidItems) cmbPID->addItem(QString::fromUtf8(item));
    cmbPID->setCurrentText(QStringLiteral("1"));
    for (const char* item : kAlarmItems) cmbALM->addItem(QString::fromUtf8(item));
    cmbALM->setCurrentText(QStringLiteral("OFF"));
    const bool single = OptionCode() == kSingleAlarmOption;
    cmbALM->setVisible(single);
    ckAlarmOff->setVisible(!single);
    for (QCheckBox* c : ckAlarm) c->setVisible(!single);
    tmrRefresh->setEnabled(true);
}

// Reads the controls without checking or changing them. One box stands for its group where enabled
// states are read: the first alarm box for all four, and the ON box for a signal's four time
// boxes. This holds because each group is enabled and disabled as a whole.
SegmentForm frmZQ540_PTN_SEG::CurrentForm() const {
    SegmentForm f;
    f.sv = s(txtSV->text());
    f.tm = {s(txtTM[0]->text()), s(txtTM[1]->text())};
    f.tmOff = chbTM->isChecked();
    f.pid = s(cmbPID->currentText());
    f.alarmOff = ckAlarmOff->isChecked();
    for (int i = 0; i < 4; ++i) f.alarm[i] = ckAlarm[i]->isChecked();
    f.alarmsEnabled = ckAlarm[0]->isEnabled();
    f.alarmNumber = s(cmbALM->currentText());
    for (int i = 0; i < kTimeSignals; ++i) {
        f.ts[i] = chbTS[i]->isChecked();
        f.tsEnabled[i] = txtTS_OnH[i]->isEnabled();
        f.onH[i] = s(txtTS_OnH[i]->text());
        f.onL[i] = s(txtTS_OnL[i]->text());
        f.offH[i] = s(txtTS_OffH[i]->text());
        f.offL[i] = s(txtTS_OffL[i]->text());
    }
    return f;
}

// The inverse of CurrentForm. Setting texts and ticks from code does not run the click or
// editingFinished handlers, so the enabled states those handlers would set are applied here by
// hand.
void frmZQ540_PTN_SEG::ShowForm(const SegmentForm& f) {
    txtSV->setText(q(f.sv));
    txtTM[0]->setText(q(f.tm[0]));
    txtTM[1]->setText(q(f.tm[1]));
    chbTM->setChecked(f.tmOff);
    // The time boxes follow the OFF box as when the user clicks it.
    txtTM[0]->setEnabled(!f.tmOff);
    txtTM[1]->setEnabled(!f.tmOff);
    cmbPID->setCurrentText(q(f.pid));
    ckAlarmOff->setChecked(f.alarmOff);
    for (int i = 0; i < 4; ++i) {
        ckAlarm[i]->setChecked(f.alarm[i]);
        ckAlarm[i]->setEnabled(f.alarmsEnabled);
    }
    cmbALM->setCurrentText(q(f.alarmNumber));
    for (int i = 0; i < kTimeSignals; ++i) {
        chbTS[i]->setChecked(f.ts[i]);
        txtTS_OnH[i]->setText(q(f.onH[i]));
        txtTS_OnL[i]->setText(q(f.onL[i]));
        txtTS_OffH[i]->setText(q(f.offH[i]));
        txtTS_OffL[i]->setText(q(f.offL[i]));
        for (QLineEdit* b : {txtTS_OnH[i], txtTS_OnL[i], txtTS_OffH[i], txtTS_OffL[i]})
            b->setEnabled(f.tsEnabled[i]);
    }
}

// The order matters: the form is shown first, then the boxes' texts are recorded as loaded, and
// last the stored times are matched against the grid. Recording before ShowForm would make every
// box whose text changed look typed into.
void frmZQ540_PTN_SEG::LoadSegment() {
    const QString first = editor_.TimeUnitCaption(0);
    const QString second = editor_.TimeUnitCaption(1);
    lblTMU[0]->setText(first);
    lblTMU[1]->setText(second);
    for (int i = 0; i < kTimeSignals; ++i) {
        lblTMU_OnH[i]->setText(first);
        lblTMU_OffH[i]->setText(first);
        lblTMU_OnL[i]->setText(second);
        lblTMU_OffL[i]->setText(second);
    }
    const int n = static_cast<int>(roundHalfEven(readNumber(lblSEG_NO->text())));
    // The current form is passed in as the starting point, because the loader fills just one alarm
    // input: the number or the check boxes. The other one keeps what the dialog already held.
    ShowForm(LoadSegmentForm([&](int row) { return editor_.SegmentGridText(n, row); }, OptionCode(),
                             CurrentForm()));
    // The stored times of an existing segment, for the times OK leaves alone,
    // and what each box showed, which a refused text gives way to again.
    touched_.fill(false);
    for (int k = 0; k < kSegmentTimes; ++k)
        for (int part = 0; part < 2; ++part) timeBoxOf(k, part)->setProperty(kLoadedText, timeBoxOf(k, part)->text());
    txtSV->setProperty(kLoadedText, txtSV->text());
    cmbPID->setProperty(kLoadedText, cmbPID->currentText());
    cmbALM->setProperty(kLoadedText, cmbALM->currentText());
    // The segment counts as stored only if its number lies within the count in row 1 of the
    // pattern's column. With a count of 5, segment 5 can keep stored times, while segment 6 is new
    // and takes all its times from the boxes.
    const int p = editor_.ShownPattern();
    loadedFromStore_ = n >= 1 && n <= kSegMax && p >= 1 && p <= m_.PatternTable.maxCols() &&
                       n <= roundHalfEven(readNumber(m_.PatternTable.text(p, 1)));
    for (int k = 0; k < kSegmentTimes; ++k) {
        // An empty optional means the time has no stored text to fall back on, so keepsLoadedTime
        // is false and OK builds it from the boxes.
        auto& kept = loaded_[static_cast<std::size_t>(k)];
        kept.reset();
        if (!loadedFromStore_) continue;
        // Kept only when the grid showed that very value.
        const int blockRow = kSegmentTimeBlockRows[static_cast<std::size_t>(k)];
        // Grid rows are ordered differently from block rows: TM is block row 5 but grid row 2,
        // while the signal times sit one row lower in number. The ON time of TS1 is block row 7
        // and grid row 6.
        const int gridRow = k == 0 ? 2 : blockRow - 1;
        const std::string stored = m_.SegmentTable.text(p, SegmentStoreRow(n, blockRow));
        if (SegmentCellText(gridRow, stored, 0) == editor_.SegmentGridText(n, gridRow)) kept = stored;
    }
}

// The time texts are only disabled, not cleared, so unticking OFF brings the earlier time back.
void frmZQ540_PTN_SEG::chbTM_Click() {
    const bool off = chbTM->isChecked();
    txtTM[0]->setEnabled(!off);
    txtTM[1]->setEnabled(!off);
}

// Turning OFF on clears the four alarms as well as disabling them, so the stored mask becomes 0.
// Turning it off enables them again, all still unticked.
void frmZQ540_PTN_SEG::ckAlarmOff_Click() {
    const bool off = ckAlarmOff->isChecked();
    for (QCheckBox* c : ckAlarm) {
        if (off) c->setChecked(false);
        c->setEnabled(!off);
    }
}

// Unlike the OFF box of TM, switching a signal off discards its four texts, and switching it on
// again starts with empty boxes.
void frmZQ540_PTN_SEG::chbTS_Click(int i) {
    if (i < 0 || i >= kTimeSignals) return;
    const bool on = chbTS[i]->isChecked();
    for (QLineEdit* b : {txtTS_OnH[i], txtTS_OnL[i], txtTS_OffH[i], txtTS_OffL[i]}) {
        b->setEnabled(on);
        if (!on) b->clear();
    }
}

// Odd times are ON times and even ones from 2 up are OFF times. Time 4 gives index (4 - 1) / 2 = 1
// and remainder 1, so it is the OFF time of TS2. timePartText in the logic file uses the same
// mapping and has to agree with this one.
QLineEdit* frmZQ540_PTN_SEG::timeBoxOf(int time, int part) const {
    if (time == 0) return txtTM[static_cast<std::size_t>(part & 1)];
    const auto i = static_cast<std::size_t>((time - 1) / 2);
    if ((time - 1) % 2 == 0) return part == 0 ? txtTS_OnH[i] : txtTS_OnL[i];
    return part == 0 ? txtTS_OffH[i] : txtTS_OffL[i];
}

// Only what the user typed into is held to its bounds.
void frmZQ540_PTN_SEG::ClampTimeBoxes() {
    // OK repeats the check of the editingFinished handlers because btnOK_Click can also be called
    // directly, without any box having lost the focus.
    auto clamp = [](QLineEdit* box, int max) {
        if (typedInto(box)) box->setText(q(ClampTimePart(s(box->text()), max)));
    };
    clamp(txtTM[0], 99);
    clamp(txtTM[1], 59);
    for (int i = 0; i < kTimeSignals; ++i) {
        clamp(txtTS_OnH[i], 99);
        clamp(txtTS_OnL[i], 59);
        clamp(txtTS_OffH[i], 99);
        clamp(txtTS_OffL[i], 59);
    }
}

// All three conditions are needed: a stored text exists, the switch was not clicked, and neither
// box differs from its loaded text. Changing just one part gives up the stored text for the whole
// time.
bool frmZQ540_PTN_SEG::keepsLoadedTime(int time) const {
    return loaded_[static_cast<std::size_t>(time)] && !touched_[static_cast<std::size_t>(time)] &&
           !typedInto(timeBoxOf(time, 0)) && !typedInto(timeBoxOf(time, 1));
}

// A text OK cannot write is refused: its box shows what was loaded (the
// store's value) again and takes the focus, and the message names it.
bool frmZQ540_PTN_SEG::refuseText(const SegmentForm& form) {
    // A time needs readable boxes only if OK will build it from them. TM is left out when OFF is
    // ticked, a signal's times when its boxes are disabled, and any time that keeps its stored
    // text.
    std::array<bool, kSegmentTimes> fromBoxes{};
    for (int k = 0; k < kSegmentTimes; ++k)
        fromBoxes[static_cast<std::size_t>(k)] =
            (k == 0 ? !form.tmOff : form.tsEnabled[static_cast<std::size_t>((k - 1) / 2)]) && !keepsLoadedTime(k);
    const auto refusal = CheckSegmentTexts(form, OptionCode(), fromBoxes, s(cmbPID->property(kLoadedText).toString()),
                                           s(cmbALM->property(kLoadedText).toString()));
    if (!refusal) return false;
    QWidget* box = nullptr;
    // Every value of the enum has a case, so box is set before it is used below.
    switch (refusal->box) {
    case SegmentRefusal::Box::SV: box = txtSV; break;
    case SegmentRefusal::Box::TimePart: box = timeBoxOf(refusal->time, refusal->part); break;
    case SegmentRefusal::Box::PID: box = cmbPID; break;
    case SegmentRefusal::Box::ALM: box = cmbALM; break;
    }
    const QString loaded = box->property(kLoadedText).toString();
    // Line edits and combo boxes have different setters, and the cast that does not fit yields
    // null. Putting the loaded text back also makes typedInto false for that box, so an untouched
    // time can fall back on its stored text.
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(loaded);
    if (auto* list = qobject_cast<QComboBox*>(box)) list->setCurrentText(loaded);
    dialogs_.messageBox(q(refusal->message));
    box->setFocus();
    return true;
}

// Each failed check returns false with the dialog still open and the tables unchanged.
bool frmZQ540_PTN_SEG::btnOK_Click() {
    if (!editor_.MeterUnitsKnown()) {
        dialogs_.messageBox(QStringLiteral("No values of this meter yet."));
        return false;
    }
    // Clamping comes before CurrentForm so that the form, the checks and the stored block all see
    // the bounded times.
    ClampTimeBoxes();
    const SegmentForm form = CurrentForm();
    if (refuseText(form)) return false;
    // gSelMeter counts from 0 while the meters' rows in MonitorTable start at 1, so meter 0 is
    // read from row 1.
    const int dp = PatternDecPoint(m_.MonitorTable.text(MonCol::DPP, m_.gSelMeter + 1));
    if (const auto refusal = CheckSegmentInput(form, dp)) {
        dialogs_.messageBox(q(*refusal));
        if (*refusal == "Input SV.") txtSV->setFocus();
        return false;
    }
    const int n = static_cast<int>(roundHalfEven(readNumber(lblSEG_NO->text())));
    SegmentBlockTexts block = BuildSegmentBlock(form, dp, OptionCode());
    // Kept times replace what BuildSegmentBlock made from the boxes. This matters for a signal's
    // OFF time shown as "OFF": its boxes are empty and could not give the stored text back. The
    // index shifts by the first edited row, so time 3 in block row 10 lands in block[8].
    for (int k = 0; k < kSegmentTimes; ++k) {
        if (keepsLoadedTime(k))
            block[static_cast<std::size_t>(kSegmentTimeBlockRows[static_cast<std::size_t>(k)] -
                                           kSegmentBlockFirstEdited)] = *loaded_[static_cast<std::size_t>(k)];
    }
    // The tables are written before the reload is armed, so that the editor reads the new block.
    StoreSegment(m_.SegmentTable, m_.PatternTable, editor_.ShownPattern(), n, block);
    editor_.ArmReload();
    accept();
    return true;
}

void frmZQ540_PTN_SEG::btnCancel_Click() { reject(); }

}  // namespace zq
