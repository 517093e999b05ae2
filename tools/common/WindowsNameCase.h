// How Windows tells two file names apart: ordinal, without case over all of Unicode. sfxpack
// runs on other systems too, so it carries the upper-case table itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sfxpack {

// UTF-16 units first, first + step, ... last each upper-case to themselves + delta.
struct CaseRun {
    std::uint16_t first;
    std::uint16_t last;
    std::uint16_t step;
    std::int32_t delta;
};
extern const CaseRun kWindowsCaseRuns[];
extern const std::size_t kWindowsCaseRunCount;

// The name (UTF-8) with each UTF-16 unit upper-cased alone: two names with one key name one file
// on Windows.
std::string WindowsNameKey(const std::string& name);

}  // namespace sfxpack
