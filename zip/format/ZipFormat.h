// The ZIP format's numbers: record signatures, fixed sizes, field offsets, flag bits and methods,
// shared by the archive reader and sfxpack's writer.
#pragma once

#include <cstdint>

namespace zipformat {

// The local header in front of each entry's data; its name and extra field follow the fixed part.
namespace localheader {
constexpr std::uint32_t kSignature = 0x04034B50;
constexpr std::uint32_t kFixedSize = 30;
constexpr std::uint32_t kVersionNeededOffset = 4;
constexpr std::uint32_t kFlagsOffset = 6;
constexpr std::uint32_t kMethodOffset = 8;
constexpr std::uint32_t kTimeOffset = 10;
constexpr std::uint32_t kDateOffset = 12;
constexpr std::uint32_t kCrc32Offset = 14;
constexpr std::uint32_t kCompressedSizeOffset = 18;
constexpr std::uint32_t kUncompressedSizeOffset = 22;
constexpr std::uint32_t kNameLengthOffset = 26;
constexpr std::uint32_t kExtraLengthOffset = 28;
}  // namespace localheader

// One central directory header per entry; name, extra field and comment follow the fixed part.
namespace centralheader {
constexpr std::uint32_t kSignature = 0x02014B50;
constexpr std::uint32_t kFixedSize = 46;
constexpr std::uint32_t kVersionMadeByOffset = 4;
constexpr std::uint32_t kVersionNeededOffset = 6;
constexpr std::uint32_t kFlagsOffset = 8;
constexpr std::uint32_t kMethodOffset = 10;
constexpr std::uint32_t kTimeOffset = 12;
constexpr std::uint32_t kDateOffset = 14;
constexpr std::uint32_t kCrc32Offset = 16;
constexpr std::uint32_t kCompressedSizeOffset = 20;
constexpr std::uint32_t kUncompressedSizeOffset = 24;
constexpr std::uint32_t kNameLengthOffset = 28;
constexpr std::uint32_t kExtraLengthOffset = 30;
constexpr std::uint32_t kCommentLengthOffset = 32;
constexpr std::uint32_t kDiskNumberStartOffset = 34;
constexpr std::uint32_t kInternalAttributesOffset = 36;
constexpr std::uint32_t kExternalAttributesOffset = 38;
constexpr std::uint32_t kLocalHeaderOffsetOffset = 42;
}  // namespace centralheader

// The end of central directory record; the archive comment follows the fixed part.
namespace endrecord {
constexpr std::uint32_t kSignature = 0x06054B50;
constexpr std::uint32_t kFixedSize = 22;
constexpr std::uint32_t kThisDiskOffset = 4;
constexpr std::uint32_t kDiskWithDirectoryOffset = 6;
constexpr std::uint32_t kEntriesOnThisDiskOffset = 8;
constexpr std::uint32_t kEntryCountOffset = 10;
constexpr std::uint32_t kDirectorySizeOffset = 12;
constexpr std::uint32_t kDirectoryOffsetOffset = 16;
constexpr std::uint32_t kCommentLengthOffset = 20;
// The comment's length is a 16-bit field.
constexpr std::uint32_t kMaxCommentSize = 65535;
}  // namespace endrecord

// The data descriptor behind an entry's data: an optional signature, then CRC and both sizes.
namespace descriptor {
constexpr std::uint32_t kSignature = 0x08074B50;
constexpr std::uint32_t kSignatureSize = 4;
constexpr std::uint32_t kFieldsSize = 12;
constexpr std::uint32_t kCrc32Offset = 0;
constexpr std::uint32_t kCompressedSizeOffset = 4;
constexpr std::uint32_t kUncompressedSizeOffset = 8;
}  // namespace descriptor

// General purpose flag bits.
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagMaximumCompression = 0x0002;  // deflate option bits for level 9
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint16_t kFlagUtf8Names = 0x0800;

// Compression methods.
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
// Zstandard, as the ZIP method list numbers it; our compact packages chain its entries into
// solid groups (SolidField below, docs/compact-format.md).
constexpr std::uint16_t kMethodZstd = 93;

// The traditional encryption's header in front of an encrypted entry's data; its last byte is
// the check byte.
constexpr std::uint32_t kEncryptionHeaderSize = 12;

// Our extra field on every Zstandard entry of a compact package, in the local and the central
// header: which solid group the entry belongs to and where in it. Its data is two little-endian
// 32-bit numbers: the group (counting from 0 in archive order) and the entry's position in it
// (0: its data starts the group's Zstandard frame; n: it goes on from the entry just before it,
// which has position n - 1).
namespace solidfield {
constexpr std::uint16_t kHeaderId = 0x5A43;  // "CZ"
constexpr std::uint16_t kDataSize = 8;
constexpr std::uint32_t kGroupOffset = 0;
constexpr std::uint32_t kPositionOffset = 4;
}  // namespace solidfield

}  // namespace zipformat
