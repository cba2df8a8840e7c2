#include "frmZQ540_SetPort.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "DialogParts.h"
#include "Dialogs.h"
#include "frmZQ540_MainLogic.h"

namespace zq {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

frmZQ540_SetPort::frmZQ540_SetPort(mdlZQ540& m, MainWindowHook* hook, Dialogs& dialogs,
                                   CommPortFactory makePort, QWidget* parent)
    : QDialog(parent), m_(m), hook_(hook), dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("Port Setting"));
    setModal(true);
    MSComm1 = makePort ? makePort() : makeTtyCommPort();

    cmbPort = makeTypedBox(this);
    cmbBaud = makeTypedBox(this);
    cmbParity = makeTypedBox(this);
    cmbData = makeTypedBox(this);
    cmbStop = makeTypedBox(this);
    cmbProtocol = makeTypedBox(this);
    cmbRTS = makeTypedBox(this);
    cmbPort->setObjectName(QStringLiteral("cmbPort"));
    cmbBaud->setObjectName(QStringLiteral("cmbBaud"));
    cmbParity->setObjectName(QStringLiteral("cmbParity"));
    cmbData->setObjectName(QStringLiteral("cmbData"));
    cmbStop->setObjectName(QStringLiteral("cmbStop"));
    cmbProtocol->setObjectName(QStringLiteral("cmbProtocol"));
    cmbRTS->setObjectName(QStringLiteral("cmbRTS"));
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setWordWrap(true);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);

    auto* grid = new QGridLayout;
    addCaptionRows(grid, this,
                   {{"Port", cmbPort}, {"Baudrate", cmbBaud}, {"Parity Bit", cmbParity},
                    {"Data Bit", cmbData}, {"Stop Bit", cmbStop}, {"Protocol", cmbProtocol},
                    {"RTS Control", cmbRTS}});
    auto* buttons = makeButtonRow({btnOK, btnCancel});
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(lblMsg);
    top->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    Form_Load();
    // Connected after loading: only the user's choice of an entry from the
    // list test-opens, not a typed text that equals an entry.
    connect(cmbPort, &QComboBox::activated, this, [this](int index) {
        if (!typedEnter_) cmbPort_Click(index);
    });
    // The keys go to the box or straight to its text field.
    cmbPort->installEventFilter(this);
    if (QLineEdit* edit = cmbPort->lineEdit()) edit->installEventFilter(this);
}

bool frmZQ540_SetPort::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == cmbPort || watched == cmbPort->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key reaches the box after this filter; the flag is cleared
            // once it has been handled.
            typedEnter_ = true;
            QTimer::singleShot(0, this, [this] { typedEnter_ = false; });
        }
    }
    return QDialog::eventFilter(watched, event);
}

frmZQ540_SetPort::~frmZQ540_SetPort() {
    // A box losing its focus while the children go must not reach this dialog.
    cmbPort->disconnect(this);
    cmbPort->removeEventFilter(this);
    if (QLineEdit* edit = cmbPort->lineEdit()) edit->removeEventFilter(this);
    if (MSComm1 && MSComm1->isOpen()) MSComm1->close();
}

void frmZQ540_SetPort::Form_Load() {
    for (int n = 1; n <= 16; ++n) cmbPort->addItem(QStringLiteral("COM%1").arg(n));
    cmbBaud->addItems({QStringLiteral("9600"), QStringLiteral("4800"), QStringLiteral("2400"),
                       QStringLiteral("1200")});
    cmbParity->addItems({QStringLiteral("N"), QStringLiteral("E"), QStringLiteral("O")});
    cmbData->addItems({QStringLiteral("7"), QStringLiteral("8")});
    cmbStop->addItems({QStringLiteral("1"), QStringLiteral("2")});
    cmbProtocol->addItems({QStringLiteral("STD"), QStringLiteral("SUM")});
    cmbRTS->addItems({QStringLiteral("OFF"), QStringLiteral("ON")});

    showText(cmbPort, q(m_.gCommPort));
    showText(cmbBaud, q(m_.gCommBaud));
    showText(cmbParity, q(m_.gCommParity));
    showText(cmbData, q(m_.gCommDataBits));
    showText(cmbStop, q(m_.gCommStopBits));
    showText(cmbProtocol, q(m_.gCommProtocol));
    showText(cmbRTS, q(m_.gCommRTS));
    lblMsg->setText(QString());

    // A port text too short to hold a number after "COM" tests nothing.
    if (const auto n = PortNumberOfText(cmbPort->currentText())) TestOpenPort(*n);
}

void frmZQ540_SetPort::TestOpenPort(std::int16_t port) {
    if (!MSComm1) return;
    if (MSComm1->isOpen()) MSComm1->close();
    MSComm1->setCommPort(port);
    CommError err;
    if (MSComm1->open(&err) && MSComm1->isOpen()) {
        MSComm1->close();
        lblMsg->setText(QString());
        return;
    }
    // Every failure shows its text, not only 8002 and 8005: on Linux a port
    // the user may not open is the common one.
    if (!err.description.empty()) lblMsg->setText(q(err.description));
}

void frmZQ540_SetPort::cmbPort_Click(int index) {
    if (index < 0) return;
    TestOpenPort(static_cast<std::int16_t>(index + 1));
}

CommCfg frmZQ540_SetPort::BoxTexts() const {
    CommCfg c;
    c.port = cmbPort->currentText().toStdString();
    c.baud = cmbBaud->currentText().toStdString();
    c.parity = cmbParity->currentText().toStdString();
    c.dataBits = cmbData->currentText().toStdString();
    c.stopBits = cmbStop->currentText().toStdString();
    c.protocol = cmbProtocol->currentText().toStdString();
    c.rts = cmbRTS->currentText().toStdString();
    return c;
}

bool frmZQ540_SetPort::SaveCommCfg() { return SaveSettingsFile(kCommCfgName, CommCfgLines(BoxTexts()), dialogs_); }

void frmZQ540_SetPort::btnOK_Click() {
    SaveCommCfg();  // a failure has been reported; the settings still act for this run
    ApplyCommCfg(m_, hook_, BoxTexts());
    accept();
}

void frmZQ540_SetPort::btnCancel_Click() { reject(); }

}  // namespace zq
