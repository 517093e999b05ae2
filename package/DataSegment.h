// Locating a package's data segment inside a launcher file: the marker search and the block read.
#pragma once

#include <cstdint>
#include <string>

#include "platform/File.h"

// The marker is searched from this file offset on, through a window of kSearchWindowBytes; the
// whole marker must lie inside the window.
constexpr std::uint64_t kSearchStartOffset = 100000;
constexpr std::uint32_t kSearchWindowBytes = 1048576;
constexpr std::uint32_t kMarkerBytes = 6;
constexpr std::uint32_t kBlockLengthBytes = 4;  // unsigned, little-endian
// The block text is read into 1024 zeroed bytes, so at most 1023 bytes of it are kept.
constexpr std::uint32_t kMaxBlockTextBytes = 1023;

struct DataSegmentLocation {
    bool found = false;
    std::uint64_t markerOffset = 0;  // file offset of the marker's first byte
    std::uint32_t blockLength = 0;   // the block length as stored
    std::string blockText;           // the block up to its first zero byte, at most 1023 bytes

    // Where the archive begins: behind the marker, the length and the whole block.
    std::uint64_t ArchiveOffset() const {
        return markerOffset + kMarkerBytes + kBlockLengthBytes + blockLength;
    }
};

// The marker, 0B 0B AF AF 0B 0B. It is made at run time and compared byte by byte, never kept as
// one constant: a launcher image that held the marker bytes would find itself instead of its data.
std::string DataSegmentMarker();
bool IsDataSegmentMarker(const unsigned char* bytes);

// Searches an open file for the first marker inside the window and reads the block behind it.
// Reading failures reach the caller as CFileException.
DataSegmentLocation LocateDataSegment(CFile& file);
