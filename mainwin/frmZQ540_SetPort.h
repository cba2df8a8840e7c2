// "Port Setting": the serial settings of CFG/Comm.CFG in seven drop-down boxes
// that also take typed text, and a test open of the chosen port on a serial
// control of the dialog's own, whose outcome shows in lblMsg.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QDialog>

#include "CommPort.h"
#include "frmZQ540_MainLogic.h"
#include "LinkHooks.h"
#include "mdlZQ540.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace zq {

class Dialogs;

using CommPortFactory = std::function<std::unique_ptr<CommPort>()>;

class frmZQ540_SetPort : public QDialog {
    Q_OBJECT
public:
    // Reads the file into the boxes and test-opens the port it names.
    // `makePort` gives the dialog's own serial control (a tty port when empty).
    frmZQ540_SetPort(mdlZQ540& m, MainWindowHook* hook, Dialogs& dialogs,
                     CommPortFactory makePort = {}, QWidget* parent = nullptr);
    ~frmZQ540_SetPort() override;

    // Writes the seven box texts as the file's seven lines; false (after a
    // message box) when the file could not be written.
    bool SaveCommCfg();
    // Opens and closes the port; lblMsg is "" when it opened, else the error text.
    void TestOpenPort(std::int16_t port);

    void cmbPort_Click(int index);
    void btnOK_Click();
    void btnCancel_Click();

    QComboBox* cmbPort;
    QComboBox* cmbBaud;
    QComboBox* cmbParity;
    QComboBox* cmbData;
    QComboBox* cmbStop;
    QComboBox* cmbProtocol;
    QComboBox* cmbRTS;
    QLabel* lblMsg;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    std::unique_ptr<CommPort> MSComm1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    CommCfg BoxTexts() const;

    // Set while the port box's own Enter key is handled: the combo box then
    // reports a typed text equal to an entry as that entry chosen.
    bool typedEnter_ = false;

    mdlZQ540& m_;
    MainWindowHook* hook_;
    Dialogs& dialogs_;
};

}  // namespace zq
