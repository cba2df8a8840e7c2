/*
 * Builds a dialog's fields from a description, fills them from the parameter map and turns them
 * back into write lists at OK. The constructor creates the controls and files them by name in
 * controls_; Form_Load must follow to load them. Loading also records the meter address, the
 * generation and the decimal point the texts belong to. OK compares the first two with the
 * module's present state before it encodes anything, so texts from another meter or an earlier
 * generation are not written.
 */
#include "GroupDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogParts.h"
#include "Dialogs.h"
#include "PanelLogic.h"
#include "ParameterForms.h"
#include "frmZQ540_Parameter.h"
#include "mdlZQ540.h"

namespace zq {

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.c_str()); }

// Puts a text into a drop-down box: the item it equals exactly, else the text
// as typed with no item selected.
void showInBox(QComboBox* box, const QString& text) {
    const int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0) {
        box->setCurrentIndex(i);
    } else {
        // The index is cleared first, because clearing it also empties the edit line and would
        // wipe a text set before it.
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
}

}  // namespace

// The description is kept by reference and must outlive the dialog. Loading is left to Form_Load,
// since the virtual hooks of a derived dialog cannot be reached from this constructor.
GroupDialog::GroupDialog(ParameterForms& forms, const GroupDesc& desc, QWidget* parent)
    : QDialog(parent), forms_(forms), desc_(desc) {
    setObjectName(qs(desc.className));
    setWindowTitle(qs(desc.caption));
    main_ = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(10);
    main_->addLayout(grid_);
    buildFields();
    makeOkCancelButtons(this, btnOK, btnCancel);
    main_->addSpacing(6);
    main_->addLayout(makeButtonRow({btnOK, btnCancel}));
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    // The window follows the size its layout asks for, so widgets a derived dialog adds later make
    // it grow, and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

GroupDialog::~GroupDialog() = default;

void GroupDialog::buildFields() {
    int row = 0;
    for (const FieldDesc& f : desc_.fields) {
        QWidget* w = nullptr;
        switch (f.kind) {
        case FieldKind::DropDown: {
            QComboBox* box = makeTypedBox(this);
            for (const auto& item : f.items) box->addItem(qs(item));
            // Adding the first item selects it. This takes the selection back, so that a box not
            // yet loaded does not look like a value.
            box->setCurrentIndex(-1);
            box->setMinimumWidth(120);
            w = box;
            break;
        }
        case FieldKind::TextBox: {
            auto* t = new QLineEdit(this);
            t->setMinimumWidth(120);
            t->setAlignment(Qt::AlignRight);
            w = t;
            break;
        }
        case FieldKind::Label: {
            auto* l = new QLabel(this);
            l->setFrameShape(QFrame::Panel);
            l->setFrameShadow(QFrame::Sunken);
            l->setMinimumWidth(120);
            if (!f.fixedText.empty()) l->setText(qs(f.fixedText));
            w = l;
            break;
        }
        }
        w->setObjectName(qs(f.control));
        // The map only refers to the widgets; the dialog owns them as their parent.
        controls_[f.control] = w;
        auto* caption = new QLabel(qs(f.caption), this);
        auto* mnemonic = new QLabel(qs(f.mnemonic), this);
        mnemonic->setStyleSheet(QStringLiteral("QLabel { color: #1c3760; font-weight: bold; }"));
        // The buddy lets an & shortcut in the caption move the focus to the field.
        caption->setBuddy(w);
        grid_->addWidget(caption, row, 0);
        grid_->addWidget(mnemonic, row, 1);
        grid_->addWidget(w, row, 2);
        if (!f.unitControl.empty()) {
            auto* unit = new QLabel(qs(f.unitText), this);
            unit->setObjectName(qs(f.unitControl));
            unit->setMinimumWidth(28);
            // The unit label is filed under its own name, so loadField can fill it like a field.
            controls_[f.unitControl] = unit;
            grid_->addWidget(unit, row, 3);
        }
        ++row;
    }
}

// Until this has run, notRead_ keeps its initial true and OK refuses to write.
void GroupDialog::Form_Load() {
    BeforeLoad();
    LoadFromMap();
    AfterLoad();
}

void GroupDialog::loadField(const FieldDesc& f) {
    frmZQ540_Parameter& map = forms_.Parameter();
    const int reg = f.loadRegister();
    // Fields with a fixed text, or with a negative register, show nothing from the map and get no
    // entry in loaded_.
    if (f.fixedText.empty() && reg >= 0) {
        const std::string text = map.DisplayText(reg);
        setFieldText(f.control, qs(text));
        // The display text is stored twice, next to the raw value. CollectValues replaces only the
        // current text, so the encoder still sees what was loaded.
        loaded_[f.control] = FieldValue{text, text, map.DecodedRaw(reg)};
    }
    if (f.unitReg >= 0 && !f.unitControl.empty()) setFieldText(f.unitControl, qs(map.DisplayText(f.unitReg)));
}

void GroupDialog::LoadFromMap() {
    frmZQ540_Parameter& map = forms_.Parameter();
    // What the cells hold now: a display decoded before the port was opened
    // again, or from another meter's values, is decoded afresh first.
    map.RefreshIfOutlived();
    // Taken after the refresh, so that generation, decimal point and texts all describe the same
    // decoded values.
    loadedGen_ = forms_.module().gParamGen;
    loadedDP_ = map.DecodedDP();
    for (const FieldDesc& f : desc_.fields) loadField(f);
    // Whose values the fields took: a write of fields that were not read from
    // the selected meter is refused (an empty field is not a value).
    loadedAddr_ = map.DecodedAddress();
    // Address 0 means that the map shows no meter's values.
    notRead_ = loadedAddr_ == 0 || loadedAddr_ != forms_.module().gSelAddr;
    // One register without a raw value is enough to block the whole write, not just its own field.
    for (int reg : RegistersDrawnOn(desc_))
        if (map.DecodedRaw(reg).empty()) notRead_ = true;
}

QWidget* GroupDialog::control(const std::string& name) const {
    auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

QComboBox* GroupDialog::combo(const std::string& name) const { return qobject_cast<QComboBox*>(control(name)); }
QLineEdit* GroupDialog::textBox(const std::string& name) const { return qobject_cast<QLineEdit*>(control(name)); }
QLabel* GroupDialog::label(const std::string& name) const { return qobject_cast<QLabel*>(control(name)); }

// A name without a control gives an empty text; setFieldText ignores such a name.
QString GroupDialog::fieldText(const std::string& name) const {
    if (auto* b = combo(name)) return b->currentText();
    if (auto* t = textBox(name)) return t->text();
    if (auto* l = label(name)) return l->text();
    return {};
}

void GroupDialog::setFieldText(const std::string& name, const QString& text) {
    if (auto* b = combo(name)) {
        showInBox(b, text);
    } else if (auto* t = textBox(name)) {
        t->setText(text);
    } else if (auto* l = label(name)) {
        l->setText(text);
    }
}

// Gives one entry per field in the order of the description. A field that was never loaded has
// only its text on screen, with nothing to compare it to.
FieldValues GroupDialog::CollectValues() const {
    FieldValues out;
    for (const FieldDesc& f : desc_.fields) {
        FieldValue v;
        auto it = loaded_.find(f.control);
        if (it != loaded_.end()) v = it->second;
        v.text = fieldText(f.control).toStdString();
        out.emplace_back(f.control, v);
    }
    return out;
}

// Fixed texts stay, since they do not come from a meter.
void GroupDialog::emptyFields() {
    for (const FieldDesc& f : desc_.fields) {
        if (f.fixedText.empty() && f.loadRegister() >= 0) setFieldText(f.control, QString());
        if (f.unitReg >= 0 && !f.unitControl.empty()) setFieldText(f.unitControl, QString());
    }
}

bool GroupDialog::loadOutlived() const {
    const mdlZQ540& m = forms_.module();
    // With address 0 no meter's values were loaded, so there is no change of meter to detect.
    // notRead_ is true in that case and refuses the write by itself.
    return loadedGen_ != m.gParamGen || (loadedAddr_ != 0 && loadedAddr_ != m.gSelAddr);
}

// Wider than loadOutlived: it also covers values that were never read. OK refuses in both cases
// but empties the fields only when the load has outlived its meter or generation.
bool GroupDialog::valuesNotRead() const {
    return notRead_ || loadedAddr_ != forms_.module().gSelAddr || loadOutlived();
}

std::variant<WriteLists, EncodeError> GroupDialog::PendingWrite() const {
    if (valuesNotRead()) return EncodeError{std::string(), forms_.NotReadRefusal()};
    // Scales with the decimal point of the load, not the map's present one, because the texts on
    // screen were made with it.
    return BuildWriteLists(desc_, CollectValues(), loadedDP_);
}

void GroupDialog::btnOK_Click() {
    if (valuesNotRead()) {
        // Values read before the port was opened again, or of a meter no
        // longer selected, leave the fields; nothing is written.
        if (loadOutlived()) emptyFields();
        forms_.dialogs().messageBox(qs(forms_.NotReadRefusal()));
        return;
    }
    // Numbers outside a box's range become the bound on screen first, as
    // the single-meter panel's boxes hold them.
    for (const FieldDesc& f : desc_.fields) {
        // An upper bound below the lower one marks a field without a range.
        if (f.clampHi < f.clampLo) continue;
        const std::string t = fieldText(f.control).toStdString();
        const std::string held = ClampBoxText(t, f.clampLo, f.clampHi);
        // Written back only when it changed: with a range of 0..100, "150" becomes "100" on
        // screen. This must come before PendingWrite, which reads the texts from the controls.
        if (held != t) setFieldText(f.control, qs(held));
    }
    auto built = PendingWrite();
    if (auto* e = std::get_if<EncodeError>(&built)) {
        forms_.dialogs().messageBox(qs(e->message));
        // The dialog stays open with the focus on the refused field, if the error names one.
        if (QWidget* w = control(e->control)) w->setFocus();
        return;
    }
    const WriteLists& lists = std::get<WriteLists>(built);
    if (!BeforeWrite(lists)) return;
    // Reached only when the values are current, the encoding succeeded and the hook agreed. The
    // lists live in built, a local, so they are handed over before the function ends.
    forms_.StartWrite(lists);
    accept();
}

void GroupDialog::btnCancel_Click() { reject(); }

}  // namespace zq
