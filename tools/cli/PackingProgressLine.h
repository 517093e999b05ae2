// sfxpack create's progress: one line on standard error, rewritten in place, when that is a
// terminal (packing at the smallest level takes minutes).
#pragma once

#include <string>

#include "tools/pack/CreatePackage.h"

namespace sfxpack {

// The line's text, e.g. "packing: 12 of 23 entries, 45.2 of 155.0 MB (29 %)".
std::string PackingProgressText(const PackingProgress& progress);

class PackingProgressLine {
public:
    PackingProgressLine();
    // Clears the line, so that what is printed next starts on a clean one.
    ~PackingProgressLine();
    PackingProgressLine(const PackingProgressLine&) = delete;
    PackingProgressLine& operator=(const PackingProgressLine&) = delete;

    void Show(const PackingProgress& progress);

private:
    bool shown;  // only on a terminal
    bool drawn = false;
};

}  // namespace sfxpack
