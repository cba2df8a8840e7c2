// Runs the data log fuzz function over sample files and many random damages
// of them (the libFuzzer build needs clang; this runs it under the sanitizers
// of the ordinary test build).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "DataLogReader.h"
#include "SeedFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int run(const std::string& bytes)
{
    return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The fuzz target's seed files (tests/fuzz/seeds/datalog), by name.
std::vector<std::pair<std::string, std::string>> seedFiles()
{
    return zqtest::ReadSeedFiles(ZQ_DATALOG_SEEDS);
}

std::vector<std::string> seeds()
{
    std::string canonical;
    for (int i = 0; i < 200; ++i)
        canonical += "2024-03-05\t13:" + std::to_string(10 + i % 50) + ":00\t25.5\t26." + std::to_string(i % 10) +
                     "\t40\r\n";
    std::vector<std::string> s{canonical,
                               "2024-03-05\t13:04:00\t1E+308\t1E+400\t-3.25\n2024-3-5\t8:00\t25,5\t \t\n\r\r\n",
                               " 2024-03-05\t 13:04:00\t1\t2\t3\t\r\nheader\r\n1969-12-31\t23:59:59\t1e-400\t.5\t-.5",
                               ""};
    for (const auto& [name, bytes] : seedFiles())
        s.push_back(bytes);
    return s;
}

}  // namespace

TEST(DataLogFuzzDriver, SeedsAndDamages)
{
    std::mt19937 rng(17);
    const std::string alphabet = "0123456789-:.\t\r\n Ee+,x";
    int runs = 0;
    for (const std::string& seed : seeds()) {
        ASSERT_EQ(run(seed), 0);
        for (int k = 0; k < 150; ++k) {
            std::string s = seed;
            const int edits = 1 + static_cast<int>(rng() % 8);
            for (int e = 0; e < edits; ++e) {
                const std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
                switch (rng() % 4) {
                case 0: s.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
                case 1: if (at < s.size()) s.erase(at, 1 + rng() % 4); break;
                case 2: if (at < s.size()) s[at] = static_cast<char>(rng() % 256); break;
                default: s.insert(at, s.substr(at, rng() % 40)); break;
                }
            }
            ASSERT_EQ(run(s), 0);
            ++runs;
        }
    }
    EXPECT_EQ(runs, static_cast<int>(seeds().size()) * 150);
}

// The seed files are data log files as the main program writes them: every
// line is a sample (the file of odd lines aside, which also holds some).
TEST(DataLogFuzzDriver, SeedFilesHoldSamples)
{
    int files = 0;
    for (const auto& [name, bytes] : seedFiles()) {
        SCOPED_TRACE(name);
        const zq::SampleColumns c = zq::parseDataLog(bytes, 1);
        const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        if (name.find("odd") == std::string::npos)
            EXPECT_EQ(c.size(), lines);
        else
            EXPECT_GT(c.size(), 0u);
        ++files;
    }
    EXPECT_GE(files, 3);
}
