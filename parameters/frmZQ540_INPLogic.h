// The input type picker's list: 19 rows of signal group, INP code, input code
// name and range, and the row a code stands on.
#pragma once

#include <array>
#include <string>

namespace zq {

struct InputTypeListRow {
    const char* signal;  // names a group on its first row only
    const char* inp;
    const char* name;
    const char* range;
};
extern const std::array<const char*, 4> kInputTypeListHeaders;
extern const std::array<InputTypeListRow, 19> kInputTypeList;

// The list row (1..19) whose INP text equals the code text exactly; 0 when no
// row carries it.
int InputTypeListRowOf(const std::string& codeText);

}  // namespace zq
