// The three settings files at start-up: their fallbacks, the numbers, the
// meter list and its rebuild, and a rebuild while the line scan runs.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CommPort.h"
#include "LinkEngine.h"
#include "SettingsFixture.h"
#include "VirtualClock.h"
#include "frmZQ540_MainLogic.h"

namespace zqtest {
namespace {

using zq::CommCfg;

// ---- Comm.CFG -------------------------------------------------------------------------

struct CommCase {
    const char* name;
    std::optional<std::string> file;  // nothing: no file
    CommCfg expect;
    // In these cases 0 goes only with a protocol of exactly "STD", the default included; "std",
    // "STD " with a blank, "SUM" and an empty value all give 2.
    int checksum;
    bool fromFile;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommCase. A failing case is then printed by its name.
void PrintTo(const CommCase& c, std::ostream* os) { *os << c.name; }


class CommCfgLoad : public SettingsTest, public testing::WithParamInterface<CommCase> {};

TEST_P(CommCfgLoad, VariablesPanelsAndChecksum) {
    const CommCase& c = GetParam();
    // No file and an empty file are different inputs: the case "Empty" does write Comm.CFG, with
    // nothing in it.
    if (c.file) writeCfg("Comm.CFG", *c.file);
    m().gCommPort = "stale";  // values in force before loading are replaced
    EXPECT_EQ(zq::LoadCommCfg(m(), &hook_), c.fromFile);
    EXPECT_EQ(zq::CommCfgOf(m()), c.expect);
    EXPECT_EQ(m().gChecksumLen, c.checksum);
    EXPECT_EQ(hook_.panels[1], c.expect.port);
    // Panel 2 joins four values with commas; the case SevenLines must show "4800,E,7,2".
    EXPECT_EQ(hook_.panels[2], c.expect.baud + "," + c.expect.parity + "," + c.expect.dataBits + "," +
                                   c.expect.stopBits);
    EXPECT_EQ(hook_.panels[5], c.expect.protocol);
}

// A value-initialised CommCfg carries the defaults, so the fallback cases follow the type. It must
// be defined above kCommCases, which copies it while the globals of this file are initialised in
// order.
const CommCfg kDefaults{};
// The file counts only from seven lines on: six good lines give all the defaults, not a mixture of
// file and default. Lines after the seventh are ignored, a last line without an ending counts, and
// empty values are taken as they are.
const CommCase kCommCases[] = {
    {"NoFile", std::nullopt, kDefaults, 0, false},
    {"SixLinesGiveAllDefaults", "COM3\r\n4800\r\nE\r\n7\r\n2\r\nSUM\r\n", kDefaults, 0, false},
    {"Empty", "", kDefaults, 0, false},
    {"SevenLines", "COM3\r\n4800\r\nE\r\n7\r\n2\r\nSUM\r\nON\r\n", {"COM3", "4800", "E", "7", "2", "SUM", "ON"}, 2, true},
    {"LowerCaseStdIsChecksum", "COM1\r\n9600\r\nN\r\n8\r\n1\r\nstd\r\nOFF\r\n", {"COM1", "9600", "N", "8", "1", "std", "OFF"}, 2, true},
    {"BlankAfterStdIsChecksum", "COM1\r\n9600\r\nN\r\n8\r\n1\r\nSTD \r\nOFF\r\n", {"COM1", "9600", "N", "8", "1", "STD ", "OFF"}, 2, true},
    {"LfEndingsAndExtraLines", "COM2\n19200\nO\n8\n1\nSTD\nOFF\nmore\nlines\n", {"COM2", "19200", "O", "8", "1", "STD", "OFF"}, 0, true},
    {"LastLineWithoutEnding", "COM2\r\n1200\r\nN\r\n8\r\n1\r\nSTD\r\nON", {"COM2", "1200", "N", "8", "1", "STD", "ON"}, 0, true},
    {"EmptyValuesKept", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n", {"", "", "", "", "", "", ""}, 2, true},
};
// The case name becomes part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, CommCfgLoad, testing::ValuesIn(kCommCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PortNumberOfText, NumberAfterThirdCharacter) {
    // The text after the third character is read as a number and rounded half to even: 2.5 gives 2
    // and 3.5 gives 4. Letters there give 0, a number too large is held at 32767, and a minus sign
    // is kept. With no fourth character there is no number at all, which is not the same as 0.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"COM1", 1},  {"COM16", 16}, {"COM2.5", 2},  {"COM3.5", 4},      {"COMX", 0},
        {"COM", {}},  {"CO", {}},    {"", {}},       {"COM99999", 32767}, {"COM-3", -3},
    };
    for (const auto& [text, want] : cases) {
        const auto got = zq::PortNumberOfText(QString::fromUtf8(text));
        EXPECT_EQ(got.has_value(), want.has_value()) << text;
        // The check above does not stop the test, so both sides must hold a value before they are
        // dereferenced.
        if (got && want) {
            EXPECT_EQ(*got, *want) << text;
        }
    }
}

// ---- SetEnv.INI ------------------------------------------------------------------------

struct MeterCase {
    const char* name;
    std::optional<std::vector<std::string>> lines;
    // Expected addresses in rising order. An address is the number of its line in the file,
    // counted from 1.
    std::vector<int> expect;
};
void PrintTo(const MeterCase& c, std::ostream* os) { *os << c.name; }


class UsableMetersLoad : public SettingsTest, public testing::WithParamInterface<MeterCase> {};

TEST_P(UsableMetersLoad, ListAndTableRows) {
    const MeterCase& c = GetParam();
    if (c.lines) writeCfg("SetEnv.INI", crlf(*c.lines));
    // Rows of an earlier list, with cells the rebuild must not keep.
    m().BuildMeterList({4, 5, 6, 8});
    // The cell arguments are column, then row. Row 1 is filled because every case ends with at
    // least one meter, so that row still exists for the checks at the end.
    m().MeterStatusTable.setText(2, 1, "OK");
    m().CommCountTable.setText(1, 1, "12");
    m().MonitorTable.setText(5, 1, "250");
    zq::LoadUsableMeters(m());

    // gLastMeter is the index of the last meter, so a list of one meter has 0 here. This has to be
    // an ASSERT: the loop below indexes c.expect by gLastMeter.
    ASSERT_EQ(m().gLastMeter + 1, static_cast<int>(c.expect.size()));
    EXPECT_EQ(m().gMeterAddr, c.expect);
    EXPECT_EQ(m().gMeterConn, std::vector<bool>(c.expect.size(), false));
    EXPECT_EQ(m().MeterStatusTable.maxRows(), m().gLastMeter + 1);
    EXPECT_EQ(m().CommCountTable.maxRows(), m().gLastMeter + 1);
    EXPECT_EQ(m().MonitorTable.maxRows(), m().gLastMeter + 1);
    for (int k = 0; k <= m().gLastMeter; ++k) {
        const std::string a = std::to_string(c.expect[k]);
        // Meter k stands in row k + 1. The status table holds its address in column 1, the other
        // two tables in column 0.
        EXPECT_EQ(m().MeterStatusTable.text(1, k + 1), a);
        EXPECT_EQ(m().CommCountTable.text(0, k + 1), a);
        EXPECT_EQ(m().MonitorTable.text(0, k + 1), a);
    }
    EXPECT_EQ(m().MeterStatusTable.text(2, 1), "");
    EXPECT_EQ(m().CommCountTable.text(1, 1), "");
    EXPECT_EQ(m().MonitorTable.text(5, 1), "");
}

const MeterCase kMeterCases[] = {
    {"NoFileGivesMeter1", std::nullopt, {1}},
    {"Lines3And7", SettingsTest::meterLines({{3, "O\tline three"}, {7, "O\t"}}), {3, 7}},
    {"LowerCaseMarkNotUsable", SettingsTest::meterLines({{2, "o\tx"}, {9, "O\ty"}}), {9}},
    {"MarkWithoutTab", SettingsTest::meterLines({{4, "O"}, {5, "X"}}), {4}},
    {"EmptyLineGivesMeter1", SettingsTest::meterLines({{2, "O\ta"}, {3, "O\tb"}, {50, ""}}), {1}},
    {"AllXGivesMeter1", SettingsTest::meterLines({}), {1}},
    {"ShortFile", std::vector<std::string>{"X\t", "O\tsecond"}, {2}},
    {"Line100Ignored", [] {
         auto v = SettingsTest::meterLines({{99, "O\tlast"}});
         v.push_back("O\thundred");
         v.push_back("");
         return v;
     }(), {99}},
    {"AllUsable", std::vector<std::string>(99, "O\t"), [] {
         std::vector<int> v;
         for (int a = 1; a <= 99; ++a) v.push_back(a);
         return v;
     }()},
};
INSTANTIATE_TEST_SUITE_P(Files, UsableMetersLoad, testing::ValuesIn(kMeterCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(MeterListRows, LineWithoutTabDoesNotStopReading) {
    // Unlike the loader tested above, this parser takes an empty line as a row with two empty
    // fields and reads on. A third field is dropped, and the missing rows up to 99 are filled with
    // "X".
    const auto rows = zq::ParseMeterListRows({"O\tfirst", "O", "X\tthird\textra", "", "o\tfifth"});
    ASSERT_EQ(rows.size(), 99u);
    const std::vector<zq::MeterListRow> head = {
        {"O", "first"}, {"O", ""}, {"X", "third"}, {"", ""}, {"o", "fifth"}, {"X", ""}};
    EXPECT_EQ(std::vector<zq::MeterListRow>(rows.begin(), rows.begin() + 6), head);
    EXPECT_EQ(rows[98], (zq::MeterListRow{"X", ""}));
    // Row 5 keeps its "o" as read, but only a capital "O" makes an address usable, so 1 and 2
    // remain.
    EXPECT_EQ(zq::UsableAddresses(rows), (std::vector<int>{1, 2}));
}

TEST(MeterListRows, LinesKeepTwoFieldsPerRow) {
    std::vector<zq::MeterListRow> rows(99);
    rows[0] = {"O", "tab\there"};
    rows[1] = {"X", "two\r\nlines"};
    rows[2] = {"O", "보일러 1"};
    const auto lines = zq::MeterListLines(rows);
    ASSERT_EQ(lines.size(), 99u);
    // Tab, CR and LF separate fields and lines in the file, so each one inside a name becomes a
    // blank. CR LF therefore turns into two blanks.
    EXPECT_EQ(lines[0], "O\ttab here");
    EXPECT_EQ(lines[1], "X\ttwo  lines");
    EXPECT_EQ(lines[2], "O\t보일러 1");
    EXPECT_EQ(lines[98], "X\t");
    // What is written reads back as the same rows.
    const auto back = zq::ParseMeterListRows(lines);
    // The replaced tab does not come back: the row read is the cleaned one, not rows[0]. A name
    // without such characters, as in row 2, returns unchanged.
    EXPECT_EQ(back[0], (zq::MeterListRow{"O", "tab here"}));
    EXPECT_EQ(back[2], rows[2]);
}

struct SelCase {
    std::vector<int> before;
    // 0 means that no meter is selected.
    int selAddr;
    std::vector<int> after;
    int wantSelMeter, wantSelAddr;
};

TEST_F(SettingsTest, RebuildKeepsSelectedMeter) {
    // The selection follows the address, not the index: meter 7 stays selected at index 1 of {1,
    // 7}, and meter 3 moves from index 0 to 1 in {2, 3, 9}. If the address is gone or was 0, the
    // first meter of the new list is taken.
    const SelCase cases[] = {
        {{3, 7}, 7, {1, 7}, 1, 7},
        {{3, 7}, 7, {1, 3}, 0, 1},
        {{3, 7}, 3, {2, 3, 9}, 1, 3},
        {{3, 7}, 0, {5, 6}, 0, 5},
    };
    for (const auto& c : cases) {
        m().BuildMeterList(c.before);
        m().gSelAddr = c.selAddr;
        // MeterIndexOf is negative for an address outside the list, as for 0, and a negative value
        // would be no valid index.
        m().gSelMeter = m().MeterIndexOf(c.selAddr) < 0 ? 0 : m().MeterIndexOf(c.selAddr);
        // Without an engine only the list and the selection change. With a running link the
        // selection is cleared instead and the scan finds it again, as the ScanRestart tests show.
        zq::ApplyMeterList(m(), c.after, nullptr);
        EXPECT_EQ(m().gSelMeter, c.wantSelMeter) << c.selAddr;
        EXPECT_EQ(m().gSelAddr, c.wantSelAddr) << c.selAddr;
        EXPECT_EQ(m().gMeterAddr, c.after);
    }
}

TEST_F(SettingsTest, RebuildClearsEveryRowAndHoldsIndexesInList) {
    m().BuildMeterList({1, 2, 3, 4, 5});
    for (int r = 1; r <= 5; ++r) {
        m().MeterStatusTable.setText(2, r, "OK");
        m().MeterStatusTable.setBackColor(2, r, zq::kLinkGreen);
        m().CommCountTable.setText(1, r, "7");
        m().MonitorTable.setText(3, r, "100");
        m().gMeterConn[r - 1] = true;
        m().gMeterOpt[r - 1] = static_cast<std::int16_t>(r);
    }
    // Both indexes lie beyond the two meters of the new list. Left as they are, they would point
    // past the end of gMeterAddr and the other per-meter vectors.
    m().gCurMeter = 4;
    m().gPendingMeter = 3;
    zq::ApplyMeterList(m(), {1, 2}, nullptr);  // meters 1 and 2 unchanged
    for (int r = 1; r <= 2; ++r) {
        EXPECT_EQ(m().MeterStatusTable.text(2, r), "");
        EXPECT_FALSE(m().MeterStatusTable.hasBackColor(2, r));
        EXPECT_EQ(m().CommCountTable.text(1, r), "");
        EXPECT_EQ(m().MonitorTable.text(3, r), "");
    }
    // The connection flags are cleared even for meters that are in both lists.
    EXPECT_EQ(m().gMeterConn, (std::vector<bool>{false, false}));
    EXPECT_EQ(m().gMeterOpt, (std::vector<std::int16_t>{1, 2}));  // kept by position
    EXPECT_EQ(m().gCurMeter, 0);
    EXPECT_EQ(m().gPendingMeter, 0);
}

// ---- rebuild while the line scan runs ----------------------------------------------------

// A line on the virtual clock: meters in `alive` answer WHO after 20 ms.
class LinePort : public zq::CommPort {
public:
    explicit LinePort(zq::VirtualClock& c) : clock_(c) {}
    // Opening cannot fail here, so the error argument is left untouched; the return value is that
    // of the assignment, true.
    bool open(zq::CommError*) override { return open_ = true; }
    void close() override {
        open_ = false;
        in_.clear();
    }
    bool isOpen() const override { return open_; }
    void setRTSEnable(bool) override {}
    bool rtsEnable() const override { return false; }
    // Frames are recorded before it is decided whether a meter answers, so repeated requests to a
    // silent meter show up in frames. Data that is short or lacks the start byte counts as sent
    // but is not recorded.
    bool output(const std::string& b) override {
        if (!open_) return false;
        if (b.size() < 8 || b[0] != '\x02') return true;
        // Two decimal digits follow the start byte: "05" gives 0 * 10 + 5 = 5.
        const int a = (b[1] - '0') * 10 + (b[2] - '0');
        frames.push_back(b.substr(1, 5));
        // A silent meter still returns true, since sending worked; the engine must notice the
        // silence by its own time-out. Commands other than WHO, such as DRR, get no reply either.
        if (b.substr(3, 3) != "WHO" || !alive.count(a)) return true;
        const std::string reply = "\x02" + b.substr(1, 2) + "WHO,OK,ZQ540-KX21,009\r\n";
        // The reply is captured by value because this call has long returned when the callback
        // runs. If the port was closed in those 20 ms, the reply is lost. The bytes go into the
        // buffer before the receive event is posted, so the handler finds them there.
        clock_.callAt(clock_.monotonicMs() + 20, [this, reply] {
            if (!open_) return;
            in_ += reply;
            clock_.post([this] { raiseOnComm(zq::kCommEvReceive); });
        }, true);
        return true;
    }
    // Hands over everything received so far and leaves the buffer empty, so no byte is read twice.
    std::string input() override {
        std::string s;
        s.swap(in_);
        return s;
    }
    int inBufferCount() const override { return static_cast<int>(in_.size()); }
    void clearInBuffer() override { in_.clear(); }

    std::set<int> alive;
    std::vector<std::string> frames;  // address and command, e.g. "05WHO"

private:
    zq::VirtualClock& clock_;
    bool open_ = false;
    std::string in_;
};

class ScanRestart : public SettingsTest {
protected:
    // The engine is built on m(), so the base class sets up first; TearDown goes the other way and
    // destroys the engine before the base cleans up.
    void SetUp() override {
        SettingsTest::SetUp();
        engine = std::make_unique<zq::LinkEngine>(m(), port_, clock_);
        engine->setMainWindowHook(&hook_);
    }
    void TearDown() override {
        engine.reset();
        SettingsTest::TearDown();
    }
    // As the port toggle starts it.
    void startScan(std::vector<int> list) {
        m().BuildMeterList(list);
        // A failed ASSERT leaves only startScan, not the test that called it.
        ASSERT_TRUE(engine->OpenPort());
        m().gCommStopped = false;
        m().gPendingMeter = 0;
        m().gReqCode = zq::ReqWhoScan;
        m().gSelAddr = 0;
        // Switched on last, when the scan state is complete. Nothing is sent until the test
        // advances the clock; the first WHO then goes out at 50 ms.
        engine->tmrSend().setEnabled(true);
    }
    // The order of these members matters: port_ keeps a reference to clock_, and the engine uses
    // both, so they are declared first and destroyed last.
    zq::VirtualClock clock_;
    LinePort port_{clock_};
    std::unique_ptr<zq::LinkEngine> engine;
};

TEST_F(ScanRestart, RebuildWithRequestInFlightRestartsFromFirstMeter) {
    // Old list 1, 2, 3: meter 1 answers, but its reply comes after the rebuild.
    port_.alive = {1, 7};
    startScan({1, 2, 3});
    clock_.advance(60);  // WHO to meter 1 sent at 50 ms, reply due at 70 ms
    ASSERT_EQ(port_.frames, (std::vector<std::string>{"01WHO"}));
    // The rebuild falls at 60 ms, ten before the reply. Index 0 meant meter 1 and now means meter
    // 5, so a reply matched by index alone would mark meter 5 as connected.
    zq::ApplyMeterList(m(), {5, 7}, engine.get());
    EXPECT_EQ(m().gPendingMeter, 0);
    EXPECT_EQ(m().gReqCode, zq::ReqWhoScan);

    clock_.advance(5000);
    // The late reply of meter 1 is booked nowhere; the scan asks 5 (silent,
    // three times) and 7, never 2 or 3, and 7 becomes the selected meter.
    ASSERT_GE(port_.frames.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(port_.frames.begin(), port_.frames.begin() + 5),
              (std::vector<std::string>{"01WHO", "05WHO", "05WHO", "05WHO", "07WHO"}));
    // rfind with position 0 looks only at the start of the text, so this is a prefix test on the
    // address.
    for (const auto& f : port_.frames) EXPECT_TRUE(f.rfind("02", 0) != 0 && f.rfind("03", 0) != 0) << f;
    EXPECT_EQ(m().gMeterConn, (std::vector<bool>{false, true}));
    EXPECT_EQ(m().gSelAddr, 7);
    EXPECT_EQ(m().gSelMeter, 1);
    EXPECT_TRUE(engine->online());
    EXPECT_EQ(m().CommCountTable.text(1, 1), "");  // no "OK" counted for meter 5
    // Column 3 shows the three unanswered tries of meter 5, and nothing carried over from meter 1.
    EXPECT_EQ(m().CommCountTable.text(3, 1), "3");
    EXPECT_EQ(port_.frames.back(), "07DRR");  // polling the connected meter
}

TEST_F(ScanRestart, TimeOutsOnTheOldListDoNotCountOnTheNewOne) {
    // Meter 1 times out twice; then the list becomes 5 (silent) and 7. Meter 5
    // must get its own three tries before it is named "Connect NG".
    port_.alive = {7};
    startScan({1, 2});
    // Each try takes 500 ms to time out and the next follows 50 ms later, so a third WHO to meter
    // 1 would go out at 1150. Stopping at 1120 puts the rebuild between two requests.
    clock_.advance(1120);  // WHO 1 at 50 and 600 timed out at 550 and 1100
    ASSERT_EQ(port_.frames, (std::vector<std::string>{"01WHO", "01WHO"}));
    ASSERT_EQ(engine->failRun(), 2);
    zq::ApplyMeterList(m(), {5, 7}, engine.get());
    // If the run of 2 were kept, the first silent try of meter 5 would already make three and the
    // scan would move on too early.
    EXPECT_EQ(engine->failRun(), 0);
    clock_.advance(3000);
    ASSERT_GE(port_.frames.size(), 6u);
    // Skips the two frames sent to meter 1 under the old list.
    EXPECT_EQ(std::vector<std::string>(port_.frames.begin() + 2, port_.frames.begin() + 6),
              (std::vector<std::string>{"05WHO", "05WHO", "05WHO", "07WHO"}));
    EXPECT_EQ(m().gSelAddr, 7);
}

TEST_F(ScanRestart, RebuildBetweenRequestsAndAfterScanEnded) {
    port_.alive = {2};
    startScan({1, 2});
    // The tries at 50, 600 and 1150 fail, the last at 1650; WHO 2 follows at about 1700 and is
    // answered 20 ms later, well before 2500.
    clock_.advance(2500);  // meter 1 timed out three times, WHO 2 answered: online
    ASSERT_TRUE(engine->online());
    ASSERT_EQ(m().gSelAddr, 2);
    // The scan ended while the dialog was open: OK goes back to scanning.
    zq::ApplyMeterList(m(), {2, 4}, engine.get());
    EXPECT_FALSE(engine->online());
    // Meter 2 is in the new list too, but its selection is dropped all the same: the new scan has
    // to find it again.
    EXPECT_EQ(m().gSelAddr, 0);
    // Taken before the clock moves on, so frames[before] is the first request of the new scan.
    const std::size_t before = port_.frames.size();
    clock_.advance(3000);
    ASSERT_GT(port_.frames.size(), before + 1);
    EXPECT_EQ(port_.frames[before], "02WHO");
    EXPECT_EQ(m().gSelAddr, 2);
    // Meter 2 was at index 1 of the old list and is at index 0 of the new one.
    EXPECT_EQ(m().gSelMeter, 0);
    EXPECT_EQ(m().gMeterConn, (std::vector<bool>{true, false}));
    EXPECT_TRUE(engine->online());
}

// An engine is passed but its port was never opened. The list is rebuilt, while the request code,
// the pending index and the timer keep their initial state and no scan starts.
TEST_F(ScanRestart, PortClosedLeavesLinkAlone) {
    m().BuildMeterList({1, 2, 3});
    m().gSelAddr = 3;
    zq::ApplyMeterList(m(), {3}, engine.get());
    EXPECT_EQ(m().gReqCode, 0);
    EXPECT_EQ(m().gPendingMeter, -1);
    EXPECT_EQ(m().gSelAddr, 3);
    EXPECT_FALSE(engine->tmrSend().enabled());
}

// ---- SaveData.INI ---------------------------------------------------------------------------

TEST(FilePrefix, BadPrefixes) {
    // Path separators and control characters are bad anywhere in the prefix, but "." and ".." only
    // as the whole text: "...", ".x" and "a.b" are accepted, and so is an empty prefix.
    for (const char* bad : {"a/b", "a\\b", ".", "..", "a\tb", "x\x7f", "\x01"})
        EXPECT_TRUE(zq::IsBadFilePrefix(bad)) << bad;
    for (const char* good : {"ZQ540", "", "...", ".x", "로그 1", "a.b"})
        EXPECT_FALSE(zq::IsBadFilePrefix(good)) << good;
}

struct SaveCase {
    const char* name;
    std::vector<std::string> lines;  // empty: no file
    bool fromFile;
    std::int32_t intv;
    bool daily;
    std::int32_t hh, mm;
};
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }


class SaveDataLoad : public SettingsTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(SaveDataLoad, NumbersDailyFlagAndFallback) {
    const SaveCase& c = GetParam();
    const std::string folder = (root_ / "logs").string();
    std::vector<std::string> lines = c.lines;
    // The folder lies under the fixture's root_, unknown when the table is built, so "@folder" is
    // a placeholder filled in here, on a copy because the parameter is const.
    for (auto& l : lines)
        if (l == "@folder") l = folder;
    if (!lines.empty()) writeCfg("SaveData.INI", crlf(lines));
    EXPECT_EQ(zq::LoadSaveDataIni(m(), &hook_), c.fromFile);
    EXPECT_EQ(m().gDSaveIntv, c.intv);
    EXPECT_EQ(m().gDSaveDaily, c.daily);
    EXPECT_EQ(m().gDayChgHH, c.hh);
    EXPECT_EQ(m().gDayChgMM, c.mm);
    EXPECT_EQ(hook_.labels["lblDaySave"], c.daily ? "Yes" : "No");
    if (c.fromFile) {
        // Order of the eight lines: enable, interval, unit, folder, file prefix, daily flag, hour,
        // minute.
        EXPECT_EQ(m().gDSaveEnable, lines[0]);
        EXPECT_EQ(m().gDSaveUnit, lines[2]);
        EXPECT_EQ(m().gDSaveFolder, folder);
        EXPECT_EQ(m().gDSaveFName, lines[4]);
        EXPECT_TRUE(fs::is_directory(folder));
    } else {
        // One bad line rejects the whole file: the good values beside it are not used, and the
        // folder falls back to ZQ540_DATA under user_.
        EXPECT_EQ(m().gDSaveEnable, "No");
        EXPECT_EQ(m().gDSaveUnit, "min");
        EXPECT_EQ(m().gDSaveFName, "ZQ540");
        EXPECT_EQ(m().gDSaveFolder, (user_ / "ZQ540_DATA").string());
        EXPECT_TRUE(fs::is_directory(user_ / "ZQ540_DATA"));
    }
}

// Numbers round half to even: 2.5 gives 2, 3.5 gives 4, and both 7.5 and 8.5 give 8. Text without
// a number reads as 0, and hour 25 and minute 99 are taken as they stand. The daily flag is set
// only by the value 1, so "1.0" sets it but "2" and "Y" do not. Fewer than eight lines, a bad
// prefix, 1e12 as interval or a folder that cannot be made lead to the fallback.
const SaveCase kSaveCases[] = {
    {"NoFile", {}, false, 1, true, 0, 0},
    {"Plain", {"Yes", "5", "sec", "@folder", "LOG", "1", "6", "30"}, true, 5, true, 6, 30},
    {"HalfDown", {"Yes", "2.5", "sec", "@folder", "LOG", "0", "0", "0"}, true, 2, false, 0, 0},
    {"HalfUp", {"Yes", "3.5", "min", "@folder", "LOG", "0", "0", "0"}, true, 4, false, 0, 0},
    {"ZeroKept", {"No", "0", "min", "@folder", "LOG", "1", "0", "0"}, true, 0, true, 0, 0},
    {"NinetyNineKept", {"No", "99", "min", "@folder", "LOG", "1", "0", "0"}, true, 99, true, 0, 0},
    {"NoNumberReadsZero", {"No", "abc", "min", "@folder", "LOG", "1", "x", ""}, true, 0, true, 0, 0},
    {"DailyTwoIsNot", {"Yes", "1", "min", "@folder", "LOG", "2", "25", "99"}, true, 1, false, 25, 99},
    {"DailyLetterIsNot", {"Yes", "1", "min", "@folder", "LOG", "Y", "0", "0"}, true, 1, false, 0, 0},
    {"DailyOnePointZero", {"Yes", "1", "min", "@folder", "LOG", "1.0", "7.5", "8.5"}, true, 1, true, 8, 8},
    {"SevenLines", {"Yes", "5", "sec", "@folder", "LOG", "0", "6"}, false, 1, true, 0, 0},
    {"SlashInPrefix", {"Yes", "5", "sec", "@folder", "a/b", "0", "6", "1"}, false, 1, true, 0, 0},
    {"DotDotPrefix", {"Yes", "5", "sec", "@folder", "..", "0", "6", "1"}, false, 1, true, 0, 0},
    {"IntervalBeyond32Bits", {"Yes", "1e12", "sec", "@folder", "LOG", "0", "6", "1"}, false, 1, true, 0, 0},
    {"FolderWithoutParent", {"Yes", "5", "sec", "/nonexistent_zq/a/b", "LOG", "0", "6", "1"}, false, 1, true, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Files, SaveDataLoad, testing::ValuesIn(kSaveCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SettingsTest, DataSaveLabelsFromVariables) {
    // The variables are set directly, with no file loaded, so the labels can only come from them.
    m().gDSaveEnable = "Yes";
    m().gDSaveIntv = 15;
    m().gDSaveUnit = "sec";
    zq::ShowDataSaveLabels(m(), &hook_);
    EXPECT_EQ(hook_.labels["lblDSave_Enable"], "Yes");
    EXPECT_EQ(hook_.labels["lblDSave_Intv"], "15");
    EXPECT_EQ(hook_.labels["lblDSave_Unit"], "sec");
}

}  // namespace
}  // namespace zqtest
