// sfxpack create's progress line on standard error.
#include "tools/cli/PackingProgressLine.h"

#include <cstdio>

#include "platform/Console.h"

namespace sfxpack {

// Percent is whole-number division, so it rounds down. For example, 45,200,000 of 155,000,000
// bytes gives 4,520,000,000 / 155,000,000 = 29. A total of 0 shows 100 instead of dividing by
// zero.
std::string PackingProgressText(const PackingProgress& progress) {
    const unsigned percent =
        progress.totalBytes == 0
            ? 100u
            : static_cast<unsigned>(progress.bytesDone * 100 / progress.totalBytes);
    // snprintf cuts the text short instead of overrunning if it ever outgrows 160 bytes.
    char text[160];
    std::snprintf(text, sizeof text, "packing: %zu of %zu entries, %.1f of %.1f MB (%u %%)",
                  progress.entriesDone, progress.entryCount,
                  static_cast<double>(progress.bytesDone) / 1e6,
                  static_cast<double>(progress.totalBytes) / 1e6, percent);
    return text;
}

PackingProgressLine::PackingProgressLine()
    : shown(platform::IsTerminal(platform::StandardStream::error)) {}

PackingProgressLine::~PackingProgressLine() {
    // "\r\033[K" moves the cursor to column 0 and erases to the end of the line. It runs only
    // after Show drew something, so nothing is written when standard error is not a terminal.
    if (drawn) std::fputs("\r\033[K", stderr);
}

void PackingProgressLine::Show(const PackingProgress& progress) {
    if (!shown) return;
    std::fprintf(stderr, "\r\033[K%s", PackingProgressText(progress).c_str());
    std::fflush(stderr);
    drawn = true;
}

}  // namespace sfxpack
