// The frame every parameter group dialog stands on. A dialog is a GroupDesc
// (fields, items, encodings, write order, request code) plus, where it needs
// them, a few hooks of its own (enable rules, extra steps). The frame builds
// the fields from the description, fills the drop-down items, loads the fields from
// the parameter map's display texts, and at OK builds the write lists (a value
// outside -32768..32767 is refused, naming the field, and nothing is queued),
// reports the start on the parameter window, queues the request and closes.
// Cancel closes without writing.
//
// Opening one: OpenGroupDialog<D>(forms, parent) creates D, runs its
// Form_Load and shows it modally through forms.RunModal.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <QDialog>

#include "GroupDialogLogic.h"
#include "ParameterForms.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zq {

class ParameterForms;

class GroupDialog : public QDialog {
    Q_OBJECT
public:
    GroupDialog(ParameterForms& forms, const GroupDesc& desc, QWidget* parent = nullptr);
    ~GroupDialog() override;

    const GroupDesc& desc() const { return desc_; }
    ParameterForms& forms() { return forms_; }

    // Form_Load: fill the drop-down items (done when the fields are built),
    // BeforeLoad (enable rules), LoadFromMap, AfterLoad.
    void Form_Load();
    // Each field takes the display text of its register from the map, verbatim.
    virtual void LoadFromMap();
    // The write; refused with a message naming the field when a value is out of range.
    virtual void btnOK_Click();
    void btnCancel_Click();

    // ---- the fields, by control name ("cmbLEVEL", "txtSV(0)", "lblUnitSV(0)") ----
    QWidget* control(const std::string& name) const;
    QComboBox* combo(const std::string& name) const;
    QLineEdit* textBox(const std::string& name) const;
    QLabel* label(const std::string& name) const;
    QString fieldText(const std::string& name) const;
    void setFieldText(const std::string& name, const QString& text);

    // What the fields hold now, with what they were loaded with.
    FieldValues CollectValues() const;
    // The DP the loaded display texts were decoded with (used for scaling).
    int loadedDP() const { return loadedDP_; }
    // Whether a field the dialog writes took no value read from the selected
    // meter (or the selected meter is no longer the one it loaded, or the
    // cells have changed owner since: the port was opened again or another
    // meter's values came).
    bool valuesNotRead() const;
    // Whether the fields hold values that are no longer read: loaded under
    // another gParamGen than the current one, or from a meter that is no
    // longer the selected one.
    bool loadOutlived() const;
    // The meter whose values the map showed at the last load (0: none).
    int loadedAddress() const { return loadedAddr_; }
    // The module's gParamGen at the last load.
    std::uint32_t loadedGen() const { return loadedGen_; }
    // The write lists OK would queue (or the refusal).
    std::variant<WriteLists, EncodeError> PendingWrite() const;

    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    virtual void BeforeLoad() {}
    virtual void AfterLoad() {}
    // Last word before the write; false keeps the dialog open, nothing queued.
    virtual bool BeforeWrite(const WriteLists&) { return true; }
    // The field grid (caption, mnemonic, control, unit per row) and the
    // dialog's main layout, for dialogs that add widgets of their own.
    QGridLayout* fieldGrid() const { return grid_; }
    QVBoxLayout* mainLayout() const { return main_; }
    // Loads one field from the map (and its unit label).
    void loadField(const FieldDesc& f);
    // Empties every field (and unit label) that shows a register's value.
    void emptyFields();

private:
    void buildFields();

    ParameterForms& forms_;
    const GroupDesc& desc_;
    std::map<std::string, QWidget*> controls_;
    std::map<std::string, FieldValue> loaded_;
    int loadedDP_ = 0;
    int loadedAddr_ = 0;
    std::uint32_t loadedGen_ = 0;
    bool notRead_ = true;
    QGridLayout* grid_ = nullptr;
    QVBoxLayout* main_ = nullptr;
};

// Creates a dialog of type D (constructed from forms and parent), runs its
// Form_Load and shows it modally; returns the modal result.
template <class D>
int OpenGroupDialog(ParameterForms& forms, QWidget* parent);

template <class D>
int OpenGroupDialog(ParameterForms& forms, QWidget* parent) {
    D dlg(forms, parent);
    dlg.Form_Load();
    return forms.RunModal(dlg);
}
}  // namespace zq
