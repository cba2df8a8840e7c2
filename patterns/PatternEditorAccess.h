// What the segment dialog and the pattern copy/delete dialog use of the
// pattern editor: the pattern it shows, its time unit captions, the texts of
// its segment grid and its reload timer.
#pragma once

#include <string>

#include <QString>

namespace zq {

class PatternEditorAccess {
public:
    virtual ~PatternEditorAccess() = default;
    // The number in the editor's pattern box (1..30).
    virtual int ShownPattern() = 0;
    // The editor's unit captions lblTMU 0 and 1 ("h"/"m" or "m"/"s").
    virtual QString TimeUnitCaption(int part) = 0;
    // A cell text of the editor's segment grid (column = segment, rows 1..19).
    virtual std::string SegmentGridText(int col, int row) = 0;
    // Switches the editor's reload timer on; an editor that is not open is
    // created hidden first, which runs its opening steps.
    virtual void ArmReload() = 0;
    // Whether the selected meter's DP-P and time units are known (values in
    // them may be stored); false while the port is open and the meter has not
    // been polled yet.
    virtual bool MeterUnitsKnown() { return true; }
};

}  // namespace zq
