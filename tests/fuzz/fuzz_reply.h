// What the reply fuzz function shares with its in-test driver: the request
// codes and meter addresses that an input's first two bytes choose, and what
// the last input and all inputs so far booked.
#pragma once

#include "LinkEngine.h"

constexpr int kFuzzReplyCodeCount = 32;
extern const int kFuzzReplyCodes[kFuzzReplyCodeCount];
extern const int kFuzzReplyAddrs[3];

struct FuzzReplyTotals {
    long ok = 0, ng = 0, timeOver = 0, crc = 0;
};
FuzzReplyTotals& fuzzReplyTotals();

struct FuzzReplyRun {
    zq::RequestInFlight request;  // put on the line before the input's bytes
    long ok = 0, ng = 0, timeOver = 0, crc = 0;
};
FuzzReplyRun& fuzzReplyLastRun();
