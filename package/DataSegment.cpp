// The data segment search: first marker in the window behind the launcher image, then the block.
#include "package/DataSegment.h"

#include <algorithm>
#include <vector>

namespace {

constexpr unsigned char kOuterByte = 0x0B;
constexpr unsigned char kInnerByte = 0xAF;

}  // namespace

std::string DataSegmentMarker() {
    std::string marker(kMarkerBytes, static_cast<char>(kOuterByte));
    marker[2] = marker[3] = static_cast<char>(kInnerByte);
    return marker;
}

bool IsDataSegmentMarker(const unsigned char* bytes) {
    return bytes[0] == kOuterByte && bytes[1] == kOuterByte && bytes[2] == kInnerByte &&
           bytes[3] == kInnerByte && bytes[4] == kOuterByte && bytes[5] == kOuterByte;
}

DataSegmentLocation LocateDataSegment(CFile& file) {
    DataSegmentLocation location;
    std::vector<unsigned char> window(kSearchWindowBytes, 0);
    file.Seek(static_cast<std::int64_t>(kSearchStartOffset), CFile::begin);
    const std::uint32_t windowBytes = file.Read(window.data(), kSearchWindowBytes);

    // The first marker that lies wholly inside the bytes read.
    std::uint32_t markerIndex = 0;
    while (markerIndex + kMarkerBytes <= windowBytes && !IsDataSegmentMarker(&window[markerIndex]))
        ++markerIndex;
    if (markerIndex + kMarkerBytes > windowBytes) return location;

    location.found = true;
    location.markerOffset = kSearchStartOffset + markerIndex;
    file.Seek(static_cast<std::int64_t>(location.markerOffset + kMarkerBytes), CFile::begin);
    // A file that ends inside the length field leaves the missing bytes zero.
    unsigned char lengthBytes[kBlockLengthBytes] = {};
    file.Read(lengthBytes, kBlockLengthBytes);
    for (std::uint32_t i = 0; i < kBlockLengthBytes; ++i)
        location.blockLength |= static_cast<std::uint32_t>(lengthBytes[i]) << (8 * i);

    // A longer block is cut to what the text buffer holds; a block that runs past the end of the
    // file yields what is there.
    std::vector<char> block(kMaxBlockTextBytes + 1, '\0');
    const std::uint32_t blockBytes =
        file.Read(block.data(), std::min(location.blockLength, kMaxBlockTextBytes));
    const auto blockEnd = block.begin() + blockBytes;
    location.blockText.assign(block.begin(), std::find(block.begin(), blockEnd, '\0'));
    return location;
}
