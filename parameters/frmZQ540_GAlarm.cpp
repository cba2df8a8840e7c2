#include "frmZQ540_GAlarm.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "GroupTables.h"
#include "GroupTables2.h"
#include "ParameterForms.h"

namespace zq {

frmZQ540_GAlarm::frmZQ540_GAlarm(ParameterForms& forms, QWidget* parent)
    : GroupDialog(forms, GAlarmDesc(), parent), cmbISMD(combo("cmbISMD")) {
    QGridLayout* grid = fieldGrid();
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        lblATY[k] = label(ArrayControl("lblATY", i));
        txtALDB[k] = textBox(ArrayControl("txtALDB", i));
        txtALP[k] = textBox(ArrayControl("txtALP", i));
        auto* b = new QPushButton(QStringLiteral("..."), this);
        b->setObjectName(QString::fromStdString(ArrayControl("btnATY", i)));
        b->setFixedWidth(28);
        b->setAutoDefault(false);
        btnATY[k] = b;
        int row = 0, col = 0, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(lblATY[k]), &row, &col, &rs, &cs);
        grid->addWidget(b, row, col + 1);
        connect(b, &QPushButton::clicked, this, [this, i] { btnATY_Click(i); });
        lblATY[k]->installEventFilter(this);
        lblATY[k]->setCursor(Qt::PointingHandCursor);
    }
}

bool frmZQ540_GAlarm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < 4; ++i)
            if (watched == lblATY[static_cast<std::size_t>(i)]) {
                lblATY_Click(i);
                return true;
            }
    }
    return GroupDialog::eventFilter(watched, event);
}

void frmZQ540_GAlarm::btnATY_Click(int i) {
    GroupOpenArgs args;
    args.arg1 = std::to_string(i);
    // A type read before the port was opened again, or of a meter no longer
    // selected, is not handed on: the picker shows none and refuses.
    args.arg2 = loadOutlived() ? std::string() : lblATY[static_cast<std::size_t>(i)]->text().toStdString();
    args.gen = loadedGen();
    // The dialog stays open with its old captions; the map shows the new
    // type after the read-back.
    forms().OpenGroup(GroupWindow::AlarmCode, this, args);
}

}  // namespace zq
