// One file entry made ready for the archive off the writing thread: CRC, method, final bytes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/PageBuffer.h"

#include "tools/pack/DeflateEncoder.h"
#include "tools/pack/SourceTree.h"

namespace sfxpack {

struct PreparedEntry {
    std::uint32_t crc32 = 0;
    std::uint32_t uncompressedBytes = 0;
    std::uint16_t method = 0;
    bool encrypted = false;
    // What follows the local header: the encryption header if any, then the stored or deflated
    // (and then encrypted) bytes. Pages, so that the system gets them back when the entry is
    // written and room the deflated bytes did not take never becomes resident.
    platform::PageBuffer data;
};

// Reads the whole file, deflates it unless it does not shrink, and encrypts it when password is
// not empty. Throws CToolException when the file changed under us, CFileException when it
// cannot be read. The encoders belong to the calling thread.
PreparedEntry PrepareEntry(const SourceEntry& entry, const std::string& password,
                           DeflateEncoder& quickTest, DeflateEncoder& packer);

}  // namespace sfxpack
