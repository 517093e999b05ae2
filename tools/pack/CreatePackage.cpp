// Making a package: checks everything that can be checked before the first byte is written.
#include "tools/pack/CreatePackage.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/File.h"
#include "platform/FileMove.h"
#include "platform/FileSystem.h"
#include "platform/Random.h"
#include "platform/SystemError.h"
#include "platform/Text.h"
#include "tools/common/LittleEndian.h"
#include "tools/common/PackageLayout.h"
#include "tools/common/ToolException.h"
#include "tools/pack/ArchiveWriter.h"
#include "tools/pack/CompactLayout.h"
#include "tools/pack/CompactWriter.h"
#include "tools/pack/ConfigBlock.h"
#include "tools/pack/EntryDigests.h"
#include "tools/pack/EntryPool.h"
#include "tools/pack/LauncherImages.h"
#include "tools/pack/NameCollisions.h"
#include "tools/pack/PackageId.h"
#include "tools/pack/Password.h"
#include "tools/pack/SourceTree.h"
#include "tools/pack/StubFeatures.h"
#include "tools/pe/PeSubsystem.h"

namespace sfxpack {

namespace {

void CheckStubSize(const std::string& stubPath, std::uint64_t stubBytes) {
    // The marker follows the image directly, so an image longer than kLastMarkerOffset would put
    // the data segment past where the launcher looks.
    if (stubBytes > kLastMarkerOffset)
        throw CToolException("stub " + stubPath + " is " + std::to_string(stubBytes) +
                             " bytes; the data segment must start by offset " +
                             std::to_string(kLastMarkerOffset) +
                             " for the launcher to find it; use a smaller launcher image");
}

std::string ReadStub(const std::string& stubPath) {
    // Sharing is denied to writers while the stub is open, and a read shorter than the length
    // taken just before means the file changed anyway.
    CFile stub(stubPath, CFile::modeRead | CFile::shareDenyWrite);
    std::uint64_t stubBytes = stub.GetLength();
    CheckStubSize(stubPath, stubBytes);
    std::string image(static_cast<std::size_t>(stubBytes), '\0');
    if (stub.Read(image.data(), static_cast<std::uint32_t>(image.size())) != image.size())
        throw CToolException("stub " + stubPath + " changed while it was read; try again");
    return image;
}

// The padded image followed by the marker must hold its first marker, counting from the
// search start, exactly where the data segment goes; anything earlier would be taken instead.
void CheckMarkerPlacement(const std::string& paddedImage) {
    // The marker is appended where the data segment will go, and find returns the first match from
    // the search start. With the image padded to S bytes and the search start at K, expected is S
    // − K. A marker inside the image at K + 10 gives 10 and fails, as does a match that straddles
    // the image's end and the appended marker.
    std::string searched = paddedImage.substr(kSearchStartOffset) + DataSegmentMarker();
    std::size_t found = searched.find(DataSegmentMarker());
    std::size_t expected = paddedImage.size() - kSearchStartOffset;
    if (found != expected)
        throw CToolException("the stub holds the data segment marker 0B 0B AF AF 0B 0B at offset " +
                             std::to_string(kSearchStartOffset + found) +
                             ", where the launcher would find it instead of the package's; "
                             "use a launcher image without the marker at or after offset " +
                             std::to_string(kSearchStartOffset));
}

// --run must name a file of the source folder; it is stored with "\" as the launcher joins it.
std::string CheckRun(const std::string& run, const std::vector<SourceEntry>& entries) {
    // An empty --run starts nothing and needs no check.
    if (run.empty()) return {};
    std::string entryName = run;
    // Entry names use "/", so "bin\\setup.exe" and "bin/setup.exe" both match the entry
    // bin/setup.exe; a folder of that name does not count.
    std::replace(entryName.begin(), entryName.end(), '\\', '/');
    bool found = std::any_of(entries.begin(), entries.end(), [&](const SourceEntry& entry) {
        return !entry.isFolder && entry.name == entryName;
    });
    if (!found)
        throw CToolException("--run " + run +
                             " names no file of the source folder; give the program's path "
                             "relative to the source folder, e.g. --run bin/setup.exe");
    std::string stored = entryName;
    std::replace(stored.begin(), stored.end(), '/', '\\');
    return stored;
}

std::string TemporaryPathBeside(const std::string& outPath) {
    // The random suffix keeps two runs for the same output from sharing a temporary file, and the
    // file sits beside the output so the final move stays within its folder.
    unsigned char noise[4];
    if (!platform::FillSecureRandom(noise, sizeof noise))
        throw CToolException("the system's secure random source failed; try again");
    return outPath + ".sfxpack-" + platform::HexDigits(noise, sizeof noise) + ".tmp";
}

// Removes the unfinished temporary file unless the package was moved into place.
class TemporaryFileGuard {
public:
    explicit TemporaryFileGuard(std::string path) : path(std::move(path)) {}
    ~TemporaryFileGuard() {
        // Whether the removal succeeds is not checked.
        if (!released) platform::RemoveFile(path);
    }
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
    void Release() { released = true; }

private:
    std::string path;
    bool released = false;
};

}  // namespace

CreateResult CreatePackage(const CreateOptions& options) {
    // The level is checked before any file is read.
    if (!IsPackingLevel(options.level))
        throw CToolException("level " + std::to_string(options.level) + " is not 0 to 9");
    const std::string stubPath =
        options.stubPath.empty()
            ? FindLauncherImage(options.console ? kConsoleLauncherImage : kDefaultLauncherImage)
            : options.stubPath;
    const std::string stubImage = ReadStub(stubPath);
    // The console check looks at the stub as read, before any resource change.
    if (options.console) RequireConsoleStub(stubImage, stubPath);
    std::string image = stubImage;
    if (options.resources.Any()) {
        // Resource changes can make the image longer, so the size is checked again on the changed
        // image.
        image = ApplyResourceChanges(image, stubPath, options.resources);
        CheckStubSize(stubPath + " with the changed resources", image.size());
    }
    // Padding with zeros to the search start lets substr in CheckMarkerPlacement start inside the
    // image and keeps the data segment at or after the search start.
    if (image.size() < kSearchStartOffset) image.resize(kSearchStartOffset, '\0');
    CheckMarkerPlacement(image);

    std::vector<SourceEntry> entries = ListSourceTree(options.sourceFolder);
    std::optional<CompactLayout> compactLayout;
    if (options.compact) {
        compactLayout = LayOutCompact(std::move(entries));
        // In a compact package the layout's order replaces the listing's, so the --run check, the
        // feature check, the digests and the result all see the entries in the order they are
        // written.
        entries = compactLayout->entries;
    }

    PackageSettings settings;
    settings.title = options.title;
    settings.run = CheckRun(options.run, entries);
    if (options.prog) settings.prog = *options.prog;
    settings.pid = options.pid;
    // A cache package needs an id of its own: its cache folders are told apart from other
    // packages' by it, and packages without one would sweep each other's folders.
    if (options.newPid || ((options.encrypt || options.cacheForUser) && !settings.pid))
        settings.pid = NewPackageId();
    settings.usePw = options.encrypt ? 1 : 0;
    settings.waitForAll = options.waitForAll;
    settings.cacheForUser = options.cacheForUser;
    // The features are checked against the stub as read, not the image with changed resources.
    CheckStubReads(stubPath, stubImage, FeaturesNeeded(settings, entries, options.compact));
    std::string block = BuildConfigBlock(settings);
    // An empty password makes ArchiveWriter encrypt nothing.
    std::string password = options.encrypt ? DerivePassword(*settings.pid) : std::string();

    // Segment head: the marker, the block's length as four little-endian bytes, then the block
    // itself.
    std::string segmentHead = DataSegmentMarker();
    Append32(segmentHead, static_cast<std::uint32_t>(block.size()));
    segmentHead += block;

    const std::string temporaryPath = TemporaryPathBeside(options.outPath);
    // The guard exists before the file is created, so any throw from here on removes the temporary
    // file.
    TemporaryFileGuard guard(temporaryPath);
    {
        CFile output(temporaryPath,
                     CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
        output.Write(image.data(), static_cast<std::uint32_t>(image.size()));
        output.Write(segmentHead.data(), static_cast<std::uint32_t>(segmentHead.size()));
        // The archive starts right after the segment head, and its offsets count from there.
        ArchiveWriter archive(output, password, options.level);
        if (compactLayout) {
            WriteCompactEntries(archive, *compactLayout, options.workerCount);
        } else {
            EntryPool pool(entries, password, options.level, options.workerCount);
            PackingProgress progress;
            progress.entryCount = entries.size();
            for (const SourceEntry& entry : entries) progress.totalBytes += entry.sizeBytes;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                // Pooled entries come prepared from the pool in list order; the others are read
                // and written here.
                if (IsPooled(entries[i]))
                    pool.Take(i, [&](const PreparedEntry& prepared) {
                        archive.AddPrepared(entries[i], prepared);
                    });
                else
                    archive.Add(entries[i]);
                progress.entriesDone = i + 1;
                progress.bytesDone += entries[i].sizeBytes;
                // Progress is reported only on this path; a compact package reports none.
                if (options.progress) options.progress(progress);
            }
        }
        // Read again on purpose: the digests cost a second read of a cache package's files, and
        // only a cache package pays it, so every other package keeps its bytes.
        if (options.cacheForUser) archive.SetCentralExtraFields(EntryDigestFields(entries));
        archive.Finish();
        output.Flush();
        // The file is flushed and closed within this scope, so the move below acts on a complete,
        // closed file.
        output.Close();
    }
    // An existing package at the output path is replaced; if the move fails, the guard removes the
    // temporary file and the old output is left as it was.
    if (!platform::MoveFileReplacing(temporaryPath, options.outPath))
        throw CToolException("cannot move the finished package to " + options.outPath + ": " +
                             platform::SystemErrorText(platform::LastSystemError()));
    guard.Release();

    CreateResult result;
    result.pid = settings.pid.value_or(std::string());
    result.entryCount = entries.size();
    // Name collisions only warn: they are gathered after the package is in place and do not stop
    // it.
    result.warnings = NameCollisionWarnings(entries);
    return result;
}

}  // namespace sfxpack
