// "Data Save Setting": the data logging settings of CFG/SaveData.INI. OK
// takes a Save or Unit text typed in another case as its list entry and
// refuses any other, refuses an empty folder and an empty or unusable
// file-name prefix, saves the file, and the settings act at once.
#pragma once

#include <QDialog>

#include "LinkHooks.h"
#include "frmZQ540_MainLogic.h"
#include "mdlZQ540.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zq {

class Dialogs;

class frmZQ540_Set_DSave : public QDialog {
    Q_OBJECT
public:
    // Fills the fields from the file (or from the settings in force).
    frmZQ540_Set_DSave(mdlZQ540& m, MainWindowHook* hook, Dialogs& dialogs, QWidget* parent = nullptr);
    ~frmZQ540_Set_DSave() override;

    void LoadSettings();
    // False (after a message box) when the file could not be written.
    bool SaveSettings();

    void btnOK_Click();
    void btnCancel_Click();
    void chbDSaveF_Click();
    void lblFolder_Click();
    void txtSaveInterval_InputCheck();

    // The field texts as the file holds them.
    DataSaveFields Fields() const;

    QComboBox* cmbSave;
    QLineEdit* txtSaveInterval;
    QComboBox* cmbUnit;
    QLabel* lblFolder;
    QLineEdit* txtFName;
    QCheckBox* chbDSaveF;
    QLineEdit* txtDayHH;
    QLineEdit* txtDayMM;
    QLabel* lblMSG;
    QLabel* lblMSG2;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void showFields(const DataSaveFields& f);
    // The typed text of a two-entry list box taken as the entry it names
    // (TypedListEntry), shown in the box; false after a message naming the
    // field when it names none.
    bool takeListEntry(QComboBox* box, const char* caption);

    mdlZQ540& m_;
    MainWindowHook* hook_;
    Dialogs& dialogs_;
};

}  // namespace zq
