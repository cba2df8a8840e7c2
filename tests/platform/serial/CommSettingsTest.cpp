#include "CommSettings.h"

#include <gtest/gtest.h>

namespace zq {
namespace {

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
        ASSERT_TRUE(s.has_value()) << why;
        EXPECT_EQ(s->baud, c.baud);
        EXPECT_EQ(s->parity, c.parity);
        EXPECT_EQ(s->dataBits, c.dataBits);
        EXPECT_EQ(s->stopBits, c.stop);
    }
}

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
        EXPECT_EQ(t.c_cc[VMIN], 1);
        EXPECT_EQ(t.c_cc[VTIME], 0);
    }
}

}  // namespace
}  // namespace zq
