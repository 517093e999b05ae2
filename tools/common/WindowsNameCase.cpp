// Upper-casing a name one UTF-16 unit at a time, as Windows compares names.
#include "tools/common/WindowsNameCase.h"

#include <algorithm>

#include "platform/Unicode.h"

namespace sfxpack {

namespace {

char16_t UpperUnit(char16_t unit) {
    const CaseRun* end = kWindowsCaseRuns + kWindowsCaseRunCount;
    // The first run whose last unit is not below this one; the runs are sorted and disjoint.
    const CaseRun* run = std::lower_bound(
        kWindowsCaseRuns, end, unit,
        [](const CaseRun& candidate, char16_t wanted) { return candidate.last < wanted; });
    if (run == end || unit < run->first || (unit - run->first) % run->step != 0) return unit;
    return static_cast<char16_t>(unit + run->delta);
}

}  // namespace

std::string WindowsNameKey(const std::string& name) {
    std::u16string units = platform::Utf8ToUtf16(name);
    for (char16_t& unit : units) unit = UpperUnit(unit);
    return platform::Utf16ToUtf8(units);
}

}  // namespace sfxpack
