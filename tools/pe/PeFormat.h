// The PE format's numbers that sfxpack reads and rewrites: signatures, fixed sizes, field offsets
// and data directory indexes, as the PE/COFF image layout defines them.
#pragma once

#include <cstdint>

namespace peformat {

// The MS-DOS header every image starts with; it points at the PE signature.
namespace dosheader {
constexpr std::uint16_t kSignature = 0x5A4D;  // "MZ"
constexpr std::uint32_t kFixedSize = 0x40;
constexpr std::uint32_t kPeHeaderPointerOffset = 0x3C;
}  // namespace dosheader

// "PE\0\0", followed by the COFF file header.
constexpr std::uint32_t kPeSignature = 0x00004550;
constexpr std::uint32_t kPeSignatureSize = 4;

namespace coffheader {
constexpr std::uint32_t kFixedSize = 20;
constexpr std::uint32_t kSectionCountOffset = 2;
constexpr std::uint32_t kOptionalHeaderSizeOffset = 16;
}  // namespace coffheader

// The optional header; the offsets below are the same in its PE32 and PE32+ forms.
namespace optionalheader {
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kMagicOffset = 0;
constexpr std::uint32_t kSizeOfInitializedDataOffset = 8;
constexpr std::uint32_t kSectionAlignmentOffset = 32;
constexpr std::uint32_t kFileAlignmentOffset = 36;
constexpr std::uint32_t kSizeOfImageOffset = 56;
constexpr std::uint32_t kCheckSumOffset = 64;
constexpr std::uint32_t kCheckSumSize = 4;
// NumberOfRvaAndSizes, which the data directory follows; PE32+ has 64-bit fields before it.
constexpr std::uint32_t kDirectoryCountOffsetPe32 = 92;
constexpr std::uint32_t kDirectoryCountOffsetPe32Plus = 108;
constexpr std::uint32_t kDirectoryCountSize = 4;
}  // namespace optionalheader

// The data directory: an RVA and a size per entry.
namespace datadirectory {
constexpr std::uint32_t kEntrySize = 8;
constexpr std::uint32_t kRvaOffset = 0;
constexpr std::uint32_t kSizeOffset = 4;
constexpr std::uint32_t kMaxEntries = 16;
constexpr std::uint32_t kResource = 2;
constexpr std::uint32_t kSecurity = 4;  // the certificate table: the image is signed
constexpr std::uint32_t kBaseRelocation = 5;
}  // namespace datadirectory

// One section table entry per section, right after the optional header.
namespace sectionheader {
constexpr std::uint32_t kFixedSize = 40;
constexpr std::uint32_t kVirtualSizeOffset = 8;
constexpr std::uint32_t kVirtualAddressOffset = 12;
constexpr std::uint32_t kSizeOfRawDataOffset = 16;
constexpr std::uint32_t kPointerToRawDataOffset = 20;
}  // namespace sectionheader

}  // namespace peformat
