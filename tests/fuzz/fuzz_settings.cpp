// The settings readers under arbitrary file contents: CFG/Comm.CFG,
// CFG/SetEnv.INI (start-up and dialog readings) and CFG/SaveData.INI. None
// may crash, and whatever they accept must be usable: a usable-meter list of
// addresses 1..99 without repeats, 99 dialog rows that write back as 99 lines
// of two fields, and data-save settings with a prefix that names a file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "frmZQ540_MainLogic.h"

namespace {

// Lines as the text-file reader gives them: split at LF, a CR before it dropped.
std::vector<std::string> linesOf(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::string cur;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto lines = linesOf(data, size);

    if (const auto c = zq::ParseCommCfg(lines)) {
        check(zq::CommCfgLines(*c).size() == 7);
        (void)zq::CommSettingsText(*c);
    }

    if (const auto addrs = zq::ParseUsableMeters(lines)) {
        std::set<int> seen;
        for (int a : *addrs) {
            check(a >= 1 && a <= zq::kMeterAddrCount);
            check(seen.insert(a).second);
        }
    }
    const auto rows = zq::ParseMeterListRows(lines);
    check(rows.size() == static_cast<std::size_t>(zq::kMeterAddrCount));
    const auto out = zq::MeterListLines(rows);
    check(out.size() == static_cast<std::size_t>(zq::kMeterAddrCount));
    for (const auto& l : out) {
        check(l.find_first_of("\r\n") == std::string::npos);
        check(l.find('\t') == l.rfind('\t') && l.find('\t') != std::string::npos);
    }

    if (const auto s = zq::ParseSaveDataIni(lines)) {
        check(!zq::IsBadFilePrefix(s->fname));
    }
    return 0;
}
