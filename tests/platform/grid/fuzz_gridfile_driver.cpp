// Runs the grid file fuzz function over the seed files and simple mutations
// of them (every truncation, every byte replaced), so builds without a
// fuzzing compiler still exercise it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "GridFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run(const std::string& s) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

TEST(FuzzGridFile, SeedsAndTheirMutationsRunClean) {
    int seeds = 0;
    for (const auto& e : std::filesystem::directory_iterator(ZQ_GRIDFILE_SEEDS)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::string s{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(s.empty()) << e.path();
        ++seeds;
        // Each seed is a valid file, so the accepting paths are reached too.
        zq::CellTable t("sprdPTN", 4, 0);
        std::string err;
        EXPECT_TRUE(zq::GridFile::parseInto(t, s, &err)) << e.path() << ": " << err;
        run(s);
        for (size_t n = 0; n < s.size(); ++n) run(s.substr(0, n));
        for (size_t i = 0; i < s.size(); ++i)
            for (char c : {'\0', '\t', '\n', '\\', '-', '9', 'x', '\xFF'}) {
                std::string m = s;
                m[i] = c;
                run(m);
            }
    }
    EXPECT_GE(seeds, 2);
}

}  // namespace
