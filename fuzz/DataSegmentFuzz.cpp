// Fuzz target: the data-segment search over any file, placed where the search window begins.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzScratch.h"
#include "package/DataSegment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzscratch::Folder scratch;
    const std::string path = scratch.File("package.exe");
    {
        // The input starts a little before the window so that markers across its start are met.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::string padding(kSearchStartOffset - 8, 'M');
        out.write(padding.data(), static_cast<std::streamsize>(padding.size()));
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CFile file;
    if (!file.TryOpen(path, CFile::modeRead)) std::abort();
    try {
        const DataSegmentLocation location = LocateDataSegment(file);
        if (location.found) {
            if (location.markerOffset < kSearchStartOffset) std::abort();
            if (location.blockText.size() > kMaxBlockTextBytes) std::abort();
            if (location.blockText.find('\0') != std::string::npos) std::abort();
        }
    } catch (const CFileException&) {
        // A block length past the end of the file is a read failure the caller handles.
    }
    return 0;
}
