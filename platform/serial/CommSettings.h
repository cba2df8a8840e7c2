// The line settings text of a serial port, "9600,N,8,1": baud rate, parity
// letter, data bits and stop bits joined by ",".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <termios.h>

namespace zq {

enum class CommStopBits { One, OneAndHalf, Two };

struct CommSettings {
    int baud = 9600;
    char parity = 'N';  // 'N', 'E', 'O', 'M' (mark) or 'S' (space), upper case
    int dataBits = 8;   // 5..8
    CommStopBits stopBits = CommStopBits::One;
};

// Reads a settings text. Blanks around a field are ignored and the parity
// letter may be lower case. Gives nothing for a text it cannot read, and then
// `why` (when given) names the faulty field, e.g. "parity must be N, E, O, M or S".
// Baud rates are those the system's serial driver knows (50 .. 4000000);
// 1.5 stop bits go with 5 data bits only, as on the serial chips.
std::optional<CommSettings> parseCommSettings(std::string_view text, std::string* why = nullptr);

// The termios speed code of a baud rate that parseCommSettings accepts.
std::optional<speed_t> termiosSpeed(int baud);

// Puts `t` into raw mode with the given line settings: no echo, no line
// editing, no character translation, no flow control, receiver on, modem
// status lines ignored; a read waits for nothing when the device is opened
// non-blocking. False (and `t` only partly set) when the settings cannot be
// expressed (mark or space parity where the system has no CMSPAR).
bool applyCommSettings(termios& t, const CommSettings& s);

// The line settings of `s` that the device's termios `got` (as read back
// after setting it) does not hold, named for the user and joined by ", ":
// "baud rate 4800", "parity E", "data bits 7", "stop bits 2". Empty when the
// device holds them all.
std::string settingsNotHeld(const CommSettings& s, const termios& got);

// Seconds one character takes on the line: start bit, data bits, parity bit
// and stop bits at the baud rate.
double characterSeconds(const CommSettings& s);

}  // namespace zq
