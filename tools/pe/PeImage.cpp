// Reading and rewriting a PE image's headers, section table and resource section.
#include "tools/pe/PeImage.h"

#include <algorithm>

#include "tools/common/ByteView.h"
#include "tools/common/LittleEndian.h"
#include "tools/common/ToolException.h"
#include "tools/pe/PeFormat.h"

namespace sfxpack {

using namespace peformat;

// The checks run in header order, DOS header, PE signature, COFF header, optional header, then the
// section table, and each check leans on offsets read in the one before it.
PeImage::PeImage(std::string bytes, std::string whatText)
    : image(std::move(bytes)), what(std::move(whatText)) {
    ByteView view(image, what);
    if (!view.Holds(0, dosheader::kFixedSize) || view.U16(0) != dosheader::kSignature)
        Fail("it does not start with a DOS header");
    const std::uint32_t peOffset = view.U32(dosheader::kPeHeaderPointerOffset);
    // The signature and the whole COFF header must lie inside the bytes before the section count
    // and optional header size are read from it.
    if (!view.Holds(peOffset, kPeSignatureSize + coffheader::kFixedSize) ||
        view.U32(peOffset) != kPeSignature)
        Fail("it has no PE header");
    const std::uint32_t coff = peOffset + kPeSignatureSize;
    const std::uint16_t sectionCount = view.U16(coff + coffheader::kSectionCountOffset);
    const std::uint16_t optionalHeaderBytes =
        view.U16(coff + coffheader::kOptionalHeaderSizeOffset);
    optionalHeaderOffset = coff + coffheader::kFixedSize;
    const std::uint16_t magic = view.U16(optionalHeaderOffset + optionalheader::kMagicOffset);
    if (magic != optionalheader::kPe32Magic && magic != optionalheader::kPe32PlusMagic)
        Fail("its optional header is of no known kind");
    // In PE32+ the count field sits 16 bytes later, at 108 instead of 92, because the 64-bit
    // fields come before it.
    const std::uint32_t countField = magic == optionalheader::kPe32PlusMagic
                                         ? optionalheader::kDirectoryCountOffsetPe32Plus
                                         : optionalheader::kDirectoryCountOffsetPe32;
    // The directory follows the 4-byte count. For a PE32 optional header at 0x98, the entries
    // start at 0x98 + 92 + 4 = 0xF8.
    directoriesOffset = optionalHeaderOffset + countField + optionalheader::kDirectoryCountSize;
    directoryCount = view.U32(optionalHeaderOffset + countField);
    // There may be at most 16 entries, and the directory must end within the size the COFF header
    // gives the optional header.
    if (directoryCount > datadirectory::kMaxEntries ||
        directoriesOffset + directoryCount * datadirectory::kEntrySize >
            optionalHeaderOffset + optionalHeaderBytes)
        Fail("its data directory does not fit its optional header");
    sectionAlignment = view.U32(optionalHeaderOffset + optionalheader::kSectionAlignmentOffset);
    fileAlignment = view.U32(optionalHeaderOffset + optionalheader::kFileAlignmentOffset);
    // For a power of two, x & (x - 1) is zero; zero itself is refused separately, because the
    // rebuild rounds sizes up to these alignments.
    if (fileAlignment == 0 || sectionAlignment == 0 || (fileAlignment & (fileAlignment - 1)) ||
        (sectionAlignment & (sectionAlignment - 1)))
        Fail("its alignments are not powers of two");
    // The checksum field must exist because ReplaceResources rewrites it.
    view.Require(optionalHeaderOffset + optionalheader::kCheckSumOffset,
                 optionalheader::kCheckSumSize);
    // The section table follows the optional header at the size the COFF header declares, not at a
    // size implied by the magic.
    sectionTableOffset = optionalHeaderOffset + optionalHeaderBytes;
    view.Require(sectionTableOffset, std::uint64_t{sectionCount} * sectionheader::kFixedSize);
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
        const std::uint32_t at = sectionTableOffset + i * sectionheader::kFixedSize;
        Section section;
        section.header = view.Slice(at, sectionheader::kFixedSize);
        section.virtualSize = view.U32(at + sectionheader::kVirtualSizeOffset);
        section.rva = view.U32(at + sectionheader::kVirtualAddressOffset);
        section.rawSize = view.U32(at + sectionheader::kSizeOfRawDataOffset);
        section.rawOffset = view.U32(at + sectionheader::kPointerToRawDataOffset);
        // A section with raw data must have all of it inside the file; sections with no raw data
        // have no file range to check.
        if (section.rawSize != 0) view.Require(section.rawOffset, section.rawSize);
        sections.push_back(section);
    }
}

void PeImage::Fail(const std::string& why) const {
    throw CToolException(what + " is not a PE image sfxpack can rewrite: " + why);
}

// Entry index times 8 bytes from the start of the directory.
std::size_t PeImage::DirectoryEntryOffset(std::uint32_t index) const {
    return directoriesOffset + index * datadirectory::kEntrySize;
}

// Entries beyond the image's directory count read as 0, the same as an empty entry.
std::uint32_t PeImage::DirectoryRva(std::uint32_t index) const {
    return index < directoryCount
               ? ByteView(image, what).U32(DirectoryEntryOffset(index) + datadirectory::kRvaOffset)
               : 0;
}

// The resource section is only one that begins exactly at the resource directory's RVA. Resources
// placed partway into another section give -1, and the image is treated as having none.
int PeImage::ResourceSectionIndex() const {
    const std::uint32_t rva = DirectoryRva(datadirectory::kResource);
    if (rva == 0) return -1;
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (sections[i].rva == rva) return static_cast<int>(i);
    return -1;
}

// An RVA is mapped to a file offset through the section whose raw data wholly holds the range. A
// section at RVA 0x3000 with raw data at 0x2400 maps RVA 0x3010 to 0x2410. The 64-bit sum keeps
// the end from wrapping.
std::string PeImage::DataAt(std::uint32_t rva, std::uint32_t size) const {
    for (const Section& section : sections)
        if (rva >= section.rva &&
            std::uint64_t{rva} + size <= std::uint64_t{section.rva} + section.rawSize)
            return image.substr(section.rawOffset + (rva - section.rva), size);
    throw CToolException(what + " is damaged: a resource lies outside the image's sections");
}

// Only the section's raw bytes go to the parser, because directory offsets are relative to the
// section's start. Data entries hold RVAs, so each datum is fetched through DataAt and may lie in
// any section.
ResourceTable PeImage::ReadResources() const {
    const int index = ResourceSectionIndex();
    if (index < 0) return {};
    const Section& section = sections[static_cast<std::size_t>(index)];
    return ParseResourceDirectory(
        image.substr(section.rawOffset, section.rawSize),
        [this](std::uint32_t rva, std::uint32_t size) { return DataAt(rva, size); });
}

void PeImage::ReplaceResources(const ResourceTable& table) {
    const int resourceIndex = ResourceSectionIndex();
    if (resourceIndex < 0) Fail("it has no resource section of its own");
    if (DirectoryRva(datadirectory::kSecurity) != 0)
        Fail("it is signed; pack an unsigned launcher and sign the package afterwards");
    const auto first = static_cast<std::size_t>(resourceIndex);
    // The image ends at the furthest of the section table's end and each section's raw data end.
    std::uint64_t imageEnd = sectionTableOffset + sections.size() * sectionheader::kFixedSize;
    for (const Section& section : sections)
        imageEnd =
            std::max<std::uint64_t>(imageEnd, std::uint64_t{section.rawOffset} + section.rawSize);
    // The rebuild copies only the headers and section data, so any bytes past that end would be
    // lost; such images are refused.
    if (image.size() > imageEnd) Fail("it holds data after its last section");
    // Each later section must be the one at the base relocation directory's RVA, and its raw data
    // must come after the resource section's.
    for (std::size_t i = first + 1; i < sections.size(); ++i)
        if (sections[i].rva != DirectoryRva(datadirectory::kBaseRelocation) ||
            sections[i].rawOffset < sections[first].rawOffset)
            Fail("a section other than the base relocations follows its resources");

    // The moved sections and then the resources, from where the old resource section began.
    std::vector<Section> tail(sections.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                              sections.end());
    Section resources = sections[first];
    // Everything before the old resource data is kept byte for byte; the header fields are
    // rewritten in place further down.
    std::string rebuilt = image.substr(0, resources.rawOffset);
    std::uint32_t nextRva = resources.rva;
    // Each moved section takes the next free RVA. The step is its larger size rounded up to the
    // section alignment, so a virtual size of 0x1234 with alignment 0x1000 advances 0x2000.
    for (Section& section : tail) {
        std::string raw = image.substr(section.rawOffset, section.rawSize);
        section.rva = nextRva;
        section.rawOffset = static_cast<std::uint32_t>(rebuilt.size());
        rebuilt += raw;
        nextRva += AlignUp(std::max(section.virtualSize, section.rawSize), sectionAlignment);
    }
    // The section is built only after its RVA is known, because its data entries hold absolute
    // RVAs.
    const std::string resourceBytes = BuildResourceSection(table, nextRva);
    const std::uint32_t oldResourceRaw = resources.rawSize;
    resources.rva = nextRva;
    resources.virtualSize = static_cast<std::uint32_t>(resourceBytes.size());
    // The virtual size is the exact byte count, and the raw size is padded to the file alignment:
    // 0x1234 bytes with alignment 0x200 take 0x1400, zero-filled below.
    resources.rawSize = AlignUp(resources.virtualSize, fileAlignment);
    resources.rawOffset = static_cast<std::uint32_t>(rebuilt.size());
    rebuilt += resourceBytes;
    rebuilt.resize(resources.rawOffset + resources.rawSize, '\0');
    tail.push_back(resources);

    // The section count does not change, so the table entries from the old resource index on are
    // rewritten in place in the new order. The name and flags come from each stored header.
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const std::size_t at = sectionTableOffset + (first + i) * sectionheader::kFixedSize;
        std::string header = tail[i].header;
        Put32(header, sectionheader::kVirtualSizeOffset, tail[i].virtualSize);
        Put32(header, sectionheader::kVirtualAddressOffset, tail[i].rva);
        Put32(header, sectionheader::kSizeOfRawDataOffset, tail[i].rawSize);
        Put32(header, sectionheader::kPointerToRawDataOffset, tail[i].rawOffset);
        rebuilt.replace(at, sectionheader::kFixedSize, header);
        sections[first + i] = tail[i];
        sections[first + i].header = header;
    }
    // The resource directory entry gets the new RVA and the unpadded size.
    Put32(rebuilt, DirectoryEntryOffset(datadirectory::kResource) + datadirectory::kRvaOffset,
          resources.rva);
    Put32(rebuilt, DirectoryEntryOffset(datadirectory::kResource) + datadirectory::kSizeOffset,
          resources.virtualSize);
    // A section only follows the resources in tail when relocations moved, and its directory RVA
    // follows it; the size stays because its bytes are unchanged.
    if (tail.size() > 1)
        Put32(rebuilt,
              DirectoryEntryOffset(datadirectory::kBaseRelocation) + datadirectory::kRvaOffset,
              tail[0].rva);
    ByteView view(rebuilt, what);
    // The old resource raw size is swapped for the new one. With 0x5000 initialized, old 0x1000
    // and new 0x1400, the field becomes 0x5400.
    const std::uint32_t initialized =
        view.U32(optionalHeaderOffset + optionalheader::kSizeOfInitializedDataOffset);
    Put32(rebuilt, optionalHeaderOffset + optionalheader::kSizeOfInitializedDataOffset,
          initialized - oldResourceRaw + resources.rawSize);
    // The resources are now the last section, so the image ends at their end, rounded up to the
    // section alignment.
    Put32(rebuilt, optionalHeaderOffset + optionalheader::kSizeOfImageOffset,
          AlignUp(resources.rva + resources.virtualSize, sectionAlignment));
    // The checksum goes last, once every other byte is final.
    Put32(rebuilt, optionalHeaderOffset + optionalheader::kCheckSumOffset,
          PeChecksum(rebuilt, optionalHeaderOffset + optionalheader::kCheckSumOffset));
    image = std::move(rebuilt);
}

// The little-endian 16-bit words are summed, with each carry folded back into the low 16 bits.
std::uint32_t PeChecksum(const std::string& image, std::size_t checksumFieldOffset) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < image.size(); i += 2) {
        // Skipping the two words at the field counts it as zero, whatever it holds now.
        if (i == checksumFieldOffset || i == checksumFieldOffset + 2) continue;
        std::uint32_t word = static_cast<unsigned char>(image[i]);
        // With an odd length, the final byte is a word whose high byte is zero.
        if (i + 1 < image.size())
            word |= static_cast<std::uint32_t>(static_cast<unsigned char>(image[i + 1])) << 8;
        sum += word;
        // The fold keeps the sum within 17 bits: 0xFFFF + 0x0002 = 0x10001 folds to 0x0002.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    // The image's length is added to the folded 16-bit sum.
    return static_cast<std::uint32_t>(sum + image.size());
}

}  // namespace sfxpack
