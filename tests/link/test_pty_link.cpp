// The link engine on the real tty port, talking to the zq540-sim program over
// a pseudo-terminal, on real (Qt) time.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "Clock.h"
#include "CommPort.h"
#include "LinkEngine.h"
#include "mdlZQ540.h"

using namespace zq;

TEST(PtyLink, ScanAndPollOverAPseudoTerminal) {
    int argc = 1;
    char arg0[] = "zq_link_pty_test";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess simProc;
    simProc.start(QStringLiteral(ZQ_SIM_PROGRAM),
                  {QStringLiteral("--home"), home.path(), QStringLiteral("--meters"), QStringLiteral("1,2"),
                   QStringLiteral("--reg"), QStringLiteral("2:610=7")});
    ASSERT_TRUE(simProc.waitForStarted(5000));
    QByteArray line;
    QElapsedTimer wait;
    wait.start();
    while (!line.contains('\n') && wait.elapsed() < 5000) {
        simProc.waitForReadyRead(100);
        line += simProc.readAllStandardOutput();
    }
    ASSERT_TRUE(line.startsWith("/dev/")) << line.constData();
    qputenv("ZQ540_HOME", home.path().toUtf8());

    {
        auto clock = makeQtClock();
        auto port = makeTtyCommPort();
        mdlZQ540 m;
        m.BuildMeterList({1, 2, 3});
        m.gCommPort = "COM1";
        LinkEngine eng(m, *port, *clock);
        eng.PortToggle();
        ASSERT_TRUE(port->isOpen());

        // Scan (meter 3 times out three times), parameter reads, then polls.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && m.MonitorTable.text(2, 2).empty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(eng.online());
        EXPECT_EQ(m.gSelAddr, 1);
        EXPECT_TRUE(m.gMeterConn[0]);
        EXPECT_TRUE(m.gMeterConn[1]);
        EXPECT_FALSE(m.gMeterConn[2]);
        EXPECT_EQ(m.MonitorTable.text(2, 2), "7");  // INP of meter 2
        EXPECT_EQ(m.MeterStatusTable.text(2, 2), "OK");
        // The scan ended on a time-out, so the selected meter's groups were read first.
        EXPECT_NE(m.RawParamTable.text(ParamCellCol(614), ParamCellRow(614)), "");
        eng.PortToggle();
        EXPECT_FALSE(port->isOpen());
    }
    qunsetenv("ZQ540_HOME");
    simProc.terminate();
    simProc.waitForFinished(5000);
}
