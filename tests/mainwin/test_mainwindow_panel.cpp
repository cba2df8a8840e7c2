// The single-meter panel inside the main window, against the meter simulator
// in virtual time: the refresh tick shows the selected meter once the scan has
// ended, and its logging step writes data log lines only while the selected
// meter runs (FIX or PRG lamp lit).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <QAction>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include "Chart.h"
#include "FileSizeLimit.h"
#include "MainWindowFixture.h"

namespace zqtest {
namespace {

using zq::MainMenu;
using zq::SimFault;

class PanelInWindowTest : public MainWindowTest {
protected:
    // Opens the port and runs until the scan has ended and a monitor poll
    // has been answered and shown by a refresh tick.
    void openAndScan() {
        makeWindow();
        trigger(MainMenu::mSetPortOpen);
        ASSERT_TRUE(advanceUntil([&] {
            const auto f = frames();
            return std::count_if(f.begin(), f.end(), isMonitorPoll) >= 2;
        }));
        advance(1200);  // at least two refresh ticks after a poll
    }
    static std::string text(const QLabel* l) { return l->text().toStdString(); }
};

bool digitsAt(const std::string& s, std::size_t at, std::size_t n) {
    if (at + n > s.size()) return false;
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(at),
                       s.begin() + static_cast<std::ptrdiff_t>(at + n), [](char c) { return c >= '0' && c <= '9'; });
}
// A plain decimal number: optional "-", digits, optionally "." and digits.
bool plainNumber(const std::string& s) {
    std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    const std::size_t dot = s.find('.');
    if (dot == std::string::npos) return digitsAt(s, i, s.size() - i) && s.size() > i;
    return dot > i && digitsAt(s, i, dot - i) && dot + 1 < s.size() && digitsAt(s, dot + 1, s.size() - dot - 1);
}
// "YYYY-MM-DD TAB HH:MM:SS TAB SV TAB PV TAB MV".
bool wellFormedLine(const std::string& l) {
    if (l.size() < 20 || !digitsAt(l, 0, 4) || l[4] != '-' || !digitsAt(l, 5, 2) || l[7] != '-' ||
        !digitsAt(l, 8, 2) || l[10] != '\t' || !digitsAt(l, 11, 2) || l[13] != ':' || !digitsAt(l, 14, 2) ||
        l[16] != ':' || !digitsAt(l, 17, 2) || l[19] != '\t')
        return false;
    std::vector<std::string> values;
    std::stringstream ss(l.substr(20));
    for (std::string x; std::getline(ss, x, '\t');) values.push_back(x);
    return values.size() == 3 && std::all_of(values.begin(), values.end(), plainNumber);
}

TEST_F(PanelInWindowTest, ShowsTheSelectedMeterAfterATick) {
    usableMeters({1, 2});
    sim.addMeter(1);
    sim.addMeter(2);
    // Two decimals on meter 1: its PV 25 and SV 50 show with two decimals.
    ASSERT_TRUE(sim.setReg(1, 614, 2));
    openAndScan();

    ASSERT_TRUE(win->online());
    EXPECT_FALSE(win->picSingle->isHidden());
    EXPECT_TRUE(win->picSingle->RefreshEnabled());
    EXPECT_TRUE(win->tmrRefresh().enabled());
    EXPECT_EQ(m->gSelAddr, 1);
    EXPECT_EQ(text(win->picSingle->lblPV), "25.00");
    EXPECT_EQ(text(win->picSingle->lblSV), "5.00");
    EXPECT_EQ(win->picSingle->gDecPoint, 2);
    EXPECT_TRUE(win->picSingle->lamps().rst());
    // The trend's own controls sit in the panel's trend row.
    EXPECT_EQ(win->txtGrpInterval->parentWidget(), win->picSingle->trendBar);
    EXPECT_EQ(win->txtGrpInterval->text().toStdString(), "5");
    // The interval box holds 1..60 on Enter and when it loses the focus.
    struct Clamp {
        const char* typed;
        bool enter;
        const char* shown;
    };
    for (Clamp c : {Clamp{"0", true, "1"}, Clamp{"75", false, "60"}, Clamp{"", false, "1"}, Clamp{"12", false, "12"}}) {
        win->txtGrpInterval->setFocus();
        win->txtGrpInterval->setText(QString::fromUtf8(c.typed));
        if (c.enter) {
            QTest::keyClick(win->txtGrpInterval, Qt::Key_Return);
        } else {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(win->txtGrpInterval, &out);
        }
        EXPECT_EQ(win->txtGrpInterval->text().toStdString(), c.shown) << c.typed;
    }
    win->txtGrpInterval->setText(QStringLiteral("5"));
    EXPECT_EQ(win->chb3D->parentWidget(), win->picSingle->trendBar);
    EXPECT_EQ(win->chbScroll->parentWidget(), win->picSingle->trendBar);

    // Closing the port goes offline and stops the tick.
    trigger(MainMenu::mSetPortOpen);
    advance(500);
    EXPECT_FALSE(win->online());
    EXPECT_FALSE(win->tmrRefresh().enabled());
}

// The name and the values beside it are always one meter's: choosing a meter
// shows at once its values read in this session, and the panel that comes
// online after Port Close / Port Open shows nothing of the meter shown before
// (no tick has run yet), and its AUTO/MAN writes nothing.
TEST_F(PanelInWindowTest, GoingOnlineOrChoosingAMeterShowsNothingOfAnotherMeter) {
    usableMeters({1, 2});
    sim.addMeter(1);
    sim.addMeter(2);
    ASSERT_TRUE(sim.setReg(1, 614, 0));  // no decimals on meter 1, one on meter 2
    ASSERT_TRUE(sim.setReg(2, 614, 1));
    ASSERT_TRUE(sim.setReg(2, 102, 1));  // meter 2 in manual
    openAndScan();
    ASSERT_EQ(text(win->picSingle->lblPV), "25");

    win->sprdStatus_Click(1, 2);
    EXPECT_EQ(m->gSelAddr, 2);
    EXPECT_EQ(text(win->lblMC_No), "2");
    EXPECT_EQ(text(win->picSingle->lblPV), "25.0");  // meter 2's, read in this session
    EXPECT_TRUE(win->picSingle->lamps().man());

    trigger(MainMenu::mSetPortOpen);  // Port Close
    advance(500);
    ASSERT_FALSE(win->online());
    trigger(MainMenu::mSetPortOpen);  // Port Open
    ASSERT_TRUE(advanceUntil([&] { return win->online(); }));
    EXPECT_EQ(m->gSelAddr, 1);
    for (const QLabel* l : std::initializer_list<const QLabel*>{win->picSingle->lblPV, win->picSingle->lblSV, win->picSingle->lblMV,
                            win->picSingle->lblSVNO, win->picSingle->lblTSV})
        EXPECT_EQ(text(l), "") << l->objectName().toStdString();
    EXPECT_EQ(win->picSingle->lamps(), zq::LampState{});
    EXPECT_EQ(win->picSingle->pictureShown(), -1);
    EXPECT_EQ(win->picSingle->gDecPoint, 0);  // not meter 2's decimals on the trend's axis
    EXPECT_EQ(win->picSingle->Chart1->axisDecimals(zq::ChartAxis::Y), 0);
    dialogs.clear();
    m->gReqCode = 0;
    win->picSingle->btnMAN_Click();
    EXPECT_EQ(m->gReqCode, 0);
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{QStringLiteral("No values of this meter yet.")});
}

TEST_F(PanelInWindowTest, TrendSamplesWhileTheMeterRunsAndBoxesReachTheChart) {
    usableMeters({1});
    sim.addMeter(1);
    ASSERT_TRUE(sim.setReg(1, 101, 5));  // fixed-value run
    openAndScan();
    ASSERT_TRUE(win->picSingle->lamps().fix());
    const auto before = win->trend.sampleCount();
    EXPECT_GE(before, 1);
    advance(10000);  // interval "5": two more samples
    EXPECT_GE(win->trend.sampleCount() - before, 1);
    EXPECT_LE(win->trend.sampleCount() - before, 3);

    win->chb3D->click();
    EXPECT_TRUE(win->picSingle->Chart1->view3D());
    win->chbScroll->click();
    EXPECT_TRUE(win->picSingle->Chart1->scrollBar());
    win->chb3D->click();
    EXPECT_FALSE(win->picSingle->Chart1->view3D());
}

// ---- data logging -----------------------------------------------------------------------

struct LogCase {
    const char* name;
    int comop;        // written to register 101 of meter 1 before the port opens
    bool expectLines;
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The lines of a data log file; a partial last line fails the test.
std::vector<std::string> logLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t e; (e = all.find("\r\n", at)) != std::string::npos; at = e + 2)
        out.push_back(all.substr(at, e - at));
    EXPECT_EQ(at, all.size()) << file << " ends in a partial line";
    return out;
}

class PanelDataLogTest : public PanelInWindowTest, public testing::WithParamInterface<LogCase> {
protected:
    static std::vector<std::string> lines(const fs::path& file) { return logLines(file); }
};

TEST_P(PanelDataLogTest, WritesLinesOnlyWhileTheSelectedMeterRuns) {
    const LogCase& c = GetParam();
    const fs::path data = root_ / "data";
    fs::create_directories(data);
    writeCfg("SaveData.INI", {"Yes", "1", "sec", data.string(), "LOG", "0", "0", "0"});
    usableMeters({1, 2});
    sim.addMeter(1);
    sim.addMeter(2);
    ASSERT_TRUE(sim.setReg(1, 101, c.comop));
    clock.setWallMs(1'700'000'000'000);
    openAndScan();
    const fs::path f1 = data / "LOG_01.DAT";
    const fs::path f2 = data / "LOG_02.DAT";
    const std::size_t before1 = fs::exists(f1) ? lines(f1).size() : 0;
    const std::size_t before2 = fs::exists(f2) ? lines(f2).size() : 0;
    const std::int64_t wall0 = clock.wallMs();
    advance(5000);
    // The link's own waits move virtual time too: count the seconds passed.
    const auto seconds = static_cast<std::size_t>((clock.wallMs() - wall0) / 1000);
    ASSERT_GE(seconds, 5u);
    if (!c.expectLines) {
        EXPECT_FALSE(fs::exists(f1));
        EXPECT_FALSE(fs::exists(f2));
        return;
    }
    for (const auto& [f, before] : {std::pair{f1, before1}, std::pair{f2, before2}}) {
        SCOPED_TRACE(f.string());
        const auto ls = lines(f);
        // One a second (one more or less at the edges).
        EXPECT_GE(ls.size() - before, seconds - 1);
        EXPECT_LE(ls.size() - before, seconds + 1);
        std::vector<std::string> stamps;
        for (const auto& l : ls) {
            EXPECT_TRUE(wellFormedLine(l)) << l;
            stamps.push_back(l.substr(0, 19));
        }
        EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end()));
        EXPECT_EQ(std::adjacent_find(stamps.begin(), stamps.end()), stamps.end()) << "a second logged twice";
    }
    // Meter 2 stays in reset at SV 50.0: the SV field of its lines.
    const auto l2 = lines(f2);
    ASSERT_FALSE(l2.empty());
    std::vector<std::string> fields;
    std::stringstream ss(l2.back());
    for (std::string x; std::getline(ss, x, '\t');) fields.push_back(x);
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[2], "50");
}

INSTANTIATE_TEST_SUITE_P(RunStates, PanelDataLogTest,
                         testing::Values(LogCase{"Fix", 5, true}, LogCase{"Program", 2, true},
                                         LogCase{"Reset", 4, false}),
                         [](const testing::TestParamInfo<LogCase>& i) { return std::string(i.param.name); });

// ---- a data log that cannot be written ---------------------------------------------------

// A full disk is meter 1's file swapped for a link to /dev/full (every write
// fails with "No space left on device"); the file size limit stops a line
// part-way ("File too large").
enum class LogFault { ReadOnlyFile, FullDisk, FileTooLarge };

struct LogFaultCase {
    const char* name;
    LogFault fault;
    int err;  // the reason the sign names
};

void PrintTo(const LogFaultCase& c, std::ostream* os) { *os << c.name; }

class PanelLogFaultTest : public PanelInWindowTest, public testing::WithParamInterface<LogFaultCase> {};

// While lines cannot be written the "Data Save" frame shows the failure (no
// message box), the link goes on polling, and the sign goes once a line is
// written again; no partial line is ever left in the file.
TEST_P(PanelLogFaultTest, SignShowsWhileLinesFailAndGoesWhenTheyAreWritten) {
    const LogFaultCase& c = GetParam();
    const fs::path data = root_ / "data";
    fs::create_directories(data);
    writeCfg("SaveData.INI", {"Yes", "1", "sec", data.string(), "LOG", "0", "0", "0"});
    usableMeters({1});
    sim.addMeter(1);
    ASSERT_TRUE(sim.setReg(1, 101, 5));  // fixed run
    clock.setWallMs(1'700'000'000'000);
    openAndScan();
    win->show();
    const fs::path f1 = data / "LOG_01.DAT";
    ASSERT_TRUE(advanceUntil([&] { return fs::exists(f1) && fs::file_size(f1) > 0; }));
    QLabel* sign = win->lblDSave_Fail;
    EXPECT_TRUE(sign->isHidden());

    const std::string before = fileText(f1);
    const auto polls = [&] {
        const auto f = frames();
        return std::count_if(f.begin(), f.end(), isMonitorPoll);
    };
    const auto pollsBefore = polls();
    {
        std::optional<zq::test::FileSizeLimit> full;
        switch (c.fault) {
        case LogFault::ReadOnlyFile:
            fs::permissions(f1, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            break;
        case LogFault::FullDisk:
            fs::rename(f1, data / "parked");
            fs::create_symlink("/dev/full", f1);
            break;
        case LogFault::FileTooLarge: full.emplace(before.size() + 10); break;
        }
        advance(3000);
    }
    if (c.fault == LogFault::FullDisk) {
        fs::remove(f1);
        fs::rename(data / "parked", f1);
    }
    EXPECT_GE(polls() - pollsBefore, 4) << "polling stopped";
    EXPECT_FALSE(sign->isHidden());
    const std::string reason = std::strerror(c.err);
    EXPECT_EQ(sign->toolTip().toStdString(), "Log write failed: " + f1.string() + ": " + reason);
    // Title, path, reason on three lines; the path fits the frame's width
    // and keeps the file's name.
    const QStringList shown = sign->text().split(QLatin1Char('\n'));
    ASSERT_EQ(shown.size(), 3) << sign->text().toStdString();
    EXPECT_EQ(shown[0].toStdString(), "Log write failed:");
    EXPECT_TRUE(shown[1].endsWith(QStringLiteral("/LOG_01.DAT:"))) << shown[1].toStdString();
    EXPECT_LE(sign->fontMetrics().horizontalAdvance(shown[1]), win->fraDataSave->contentsRect().width());
    EXPECT_EQ(shown[2].toStdString(), reason);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(fileText(f1), before);

    fs::permissions(f1, fs::perms::owner_read | fs::perms::owner_write);
    advance(2000);
    EXPECT_TRUE(sign->isHidden());
    EXPECT_GT(fileText(f1).size(), before.size()) << "lines go on";
    for (const auto& l : logLines(f1)) EXPECT_TRUE(wellFormedLine(l)) << l;
}

INSTANTIATE_TEST_SUITE_P(Faults, PanelLogFaultTest,
                         testing::Values(LogFaultCase{"ReadOnlyFile", LogFault::ReadOnlyFile, EACCES},
                                         LogFaultCase{"FullDisk", LogFault::FullDisk, ENOSPC},
                                         LogFaultCase{"FileTooLarge", LogFault::FileTooLarge, EFBIG}),
                         [](const testing::TestParamInfo<LogFaultCase>& i) { return std::string(i.param.name); });

// A run-control write the meter refuses: three tries, then the status bar
// names the meter and the command; the other meters are polled on and keep
// being logged, a meter whose poll fails is not logged, and the next command
// clears the message.
TEST_F(PanelInWindowTest, RefusedCommandIsToldAndTheOtherMetersGoOn) {
    usableMeters({1, 2, 3});
    for (int a : {1, 2, 3}) sim.addMeter(a);
    ASSERT_TRUE(sim.setReg(1, 101, 5));  // meter 1 in fixed run: logging runs
    const fs::path data = root_ / "data";
    fs::create_directories(data);
    writeCfg("SaveData.INI", {"Yes", "1", "sec", data.string(), "ZQ", "0", "0", "0"});
    openAndScan();
    advance(3000);
    sim.refuseWrites(1, 101, 5);
    const std::size_t from = frames().size();
    win->picSingle->btnFIX->click();
    advance(3000);
    const std::vector<std::string> all = frames();
    const std::vector<std::string> after(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    const auto fixes = std::count(after.begin(), after.end(), std::string("01DWR,01,0101,0005"));
    EXPECT_EQ(fixes, 3);
    const auto lastFix = std::find(after.rbegin(), after.rend(), std::string("01DWR,01,0101,0005")).base();
    std::set<std::string> polledAfter;
    for (auto it = lastFix; it != after.end(); ++it)
        if (isMonitorPoll(*it)) polledAfter.insert(it->substr(0, 2));
    EXPECT_EQ(polledAfter, (std::set<std::string>{"01", "02", "03"}));
    EXPECT_EQ(panel(4), "Meter [1] ==> FIX not taken (refused, 3 tries)");
    EXPECT_EQ(m->MeterStatusTable.text(2, 2), "OK");  // nothing booked on meter 2

    // Meter 2 stops answering: once its poll is given up it is not logged.
    auto lines = [&](const char* f) {
        std::ifstream in(data / f);
        return static_cast<int>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
    };
    sim.setFault(2, SimFault::Silent);
    ASSERT_TRUE(advanceUntil([&] { return m->MeterStatusTable.text(2, 2) == "NG"; }));
    const int two = lines("ZQ_02.DAT"), three = lines("ZQ_03.DAT");
    advance(4000);
    EXPECT_EQ(lines("ZQ_02.DAT"), two);
    EXPECT_GE(lines("ZQ_03.DAT"), three + 3);

    // The next command clears the message.
    win->picSingle->btnRST->click();
    EXPECT_EQ(panel(4), "");
}

}  // namespace
}  // namespace zqtest
