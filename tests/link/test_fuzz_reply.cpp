// Runs the reply fuzz target over hand-made seeds and random inputs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "FakePort.h"

struct FuzzReplyTotals {
    long ok = 0, ng = 0, timeOver = 0, crc = 0;
};
FuzzReplyTotals& fuzzReplyTotals();
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int run(const std::string& in) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(in.data()), in.size());
}

// cfg, code index, then each chunk as one record.
std::string input(std::uint8_t cfg, std::uint8_t code, const std::vector<std::string>& chunks) {
    std::string s{static_cast<char>(cfg), static_cast<char>(code)};
    for (const auto& c : chunks) {
        std::string rest = c;
        do {
            const std::string part = rest.substr(0, 63);
            rest.erase(0, part.size());
            s += static_cast<char>(part.size());
            s += part;
        } while (!rest.empty());
    }
    return s;
}

}  // namespace

TEST(FuzzReply, SeedsReachEveryOutcome) {
    using namespace zqtest;
    const std::uint8_t allConnected = 0x0E;  // meters 1..3 connected, sums off
    const std::string poll = readReply(1, "DRR", std::vector<int>(28, 7));
    const std::string polls = readReply(1, "DRR", std::vector<int>(28, 7), true);
    fuzzReplyTotals() = {};
    EXPECT_EQ(run(input(allConnected, 2, {poll})), 0);
    EXPECT_EQ(run(input(allConnected, 2, {poll.substr(0, 50), poll.substr(50)})), 0);
    EXPECT_EQ(run(input(allConnected, 2, {"\x02" "01DRR,NG,04\r\n"})), 0);
    EXPECT_EQ(run(input(allConnected | 1, 2, {polls.substr(0, polls.size() - 3) + "x\r\n"})), 0);
    EXPECT_EQ(run(input(allConnected, 2, {std::string(600, 'A')})), 0);
    EXPECT_EQ(run(input(allConnected, 1, {whoReply(1, "ZQ540-KX21", "09")})), 0);
    EXPECT_EQ(run(input(allConnected, 10, {readReply(1, "DRS", std::vector<int>(30, 0x163))})), 0);
    EXPECT_EQ(run(std::string("\x0E\x02\x80", 3)), 0);  // silence: time-outs
    const auto t = fuzzReplyTotals();
    EXPECT_GT(t.ok, 0);
    EXPECT_GT(t.ng, 0);
    EXPECT_GT(t.crc, 0);
    EXPECT_GT(t.timeOver, 0);
}

TEST(FuzzReply, RandomInputs) {
    std::mt19937 rng(20240601);
    const std::string alphabet = std::string("\x02\x0A\x0D\x00", 4) + "OKNG,0123456789ABCDEFaf";
    for (int i = 0; i < 600; ++i) {
        std::string in(2 + rng() % 300, '\0');
        const bool structured = i % 2 == 0;
        for (auto& c : in)
            c = structured ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() & 0xFF);
        in[0] = static_cast<char>(rng() & 0xFF);
        in[1] = static_cast<char>(rng() & 0xFF);
        ASSERT_EQ(run(in), 0) << i;
    }
}
