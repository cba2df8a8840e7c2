/*
 * Turns a settings text into checked values, puts those into a termios, and compares a termios
 * read back from the device with them. Parsing comes first: it admits only speeds found in the
 * table and upper-cases the parity letter, and the other functions rely on both. The same values
 * also give the time of one character on the line. Nothing here touches a device; the caller sets
 * the termios and reads it back.
 */
#include "CommSettings.h"

#include <array>
#include <charconv>
#include <string>
#include <vector>

#include <termios.h>

namespace zq {

namespace {

struct Speed {
    int baud;
    speed_t code;
};

// The size must equal the number of entries: a larger one would add zeroed entries at the end, and
// a baud rate of 0 would then be found.
constexpr std::array<Speed, 30> kSpeeds = {{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
}};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A whole field of decimal digits; nothing for anything else.
std::optional<int> readInt(std::string_view s) {
    if (s.empty()) return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Digits followed by other text ("9600x") stop short of the end, a number too big for int sets
    // `ec`, and "-1" parses but is refused by the sign test.
    if (ec != std::errc() || p != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

// Returns the empty result itself, so that a parse step can store the reason and leave in one
// statement.
std::optional<CommSettings> fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return std::nullopt;
}

tcflag_t sizeFlag(int dataBits) {
    switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

// The parity letter that a termios' flags stand for.
char parityOf(tcflag_t cflag) {
    if (!(cflag & PARENB)) return 'N';
#ifdef CMSPAR
    // Tested before odd and even, since mark and space reuse PARODD: with CMSPAR set it means
    // mark, without it odd.
    if (cflag & CMSPAR) return (cflag & PARODD) ? 'M' : 'S';
#endif
    return (cflag & PARODD) ? 'O' : 'E';
}

}  // namespace

std::optional<speed_t> termiosSpeed(int baud) {
    for (const Speed& s : kSpeeds)
        if (s.baud == baud) return s.code;
    return std::nullopt;
}

bool applyCommSettings(termios& t, const CommSettings& s) {
    ::cfmakeraw(&t);
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    // The old size and parity bits must go before new ones are OR-ed in: CS7 added to a leftover
    // CS8 would still read as CS8.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
#ifdef CMSPAR
    t.c_cflag &= ~CMSPAR;
#endif
    // CLOCAL ignores the modem status lines, so a missing carrier does not matter; CREAD turns the
    // receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag |= sizeFlag(s.dataBits);
    switch (s.parity) {
    case 'E': t.c_cflag |= PARENB; t.c_iflag |= INPCK; break;
    case 'O': t.c_cflag |= PARENB | PARODD; t.c_iflag |= INPCK; break;
    case 'M':
    case 'S':
#ifdef CMSPAR
        t.c_cflag |= PARENB | CMSPAR | (s.parity == 'M' ? PARODD : 0);
        t.c_iflag |= INPCK;
        break;
#else
        return false;
#endif
    default: break;
    }
    // Two stop bits; with five data bits the serial chip makes that 1.5.
    if (s.stopBits != CommStopBits::One) t.c_cflag |= CSTOPB;
    // With the device opened non-blocking, VMIN 1 makes a read of an empty
    // queue fail with EAGAIN, so that a read of 0 bytes means a hang-up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    // A parsed rate is always in the table; the fallback covers a struct filled in by hand, and
    // settingsNotHeld() must use the same one.
    const speed_t speed = termiosSpeed(s.baud).value_or(B9600);
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    return true;
}

// Compares field by field instead of whole structs, so flags outside the line settings cannot
// count as a difference.
std::string settingsNotHeld(const CommSettings& s, const termios& got) {
    std::string out;
    auto add = [&out](const std::string& what) {
        if (!out.empty()) out += ", ";
        out += what;
    };
    const speed_t want = termiosSpeed(s.baud).value_or(B9600);
    const speed_t in = ::cfgetispeed(&got);
    // An input speed of 0 means "the same as the output speed".
    if (::cfgetospeed(&got) != want || (in != 0 && in != want)) add("baud rate " + std::to_string(s.baud));
    if (parityOf(got.c_cflag) != s.parity) add(std::string("parity ") + s.parity);
    if ((got.c_cflag & CSIZE) != sizeFlag(s.dataBits)) add("data bits " + std::to_string(s.dataBits));
    // CSTOPB is the one flag for both 1.5 and 2 stop bits, so the check can only tell one stop bit
    // from more than one.
    if (((got.c_cflag & CSTOPB) != 0) != (s.stopBits != CommStopBits::One))
        add(std::string("stop bits ") + (s.stopBits == CommStopBits::One       ? "1"
                                         : s.stopBits == CommStopBits::Two ? "2"
                                                                            : "1.5"));
    return out;
}

double characterSeconds(const CommSettings& s) {
    const double stop = s.stopBits == CommStopBits::One ? 1 : s.stopBits == CommStopBits::Two ? 2 : 1.5;
    // For 9600,N,8,1 this is 1 + 8 + 0 + 1 = 10 bits, about 1.04 ms a character; 9600,E,7,2 has 11
    // bits, about 1.15 ms.
    const double bits = 1 + s.dataBits + (s.parity == 'N' ? 0 : 1) + stop;
    return bits / static_cast<double>(s.baud > 0 ? s.baud : 9600);
}

std::optional<CommSettings> parseCommSettings(std::string_view text, std::string* why) {
    std::vector<std::string_view> f;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        // Empty fields are kept: "9600,N,8," yields four fields, the last one empty, and is
        // refused at the stop bits, not by the count.
        f.push_back(trim(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (f.size() != 4)
        return fail(why, "expected baud rate, parity, data bits and stop bits, e.g. 9600,N,8,1");

    CommSettings s;
    auto baud = readInt(f[0]);
    if (!baud) return fail(why, "baud rate must be a whole number");
    // Checked here because applyCommSettings() would quietly replace an unknown rate by 9600.
    if (!termiosSpeed(*baud))
        return fail(why, "baud rate " + std::string(f[0]) + " is not supported");
    s.baud = *baud;

    if (f[1].size() != 1) return fail(why, "parity must be N, E, O, M or S");
    char p = f[1][0];
    if (p >= 'a' && p <= 'z') p = static_cast<char>(p - 'a' + 'A');
    if (p != 'N' && p != 'E' && p != 'O' && p != 'M' && p != 'S')
        return fail(why, "parity must be N, E, O, M or S");
    s.parity = p;

    auto data = readInt(f[2]);
    if (!data || *data < 5 || *data > 8) return fail(why, "data bits must be 5, 6, 7 or 8");
    s.dataBits = *data;

    // Stop bits are compared as text, so "1.0" or "01" is refused, while a baud rate of "09600"
    // passes as a number.
    if (f[3] == "1") {
        s.stopBits = CommStopBits::One;
    } else if (f[3] == "2") {
        s.stopBits = CommStopBits::Two;
    } else if (f[3] == "1.5") {
        // Needs the data bits already read, so this field has to come last.
        if (s.dataBits != 5) return fail(why, "1.5 stop bits need 5 data bits");
        s.stopBits = CommStopBits::OneAndHalf;
    } else {
        return fail(why, "stop bits must be 1, 1.5 or 2");
    }
    return s;
}

}  // namespace zq
