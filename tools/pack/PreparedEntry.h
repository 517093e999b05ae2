// One file entry made ready for the archive off the writing thread: CRC, method, final bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/PageBuffer.h"

#include "tools/pack/DeflateEncoder.h"
#include "tools/pack/SourceTree.h"

namespace sfxpack {

struct PreparedEntry {
    std::uint32_t crc32 = 0;
    std::uint32_t uncompressedBytes = 0;
    std::uint16_t method = 0;
    bool encrypted = false;
    // Deflated: what follows the local header, the encryption header if any, then the deflated
    // (and then encrypted) bytes. Pages, so that the system gets them back when the entry is
    // written and room the deflated bytes did not take never becomes resident.
    // Stored: empty; the writer copies the file itself and checks its CRC again, so an entry that
    // does not shrink holds no memory while it waits for its turn.
    platform::PageBuffer data;
};

// Whether a full deflate of the file is worth trying. Files of 256 KiB or more are judged by
// three samples (start, middle, end) at the quick test's level: when none shrinks, the file is
// already compressed or random. Reads only the samples; the same file always gets the same
// verdict. Throws CToolException when the file changed under us, CFileException when it cannot
// be read.
bool WorthDeflating(const SourceEntry& entry, DeflateEncoder& quickTest);

// The bytes PrepareEntry holds at most for the entry, given WorthDeflating's verdict: the file
// and room for its deflated form, or nothing for a file that will be stored.
std::uint64_t BytesWhilePreparing(const SourceEntry& entry, bool worthDeflating);

// Takes the CRC and, when worthDeflating, reads the whole file and deflates it (encrypting the
// result when password is not empty); a file that does not shrink comes back stored, without
// its bytes. Throws as WorthDeflating does. The encoder and the scratch buffer (for the CRC
// pass of a stored file) belong to the calling thread.
PreparedEntry PrepareEntry(const SourceEntry& entry, bool worthDeflating,
                           const std::string& password, DeflateEncoder& packer,
                           std::vector<unsigned char>& scratch);

}  // namespace sfxpack
