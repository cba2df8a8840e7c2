/*
 * Turns single settings into file lines and passes whole tables to GridFile; the save functions
 * hand back the writer's success unchanged.
 */
#include "PlottaSettingsWriters.h"

#include "CellTable.h"
#include "GridFile.h"
#include "ProgramFolder.h"
#include "TextFile.h"

namespace zq {

std::string YdpFileLine(int decimals) {
    // Widened before the sign is turned, because negating the smallest int would overflow. 3
    // becomes " 3 " and -2 becomes "-2 ".
    const std::string digits = std::to_string(decimals < 0 ? -static_cast<long long>(decimals)
                                                           : static_cast<long long>(decimals));
    return (decimals < 0 ? "-" : " ") + digits + " ";
}

std::string XAngleFileLine(int angle) { return std::to_string(angle); }

bool SaveYdpFile(int decimals) { return writeLinesAtomic(cfgPath(kYDecimalsFile), {YdpFileLine(decimals)}); }

bool SaveXAngleFile(int angle) { return writeLinesAtomic(cfgPath(kXAngleFile), {XAngleFileLine(angle)}); }

bool SaveHsmFile(const CellTable& sprdHSM) { return GridFile::save(sprdHSM, cfgPath(kScalesFile), false); }

bool SaveGDispFile(const CellTable& sprdDisp) {
    // The true asks for data only; the scale and colour tables pass false to save everything.
    return GridFile::save(sprdDisp, cfgPath(kDisplayFile), true);
}

bool SaveGColorFile(const CellTable& sprdColor) {
    return GridFile::save(sprdColor, cfgPath(kColorFile), false);
}

}  // namespace zq
