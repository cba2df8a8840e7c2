/*
 * Shows the data logging settings in widgets and, on OK, checks, saves and applies them.
 * LoadSettings takes the values from the file, or from the module when there is none, and
 * showFields puts them on screen. Whatever is saved or applied is read back from the widgets by
 * Fields(), so a corrected value counts only once it stands in its widget. btnOK_Click runs the
 * checks first and stops at the first refusal, before the file or the module is touched.
 */
#include "frmZQ540_Set_DSave.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "DialogParts.h"
#include "Dialogs.h"
#include "Numbers.h"
#include "ProgramFolder.h"
#include "TextFile.h"

namespace zq {

namespace {

// fromStdString reads the bytes as UTF-8, which is also what toStdString writes, so a folder name
// outside ASCII survives the way to the file and back.
QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

frmZQ540_Set_DSave::frmZQ540_Set_DSave(mdlZQ540& m, MainWindowHook* hook, Dialogs& dialogs,
                                       QWidget* parent)
    : QDialog(parent), m_(m), hook_(hook), dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("Data Save Setting"));
    setModal(true);

    cmbSave = makeTypedBox(this);
    txtSaveInterval = new QLineEdit(this);
    cmbUnit = makeTypedBox(this);
    lblFolder = new QLabel(this);
    lblFolder->setFrameShape(QFrame::Panel);
    lblFolder->setFrameShadow(QFrame::Sunken);
    lblFolder->setCursor(Qt::PointingHandCursor);
    lblFolder->setMinimumWidth(260);
    // A QLabel has no clicked signal, so the click is picked up in eventFilter.
    lblFolder->installEventFilter(this);
    txtFName = new QLineEdit(this);
    chbDSaveF = new QCheckBox(QStringLiteral("Save by date"), this);
    txtDayHH = new QLineEdit(this);
    txtDayMM = new QLineEdit(this);
    txtDayHH->setMaximumWidth(48);
    txtDayMM->setMaximumWidth(48);
    // Numeric boxes take digits only: a typed letter would be saved and read
    // back as 0. The interval is then held to 1..60 by its input check; the
    // day-change hour and minute have no range.
    for (QLineEdit* box : {txtSaveInterval, txtDayHH, txtDayMM})
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), box));
    lblMSG = new QLabel(QStringLiteral("-. Meter = 1 :  _01_YYYYMMDD.DAT"), this);
    lblMSG2 = new QLabel(QStringLiteral("-. Meter = 99 :  _99_YYYYMMDD.DAT"), this);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmbSave->setObjectName(QStringLiteral("cmbSave"));
    txtSaveInterval->setObjectName(QStringLiteral("txtSaveInterval"));
    cmbUnit->setObjectName(QStringLiteral("cmbUnit"));
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    txtFName->setObjectName(QStringLiteral("txtFName"));
    chbDSaveF->setObjectName(QStringLiteral("chbDSaveF"));
    txtDayHH->setObjectName(QStringLiteral("txtDayHH"));
    txtDayMM->setObjectName(QStringLiteral("txtDayMM"));
    lblMSG->setObjectName(QStringLiteral("lblMSG"));
    lblMSG2->setObjectName(QStringLiteral("lblMSG2"));

    auto* grid = new QGridLayout;
    // r is the next free grid row; each later line takes it and moves it on, so a row can be put
    // in between without renumbering.
    int r = addCaptionRows(grid, this,
                           {{"Save", cmbSave},
                            {"Interval", txtSaveInterval},
                            {"Unit", cmbUnit},
                            {"Folder", lblFolder},
                            {"File Name", txtFName}});
    grid->addWidget(chbDSaveF, r++, 0, 1, 2);
    auto* time = new QHBoxLayout;
    time->addWidget(new QLabel(QStringLiteral("TIME :"), this));
    time->addWidget(txtDayHH);
    time->addWidget(new QLabel(QStringLiteral("H"), this));
    time->addWidget(txtDayMM);
    time->addWidget(new QLabel(QStringLiteral("M"), this));
    time->addStretch();
    grid->addLayout(time, r++, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("EX) Create filename "), this), r++, 0, 1, 2);
    grid->addWidget(lblMSG, r++, 0, 1, 2);
    grid->addWidget(lblMSG2, r++, 0, 1, 2);
    auto* buttons = makeButtonRow({btnOK, btnCancel});
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    // Only the user's click changes the example labels, not the loading.
    connect(chbDSaveF, &QCheckBox::clicked, this, [this] { chbDSaveF_Click(); });
    // editingFinished comes on Enter or when the focus leaves, not at each key, so a half-typed
    // number is left alone. The validator's pattern also accepts an empty text, so an emptied box
    // reaches the check as well.
    connect(txtSaveInterval, &QLineEdit::editingFinished, this, [this] { txtSaveInterval_InputCheck(); });

    Form_Load();
}

// The child widgets are deleted by the base class, after this class's part of the object has gone;
// a handler called then would work on members that no longer exist.
frmZQ540_Set_DSave::~frmZQ540_Set_DSave() {
    // A field losing its focus while the children go must not reach this dialog.
    txtSaveInterval->disconnect(this);
    chbDSaveF->disconnect(this);
}

// The entries go in before the values are shown: an empty combo box makes its first entry current
// when it is filled, which would replace a text already loaded.
void frmZQ540_Set_DSave::Form_Load() {
    cmbSave->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
    cmbUnit->addItems({QStringLiteral("sec"), QStringLiteral("min")});
    LoadSettings();
}

// Setting the widgets from code emits neither clicked nor editingFinished, so no handler runs
// here. An interval of 90 in the file is shown as 90 and becomes 60 only when the input check
// runs, at the latest on OK.
void frmZQ540_Set_DSave::showFields(const DataSaveFields& f) {
    showText(cmbSave, q(f.save));
    txtSaveInterval->setText(q(f.interval));
    showText(cmbUnit, q(f.unit));
    lblFolder->setText(q(f.folder));
    txtFName->setText(q(f.fname));
    chbDSaveF->setChecked(f.daily);
    txtDayHH->setText(q(f.dayHH));
    txtDayMM->setText(q(f.dayMM));
}

void frmZQ540_Set_DSave::LoadSettings() {
    ensureFolder(cfgFolder());
    std::optional<DataSaveFields> f;
    if (const auto lines = readLines(cfgPath(kSaveDataName))) f = ParseDataSaveFields(*lines);
    // Without a readable file f stays empty, and the fields show the settings now in force.
    showFields(f ? *f : DataSaveFieldsOf(m_));
    // The folder shown is made when missing; a failure shows at OK.
    CreateFolderOneLevel(lblFolder->text().toStdString());
}

// Numbers stay as the typed texts here; turning them into values is left to DataSaveFromFields.
DataSaveFields frmZQ540_Set_DSave::Fields() const {
    DataSaveFields f;
    f.save = cmbSave->currentText().toStdString();
    f.interval = txtSaveInterval->text().toStdString();
    f.unit = cmbUnit->currentText().toStdString();
    f.folder = lblFolder->text().toStdString();
    f.fname = txtFName->text().toStdString();
    f.daily = chbDSaveF->isChecked();
    f.dayHH = txtDayHH->text().toStdString();
    f.dayMM = txtDayMM->text().toStdString();
    return f;
}

bool frmZQ540_Set_DSave::SaveSettings() {
    return SaveSettingsFile(kSaveDataName, DataSaveLines(Fields()), dialogs_);
}

// clicked is emitted after the box has changed, so isChecked() is already the new state.
void frmZQ540_Set_DSave::chbDSaveF_Click() {
    if (chbDSaveF->isChecked()) {
        lblMSG->setText(QStringLiteral("-. DEVICE = 1 :  _01_YYYYMMDD.DAT"));
        lblMSG2->setText(QStringLiteral("-. DEVICE = 99 :  _99_YYYYMMDD.DAT"));
    } else {
        lblMSG->setText(QStringLiteral("-. DEVICE = 1 :  _01.DAT"));
        lblMSG2->setText(QStringLiteral("-. DEVICE = 99 :  _99.DAT"));
    }
}

// Holds the interval to 1..60, whichever unit is chosen: "0" becomes "1", "75" becomes "60", and a
// text within the range is not rewritten.
void frmZQ540_Set_DSave::txtSaveInterval_InputCheck() {
    const double v = readNumber(txtSaveInterval->text());
    if (v < 1) {
        txtSaveInterval->setText(QStringLiteral("1"));
    } else if (v > 60) {
        txtSaveInterval->setText(QStringLiteral("60"));
    }
}

// The choice starts at the desktop, whatever folder is shown now. A cancelled or empty choice
// keeps the old folder, and a new one changes only the label until OK.
void frmZQ540_Set_DSave::lblFolder_Click() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const auto folder = dialogs_.chooseFolder(desktop, QStringLiteral("폴더를 선택하시오"));
    if (folder && !folder->isEmpty()) lblFolder->setText(*folder);
}

// The event type is tested before the cast, since only a mouse event may be read as QMouseEvent. A
// left release on the label ends here; everything else goes on to the base class.
bool frmZQ540_Set_DSave::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblFolder && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        lblFolder_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The valid texts come from the box itself, so they follow what Form_Load added. The message names
// entries 0 and 1, so the box must hold at least two. "YES" in the Save box becomes "Yes"; "hour"
// in the Unit box gives "Unit: choose sec or min." and puts the focus back there.
bool frmZQ540_Set_DSave::takeListEntry(QComboBox* box, const char* caption) {
    std::vector<std::string> entries;
    for (int i = 0; i < box->count(); ++i) entries.push_back(box->itemText(i).toStdString());
    const auto entry = TypedListEntry(box->currentText().toStdString(), entries);
    if (!entry) {
        dialogs_.messageBox(QStringLiteral("%1: choose %2 or %3.")
                                .arg(QString::fromUtf8(caption), q(entries.at(0)), q(entries.at(1))));
        box->setFocus();
        return false;
    }
    // The entry is written into the box because Fields() reads it from there when saving.
    showText(box, q(*entry));
    return true;
}

// Each refusal returns with the dialog open, and the user sees one message at a time. Corrections
// already made to the interval or a list box stay in the widgets.
void frmZQ540_Set_DSave::btnOK_Click() {
    // A value typed just before OK is held to its range like one left by Tab.
    txtSaveInterval_InputCheck();
    // Logging tests the exact list texts: a typed text is taken as the entry
    // it names in another case, or refused, never saved as it stands.
    if (!takeListEntry(cmbSave, "Save") || !takeListEntry(cmbUnit, "Unit")) return;
    if (lblFolder->text().isEmpty()) {
        dialogs_.messageBox(QStringLiteral("Select Folder."));
        return;
    }
    // The prefix becomes part of a file name beside the other meters' files.
    const std::string fname = txtFName->text().toStdString();
    if (fname.empty() || IsBadFilePrefix(fname)) {
        dialogs_.messageBox(QStringLiteral("Input File Name."));
        return;
    }
    const std::string folder = lblFolder->text().toStdString();
    // The folder is made before anything is stored, so one that cannot be created leaves both the
    // file and the module as they were.
    if (!CreateFolderOneLevel(folder)) {
        dialogs_.messageBox(QStringLiteral("Cannot create the folder %1.").arg(lblFolder->text()));
        return;
    }
    SaveSettings();  // a failure has been reported; the settings still act for this run
    // The settings are taken from the widgets again, not from the file, and the labels follow
    // because they are drawn from the updated module.
    ApplyDataSave(m_, hook_, DataSaveFromFields(Fields()));
    ShowDataSaveLabels(m_, hook_);
    accept();
}

void frmZQ540_Set_DSave::btnCancel_Click() { reject(); }

}  // namespace zq
