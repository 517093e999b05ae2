// Locating the data segment as the tools read it: marker offset, block and where the archive
// starts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/TestSupport.h"
#include "package/DataSegment.h"
#include "platform/File.h"

namespace {

const std::string kBlock = "<VQ_ZCD>\r\n<Prog>0</Prog>\r\n</VQ_ZCD>\r\n";

// The block holds only a Prog child, and its exact length is passed to PackageBytes as the
// declared block length, so the length and text that are found can be checked against it byte for
// byte.
TEST(DataSegmentTest, LocationForTools) {
    testsupport::ScratchFolder scratch;
    const std::string path = scratch / "package.exe";
    testsupport::WriteWholeFile(
        path, testsupport::PackageBytes(123456, static_cast<std::uint32_t>(kBlock.size()), kBlock,
                                        "PK\x05\x06 archive bytes"));
    // LocateDataSegment reads from this open file, not from the path; other writers are shut out
    // while it reads.
    CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
    const DataSegmentLocation location = LocateDataSegment(file);
    EXPECT_TRUE(location.found);
    EXPECT_EQ(location.markerOffset, 123456u);
    EXPECT_EQ(location.blockLength, kBlock.size());
    EXPECT_EQ(location.blockText, kBlock);
    // The archive is expected ten bytes past the marker offset plus the block's length; the block
    // is 37 bytes, so here that is 123456 + 10 + 37 = 123503.
    EXPECT_EQ(location.ArchiveOffset(), 123456u + 10 + kBlock.size());
    // Reading the file back at that offset finds the "PK" that begins the archive bytes given to
    // PackageBytes, so the offset really points at the archive.
    EXPECT_EQ(testsupport::ReadWholeFile(path).substr(location.ArchiveOffset(), 2), "PK");
}

}  // namespace
