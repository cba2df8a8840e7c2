// Runs the settings-reader fuzz function over well-formed files and over
// many random damages of them (the libFuzzer build needs clang; this runs it
// under the sanitizers of the ordinary test build).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "SeedFiles.h"
#include "frmZQ540_MainLogic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string setEnv() {
    std::string s;
    for (int a = 1; a <= 99; ++a) s += (a % 3 == 1 ? "O\tmeter " + std::to_string(a) : std::string("X\t")) + "\r\n";
    return s;
}

// The fuzz target's seed files (tests/fuzz/seeds/settings), by name.
const std::vector<std::pair<std::string, std::string>>& seedFiles() {
    static const auto files = zqtest::ReadSeedFiles(ZQ_SETTINGS_SEEDS);
    return files;
}

const std::vector<std::string>& seeds() {
    static const std::vector<std::string> s = [] {
        std::vector<std::string> v{
            "COM3\r\n9600\r\nN\r\n8\r\n1\r\nSUM\r\nON\r\n",
            setEnv(),
            "Yes\r\n5\r\nsec\r\n/tmp/zq-data\r\nZQ540\r\n1\r\n6\r\n30\r\n",
            "",
            "\r\n\r\n\r\n",
        };
        for (const auto& [name, bytes] : seedFiles()) v.push_back(bytes);
        return v;
    }();
    return s;
}

int run(const std::string& bytes) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return out;
}

}  // namespace

TEST(SettingsFuzzDriver, SeedsAreReadAsTheFilesTheyStandFor) {
    // The seeds really reach the accepting paths, so the damages below start
    // from files that parse.
    EXPECT_TRUE(zq::ParseCommCfg(split(seeds()[0])).has_value());
    const auto meters = zq::ParseUsableMeters(split(seeds()[1]));
    ASSERT_TRUE(meters.has_value());
    EXPECT_EQ(meters->size(), 33u);
    EXPECT_TRUE(zq::ParseSaveDataIni(split(seeds()[2])).has_value());
    for (const auto& s : seeds()) EXPECT_EQ(run(s), 0);
}

// Each seed file is read by the reader of the file it stands for (its name's
// first word: comm, setenv, savedata), accepted unless its name says refused.
TEST(SettingsFuzzDriver, SeedFilesAreReadAsTheFilesTheyStandFor) {
    int kinds[3] = {0, 0, 0};
    for (const auto& [name, bytes] : seedFiles()) {
        SCOPED_TRACE(name);
        // As the text-file reader gives them: a last line without an ending counts.
        auto lines = split(bytes);
        if (!bytes.empty() && bytes.back() != '\n') lines.push_back(bytes.substr(bytes.rfind('\n') + 1));
        const bool refused = name.find("refused") != std::string::npos;
        if (name.rfind("comm-", 0) == 0) {
            EXPECT_EQ(zq::ParseCommCfg(lines).has_value(), !refused);
            ++kinds[0];
        } else if (name.rfind("setenv-", 0) == 0) {
            EXPECT_EQ(zq::ParseUsableMeters(lines).has_value(), !refused);
            ++kinds[1];
        } else if (name.rfind("savedata-", 0) == 0) {
            EXPECT_EQ(zq::ParseSaveDataIni(lines).has_value(), !refused);
            ++kinds[2];
        } else {
            ADD_FAILURE() << "a seed of no known file";
        }
        EXPECT_EQ(run(bytes), 0);
    }
    for (int n : kinds) EXPECT_GE(n, 3);
}

TEST(SettingsFuzzDriver, RandomDamagesNeitherCrashNorYieldUnusableSettings) {
    std::mt19937 rng(540);
    const std::string alphabet = std::string("OX\t\r\n0123456789.-,/\\ eE") + '\0' + "\x7f\xc3\xa9";
    for (int i = 0; i < 6000; ++i) {
        std::string s = seeds()[static_cast<std::size_t>(i) % seeds().size()];
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            const std::size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
            switch (rng() % 4) {
            case 0: s.insert(pos, 1, alphabet[rng() % alphabet.size()]); break;
            case 1: if (pos < s.size()) s.erase(pos, 1 + rng() % 4); break;
            case 2: if (pos < s.size()) s[pos] = static_cast<char>(rng() & 0xff); break;
            default: s = s.substr(0, pos); break;
            }
        }
        ASSERT_EQ(run(s), 0);
    }
}
