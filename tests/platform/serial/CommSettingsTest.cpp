/*
 * Checks serial line settings from text to termios and back. A text such as "9600,N,8,1" is parsed
 * into CommSettings, which is then written into a termios, compared with what a device reports
 * back, or turned into the time one character takes on the wire. The tests work on termios
 * structures in memory, so no serial port is opened. Each test runs a table of cases and traces
 * the text of the current one, so a failure shows which row broke.
 */
#include "CommSettings.h"

#include <gtest/gtest.h>

#include <functional>

namespace zq {
namespace {

// Expected result of one parse. The parity is the upper-case letter even where the text has a
// lower-case one: "1200,o,7,1" must give 'O'.
struct Good {
    const char* text;
    int baud;
    char parity;
    int dataBits;
    CommStopBits stop;
};

TEST(CommSettings, ReadsLineSettings) {
    const Good cases[] = {
        {"9600,N,8,1", 9600, 'N', 8, CommStopBits::One},
        {"4800,E,7,2", 4800, 'E', 7, CommStopBits::Two},
        {"1200,o,7,1", 1200, 'O', 7, CommStopBits::One},
        {"115200,M,8,1", 115200, 'M', 8, CommStopBits::One},
        {"300,S,5,1.5", 300, 'S', 5, CommStopBits::OneAndHalf},
        {" 2400 , N , 8 , 1 ", 2400, 'N', 8, CommStopBits::One},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        const auto s = parseCommSettings(c.text, &why);
        // Stops the test here on a refused text, because the lines below dereference the optional.
        ASSERT_TRUE(s.has_value()) << why;
        EXPECT_EQ(s->baud, c.baud);
        EXPECT_EQ(s->parity, c.parity);
        EXPECT_EQ(s->dataBits, c.dataBits);
        EXPECT_EQ(s->stopBits, c.stop);
    }
}

// Each row breaks one rule, and the message must contain the given fragment, not match it whole. A
// wrong number of fields is reported by listing the fields. "96OO" holds letters instead of zeros,
// while 14400 is a proper number but still refused. "9600,N,8,1.5" has valid fields that do not go
// together.
TEST(CommSettings, RefusesMalformedTextAndNamesTheField) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"", "baud rate, parity"},
        {"9600,N,8", "baud rate, parity"},
        {"9600,N,8,1,0", "baud rate, parity"},
        {"96OO,N,8,1", "baud rate must be"},
        {"-9600,N,8,1", "baud rate must be"},
        {"14400,N,8,1", "14400 is not supported"},
        {"9600,X,8,1", "parity"},
        {"9600,NN,8,1", "parity"},
        {"9600,,8,1", "parity"},
        {"9600,N,9,1", "data bits"},
        {"9600,N,4,1", "data bits"},
        {"9600,N,8,3", "stop bits"},
        {"9600,N,8,1.5", "1.5 stop bits need 5 data bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        EXPECT_FALSE(parseCommSettings(c.text, &why).has_value());
        EXPECT_NE(why.find(c.field), std::string::npos) << why;
    }
}

TEST(CommSettings, BuildsRawTermiosForTheLine) {
    const struct {
        const char* text;
        tcflag_t size;
        tcflag_t parity;  // PARENB, PARODD, CMSPAR as set
        // Also true for 1.5 stop bits: termios has only CSTOPB for more than one, so
        // "2400,S,5,1.5" expects it set.
        bool twoStops;
        speed_t speed;
    } cases[] = {
        {"9600,N,8,1", CS8, 0, false, B9600},
        {"4800,E,7,2", CS7, PARENB, true, B4800},
        {"1200,O,7,1", CS7, PARENB | PARODD, false, B1200},
        {"19200,M,6,1", CS6, PARENB | PARODD | CMSPAR, false, B19200},
        {"2400,S,5,1.5", CS5, PARENB | CMSPAR, true, B2400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        termios t {};
        // Start from a cooked terminal with flow control on.
        t.c_iflag = ICRNL | IXON | IXOFF;
        t.c_oflag = OPOST | ONLCR;
        t.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
        // These flags start set so that "9600,N,8,1" passes only if applying the settings clears
        // old parity, stop bit and flow control flags as well as setting new ones.
        t.c_cflag = CS8 | PARENB | PARODD | CSTOPB | CRTSCTS;
        ASSERT_TRUE(applyCommSettings(t, *parseCommSettings(c.text)));
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parity);
        EXPECT_EQ((t.c_iflag & INPCK) != 0, c.parity != 0);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops);
        EXPECT_EQ(::cfgetispeed(&t), c.speed);
        EXPECT_EQ(::cfgetospeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
        // The termios began zeroed, so the 1 must come from applyCommSettings. With VTIME 0 it
        // makes a blocking read wait for at least one byte.
        EXPECT_EQ(t.c_cc[VMIN], 1);
        EXPECT_EQ(t.c_cc[VTIME], 0);
    }
}

}  // namespace
}  // namespace zq

namespace zq {
namespace {

// The line as a device reports it back: the termios built for `asked`,
// then changed by `change` as a driver might.
template <class Change>
termios readBack(const CommSettings& asked, Change change) {
    termios t {};
    // EXPECT, since ASSERT would need a function that returns void.
    EXPECT_TRUE(applyCommSettings(t, asked));
    change(t);
    return t;
}

TEST(CommSettings, NamesEverySettingTheDeviceDoesNotHold) {
    const auto settings = [](const char* text) { return *parseCommSettings(text); };
    const auto noChange = [](termios&) {};
    const auto dropParity = [](termios& t) { t.c_cflag &= ~(PARENB | PARODD); };
    const auto force8Bits = [](termios& t) { t.c_cflag = (t.c_cflag & ~CSIZE) | CS8; };
    // Leaves PARENB set from the even request, so only the kind of parity differs.
    const auto oddForEven = [](termios& t) { t.c_cflag |= PARODD; };
    const auto oneStopBit = [](termios& t) { t.c_cflag &= ~CSTOPB; };
    const auto twoStopBits = [](termios& t) { t.c_cflag |= CSTOPB; };
    const auto speed9600 = [](termios& t) {
        ::cfsetispeed(&t, B9600);
        ::cfsetospeed(&t, B9600);
    };
    const auto inputSpeedOnly = [](termios& t) { ::cfsetispeed(&t, B1200); };
    // B0 as input speed means "same as the output speed" in termios, so this must not count as a
    // lost baud rate.
    const auto inputSpeedZero = [](termios& t) { ::cfsetispeed(&t, B0); };
    const auto pseudoTerminal = [](termios& t) {
        t.c_cflag &= ~(CSIZE | PARENB);
        t.c_cflag |= CS8;
    };
    const auto lostEverything = [](termios& t) {
        t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB | PARODD | CSTOPB)) | CS8;
        ::cfsetispeed(&t, B9600);
        ::cfsetospeed(&t, B9600);
    };
    struct Case {
        const char* asked;
        std::function<void(termios&)> change;
        // The exact text expected, empty when everything is held. Several losses are joined in the
        // order baud rate, parity, data bits, stop bits.
        const char* missing;
    };
    const Case cases[] = {
        {"9600,N,8,1", noChange, ""},
        {"4800,E,7,2", noChange, ""},
        {"1200,O,8,1", noChange, ""},
        {"300,M,8,1", noChange, ""},
        {"300,S,5,1.5", noChange, ""},
        {"9600,N,8,1", inputSpeedZero, ""},
        {"9600,E,8,1", dropParity, "parity E"},
        {"9600,O,8,1", dropParity, "parity O"},
        {"9600,E,8,1", oddForEven, "parity E"},
        {"9600,N,7,1", force8Bits, "data bits 7"},
        {"9600,E,7,1", pseudoTerminal, "parity E, data bits 7"},
        {"9600,N,8,2", oneStopBit, "stop bits 2"},
        {"9600,N,8,1", twoStopBits, "stop bits 1"},
        {"300,N,5,1.5", oneStopBit, "stop bits 1.5"},
        {"4800,N,8,1", speed9600, "baud rate 4800"},
        {"4800,N,8,1", inputSpeedOnly, "baud rate 4800"},
        {"2400,O,7,2", lostEverything, "baud rate 2400, parity O, data bits 7, stop bits 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const CommSettings s = settings(c.asked);
        EXPECT_EQ(settingsNotHeld(s, readBack(s, c.change)), c.missing);
    }
}

// One start bit is added to the data, parity and stop bits, then divided by the baud rate.
// "1200,E,7,2" gives 1 + 7 + 1 + 2 = 11 bits, and "300,N,5,1.5" gives 1 + 5 + 1.5 = 7.5 bits, or
// 25 ms.
TEST(CommSettings, CharacterTimeCountsStartDataParityAndStopBits) {
    const struct {
        const char* text;
        double seconds;
    } cases[] = {
        {"9600,N,8,1", 10.0 / 9600},
        {"9600,E,8,1", 11.0 / 9600},
        {"1200,E,7,2", 11.0 / 1200},
        {"300,N,5,1.5", 7.5 / 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(characterSeconds(*parseCommSettings(c.text)), c.seconds);
    }
}

}  // namespace
}  // namespace zq
