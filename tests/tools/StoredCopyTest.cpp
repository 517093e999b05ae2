// Entries that do not shrink: the pool's worker only takes the CRC, and the writer copies the
// file when its turn comes. A file that changed between the two reads must fail the entry rather
// than go into the package under a CRC its bytes do not have.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/File.h"
#include "tools/common/ToolException.h"
#include "tools/pack/ArchiveWriter.h"
#include "tools/pack/PackingLevel.h"
#include "tools/pack/PreparedEntry.h"
#include "zip/format/ZipFormat.h"

namespace {

using testsupport::ScratchFolder;

std::string Noise(std::size_t byteCount, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(byteCount, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

TEST(StoredCopy, FileChangedAfterItsCrcFailsTheEntry) {
    struct Change {
        const char* what;
        std::string (*apply)(const std::string& bytes);
    };
    const Change changes[] = {
        {"same size, other bytes",
         [](const std::string& bytes) {
             std::string changed = bytes;
             changed[changed.size() / 2] ^= 0x5A;
             return changed;
         }},
        {"shorter", [](const std::string& bytes) { return bytes.substr(0, bytes.size() - 1); }},
        {"longer", [](const std::string& bytes) { return bytes + "!"; }},
    };
    // Below the quick test's size a full deflate attempt fails; above it the samples decide.
    const std::size_t sizes[] = {100000, 400000};
    const char* passwords[] = {"", "secret"};

    ScratchFolder scratch;
    sfxpack::DeflateEncoder quickTest(sfxpack::kFastestLevel);
    sfxpack::DeflateEncoder packer(sfxpack::kDefaultLevel);
    std::vector<unsigned char> crcChunk(64 * 1024);
    for (std::size_t size : sizes)
        for (const char* password : passwords)
            for (const Change& change : changes) {
                SCOPED_TRACE(std::to_string(size) + " bytes, password \"" + password + "\", " +
                             change.what);
                const std::string bytes = Noise(size, static_cast<unsigned>(size));
                sfxpack::SourceEntry entry;
                entry.name = "media/clip.bin";
                entry.path = scratch / "clip.bin";
                entry.sizeBytes = bytes.size();
                testsupport::WriteWholeFile(entry.path, bytes);

                const bool worthDeflating = sfxpack::WorthDeflating(entry, quickTest);
                sfxpack::PreparedEntry prepared =
                    sfxpack::PrepareEntry(entry, worthDeflating, password, packer, crcChunk);
                ASSERT_EQ(prepared.method, zipformat::kMethodStored);
                EXPECT_EQ(prepared.data.size(), 0u);  // nothing held while it waits

                testsupport::WriteWholeFile(entry.path, change.apply(bytes));
                CFile output(scratch / "archive.zip",
                             CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
                sfxpack::ArchiveWriter writer(output, password, sfxpack::kDefaultLevel);
                try {
                    writer.AddPrepared(entry, prepared);
                    ADD_FAILURE() << "the changed file was written";
                } catch (const CToolException& failure) {
                    EXPECT_NE(failure.GetErrorMessage().find("\"media/clip.bin\" changed"),
                              std::string::npos)
                        << failure.GetErrorMessage();
                }
            }
}

}  // namespace
