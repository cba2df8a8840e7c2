/*
 * Asks for the start and end of a date-time range and passes an accepted one on to the main
 * window. The constructor fills the date labels and time boxes from the module's current range, a
 * click on a date label opens the calendar, which writes into that label, and OK puts the four
 * texts through CheckRange. A refused range shows its message and keeps the dialog open. An
 * accepted one is left in the main window's pending fields and its timer is started, so the chart
 * is not touched here.
 */
#include "frmPL_XScale.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "Dialogs.h"
#include "SampleStore.h"
#include "frmPL_Main.h"
#include "frmPL_SelectDate.h"

namespace zq {

namespace {
constexpr int kWidestRange = 560;  // pixels the file's label range may ask for
}  // namespace

bool IsTimeOfDay(const std::string& t)
{
    // The length is tested first, so the fixed indexes here and below stay inside the text.
    if (t.size() != 8 || t[2] != ':' || t[5] != ':')
        return false;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (t[i] < '0' || t[i] > '9')
            return false;
    // Value of the two digits at i: for "08:30:05" two(3) is 3 * 10 + 0 = 30. It relies on the
    // digit test above.
    auto two = [&](int i) { return (t[i] - '0') * 10 + (t[i + 1] - '0'); };
    return two(0) <= 23 && two(3) <= 59 && two(6) <= 59;
}

// Checks the fields from start date to end time, then the range, and stops at the first failure,
// so a single message comes back. start and end are filled only on success, which the caller
// recognises by the empty message.
RangeCheck CheckRange(const std::string& startDate, const std::string& startTime, const std::string& endDate,
                      const std::string& endTime, const std::string& fileFirst, const std::string& fileLast)
{
    RangeCheck r;
    if (startDate.empty()) {
        r.message = "Select Start Date.";
        return r;
    }
    if (!IsTimeOfDay(startTime)) {
        r.message = "Input Start Time.";
        r.focusStartTime = true;
        return r;
    }
    if (endDate.empty()) {
        r.message = "Select End Date.";
        return r;
    }
    if (!IsTimeOfDay(endTime)) {
        r.message = "Input End Time.";
        r.focusEndTime = true;
        return r;
    }
    const std::string start = startDate + " " + startTime;
    const std::string end = endDate + " " + endTime;
    const auto s = parseDateTime(start), e = parseDateTime(end);
    // A file label that does not parse sets no bound on its side. The bounds themselves are
    // allowed: with a first label at 08:00:00, a start of 08:00:00 passes and 07:59:59 on that day
    // is refused.
    const auto first = parseDateTime(fileFirst), last = parseDateTime(fileLast);
    // A start or end that is no date lies outside the file.
    if (!s || (first && *first > *s)) {
        r.message = "Range Over(Start Date/Time)";
        return r;
    }
    if (!e || (last && *last < *e)) {
        r.message = "Range Over(End Date/Time)";
        return r;
    }
    r.start = start;
    r.end = end;
    return r;
}

frmPL_XScale::frmPL_XScale(frmPL_Main& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("frmPL_XScale"));
    setWindowTitle(QStringLiteral("X-axis Scale"));
    const mdlZQ540_Plotta& m = main.module();
    auto q = [](const std::string& s) { return QString::fromStdString(s); };

    // Labels of a hand-made file can be of any length: the dialog keeps its
    // width and shows them cut in the middle, whole in the tooltip.
    lblFileRange = new PL_ElideLabel(q(m.gFileFirst) + QStringLiteral("  ~  ") + q(m.gFileLast), kWidestRange,
                                     Qt::ElideMiddle, this);
    lblFileRange->setObjectName(QStringLiteral("lblFileRange"));
    lblFileRange->setAlignment(Qt::AlignCenter);
    lblFileRange->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblStartDate = new PL_ClickLabel(q(m.gRangeStart.substr(0, 10)), this);
    lblStartDate->setObjectName(QStringLiteral("lblStartDate"));
    lblEndDate = new PL_ClickLabel(q(m.gRangeEnd.substr(0, 10)), this);
    lblEndDate->setObjectName(QStringLiteral("lblEndDate"));
    // Takes the time from the end of a label: "2024-03-05 08:30:00" gives "08:30:00". The size
    // test keeps size() - 8 from wrapping around on a shorter text, which is used whole.
    auto tail8 = [](const std::string& s) { return s.size() > 8 ? s.substr(s.size() - 8) : s; };
    txtStartTime = new QLineEdit(q(tail8(m.gRangeStart)), this);
    txtStartTime->setObjectName(QStringLiteral("txtStartTime"));
    txtEndTime = new QLineEdit(q(tail8(m.gRangeEnd)), this);
    txtEndTime->setObjectName(QStringLiteral("txtEndTime"));
    for (QLineEdit* t : {txtStartTime, txtEndTime}) {
        t->setMaxLength(8);
        t->setAlignment(Qt::AlignCenter);
        t->setFixedWidth(90);
    }
    // Same first and last day: only the times can change.
    datesLocked_ = m.gFileFirst.substr(0, 10) == m.gFileLast.substr(0, 10);
    for (PL_ClickLabel* l : {lblStartDate, lblEndDate}) {
        l->setAlignment(Qt::AlignCenter);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumWidth(110);
        // Without this a child label does not paint its palette's Window colour, and the grey or
        // white set below would not show.
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, datesLocked_ ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white));
        l->setPalette(pal);
        if (!datesLocked_) {
            l->setCursor(Qt::PointingHandCursor);
            l->setToolTip(QStringLiteral("Click to choose the date"));
        }
    }
    if (datesLocked_)
        lblEndDate->setText(lblStartDate->text());
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* g = new QGridLayout(this);
    g->setContentsMargins(14, 14, 14, 12);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(10);
    g->addWidget(lblFileRange, 0, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Start Date/Time"), this), 1, 0);
    g->addWidget(lblStartDate, 1, 1);
    g->addWidget(txtStartTime, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("End Date/Time"), this), 2, 0);
    g->addWidget(lblEndDate, 2, 1);
    g->addWidget(txtEndTime, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    g->addLayout(buttons, 3, 0, 1, 3);

    // Connected even when the dates are locked; pickDate turns such clicks away.
    connect(lblStartDate, &PL_ClickLabel::clicked, this, [this] { lblStartDate_Click(); });
    connect(lblEndDate, &PL_ClickLabel::clicked, this, [this] { lblEndDate_Click(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
}

void frmPL_XScale::pickDate(QLabel* target)
{
    if (datesLocked_)
        return;
    // An opener that was set replaces the modal calendar entirely and gets the label to write to.
    if (openCalendar_) {
        openCalendar_(target, target->text());
        return;
    }
    // exec blocks until the calendar closes, so a local object is enough. Its result is not
    // needed: a chosen day is already in target, and closing without a choice leaves the label
    // unchanged.
    frmPL_SelectDate cal(target, target->text(), this);
    cal.exec();
}

void frmPL_XScale::lblStartDate_Click() { pickDate(lblStartDate); }
void frmPL_XScale::lblEndDate_Click() { pickDate(lblEndDate); }

void frmPL_XScale::btnOK_Click()
{
    const mdlZQ540_Plotta& m = main_.module();
    const RangeCheck r = CheckRange(lblStartDate->text().toStdString(), txtStartTime->text().toStdString(),
                                    lblEndDate->text().toStdString(), txtEndTime->text().toStdString(),
                                    m.gFileFirst, m.gFileLast);
    if (!r.message.empty()) {
        main_.dialogs().messageBox(QString::fromStdString(r.message));
        // A refused date or range moves no focus: CheckRange sets these flags only for a malformed
        // time.
        if (r.focusStartTime)
            txtStartTime->setFocus();
        if (r.focusEndTime)
            txtEndTime->setFocus();
        return;
    }
    // Both ends must be stored before the timer starts, since its handler applies them.
    main_.pendingRangeStart = r.start;
    main_.pendingRangeEnd = r.end;
    main_.tmrApplyXScale->start();
    accept();
}

void frmPL_XScale::btnCancel_Click()
{
    reject();
}

}  // namespace zq
