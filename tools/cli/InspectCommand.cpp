// The inspect report, as text for people or as one JSON object for scripts.
#include "tools/cli/InspectCommand.h"

#include <cinttypes>
#include <cstdio>

#include "tools/cli/Cli.h"
#include "tools/cli/Json.h"
#include "tools/cli/ResourceReport.h"
#include "tools/read/ArchiveListing.h"
#include "tools/read/PackageSubsystem.h"
#include "tools/read/PackageView.h"

namespace sfxpack {

namespace {

// Builds the array text by hand, since JsonObject produces single objects. Each element after the
// first is preceded by ", ", so no entries gives "[]" and two give "[{...}, {...}]".
std::string EntriesJson(const ArchiveListing& listing) {
    std::string array = "[";
    for (std::size_t index = 0; index < listing.entries.size(); ++index) {
        const CZipFileHeader& entry = listing.entries[index];
        JsonObject object;
        // The index is converted to int64 to match Number's parameter type; the entry's own fields
        // follow in a fixed key order.
        object.Number("index", static_cast<std::int64_t>(index))
            .Text("name", entry.GetEntryName())
            .Bool("folder", entry.IsFolder())
            .Number("method", entry.method)
            .Bool("encrypted", entry.IsEncrypted())
            .Number("compressed_size", entry.compressedSize)
            .Number("uncompressed_size", entry.uncompressedSize)
            .Number("crc32", entry.crc32)
            .Number("attributes", entry.GetSystemAttributes())
            .Number("time", entry.GetModificationTime());
        // For index 0 the empty prefix keeps a comma out of the first position.
        array += (index ? ", " : "") + object.Finish();
    }
    return array + "]";
}

// Every optional value becomes JSON null when it is empty, so the same keys appear in every report
// and scripts need not test for missing keys.
void PrintJson(const PackageView& view, const ArchiveListing& listing,
               const ResourceSummary& resources, const std::optional<std::string>& subsystem) {
    JsonObject report;
    std::optional<std::int64_t> markerOffset, bytesBefore;
    // Unsigned offsets are converted to signed 64-bit to fit Number's optional overload; when no
    // marker was found the value stays empty and prints as null.
    if (view.markerOffset) markerOffset = static_cast<std::int64_t>(*view.markerOffset);
    if (listing.bytesBeforeArchive)
        bytesBefore = static_cast<std::int64_t>(*listing.bytesBeforeArchive);
    std::optional<std::int64_t> prog;
    // Prog's absence also stays null, as distinct from a value of 0.
    if (view.prog) prog = *view.prog;
    report.Number("marker_offset", markerOffset)
        .Number("block_length", view.blockLength)
        .Text("config", view.config)
        .Bool("well_formed", view.wellFormed)
        .Text("error", view.error)
        .Text("title", view.title)
        .Text("caption", view.Caption())
        .Text("run", view.run)
        .Number("prog", prog)
        .Bool("popup", view.PopupShown())
        .Number("use_pw", view.usePw)
        .Text("pid", view.pid)
        .Text("password", view.password)
        .Text("wait", view.waitForAll ? std::optional<std::string>("all") : std::nullopt)
        .Text("cache", view.cacheForUser ? std::optional<std::string>("user") : std::nullopt)
        .Number("bytes_before_archive", bytesBefore)
        .Text("archive_error", listing.error)
        .Raw("entries", EntriesJson(listing));
    // Keys appear in the order they are added, so subsystem and the resource keys follow entries.
    report.Text("subsystem", subsystem);
    AddResourceJson(report, resources);
    std::printf("%s\n", report.Finish().c_str());
}

// The text report prints every section even when the marker is missing or the configuration is
// malformed; only the entry table depends on the archive opening.
void PrintText(const std::string& packagePath, const PackageView& view,
               const ArchiveListing& listing, const ResourceSummary& resources,
               const std::optional<std::string>& subsystem) {
    std::printf("package:              %s\n", packagePath.c_str());
    if (view.markerOffset)
        std::printf("marker:               at offset %" PRIu64 "\n", *view.markerOffset);
    else
        std::printf(
            "marker:               none in the search window (\"Data segment not found.\")\n");
    std::printf("block length:         %" PRIu32 " bytes\n", view.blockLength);
    std::printf("configuration block:  %s%s%s\n",
                view.wellFormed ? "well formed" : "NOT well formed", view.error.empty() ? "" : ": ",
                view.error.c_str());
    // The configuration is printed verbatim, with a newline added only when the text is non-empty
    // and lacks one, so the next heading starts on its own line.
    std::printf("%s%s", view.config.c_str(),
                view.config.empty() || view.config.back() == '\n' ? "" : "\n");
    std::printf("as the launcher reads it:\n");
    std::printf("  Title   \"%s\" (caption \"%s\")\n", view.title.c_str(), view.Caption().c_str());
    std::printf("  Run     \"%s\"%s\n", view.run.c_str(),
                view.run.empty() ? " (nothing is started)" : "");
    if (view.prog)
        std::printf("  Prog    %d\n", *view.prog);
    else
        std::printf("  Prog    absent\n");
    // The "/S" note applies only when PopupShown() is true.
    std::printf("  popup   %s\n", view.PopupShown() ? "shown (unless /S)" : "hidden");
    std::printf("  UsePW   %d%s\n", view.usePw,
                view.usePw ? " (the password is given to the reader)" : "");
    std::printf("  pid     %s\n", view.pid ? view.pid->c_str() : "absent");
    std::printf("  password %s\n", view.password ? view.password->c_str() : "none");
    std::printf("  Wait    %s\n", view.waitForAll ? "all (the program and every process it starts)"
                                                  : "the program alone");
    std::printf("  Cache   %s\n", view.cacheForUser
                                      ? "user (extracted once into the user's cache, kept)"
                                      : "none (extracted for this start, deleted after it)");
    std::printf("subsystem:            %s\n",
                subsystem ? subsystem->c_str() : "none (no PE image, or neither gui nor console)");
    PrintResourceText(resources);
    // When the archive does not open, the error is printed (empty when none was recorded) and the
    // entry table is skipped.
    if (!listing.bytesBeforeArchive) {
        std::printf("archive:              does not open: %s\n",
                    listing.error.value_or("").c_str());
        return;
    }
    // The mismatch note needs a marker, because archiveOffset has meaning only then. For example,
    // an archive found at 4096 while the data segment ends at 4000 gets the note.
    std::printf("bytes before archive: %" PRIu64 "%s\n", *listing.bytesBeforeArchive,
                view.markerOffset && view.archiveOffset != *listing.bytesBeforeArchive
                    ? " (NOT where the data segment ends)"
                    : "");
    std::printf("entries:              %zu\n", listing.entries.size());
    // The header widths match the row format below, so the columns line up.
    std::printf("%5s %6s %3s %10s %10s %8s %10s %11s  %s\n", "index", "method", "enc", "packed",
                "size", "crc32", "attributes", "time", "name");
    for (std::size_t index = 0; index < listing.entries.size(); ++index) {
        const CZipFileHeader& entry = listing.entries[index];
        // The CRC is printed as 8 zero-padded hex digits and the attributes with a 0x prefix; the
        // name goes last because its length varies.
        std::printf("%5zu %6u %3s %10" PRIu32 " %10" PRIu32 " %08" PRIx32 " 0x%08" PRIx32
                    " %11" PRId64 "  %s\n",
                    index, static_cast<unsigned>(entry.method), entry.IsEncrypted() ? "yes" : "no",
                    entry.compressedSize, entry.uncompressedSize, entry.crc32,
                    entry.GetSystemAttributes(), entry.GetModificationTime(),
                    entry.GetEntryName().c_str());
    }
}

}  // namespace

// All four reads finish before anything is printed, and the report is printed whether or not the
// package is readable.
int InspectPackage(const std::string& packagePath, bool json) {
    PackageView view = ReadPackageView(packagePath);
    ArchiveListing listing = ListArchive(packagePath);
    ResourceSummary resources = ReadResourceSummary(packagePath);
    const std::optional<std::string> subsystem = ReadPackageSubsystemName(packagePath);
    if (json)
        PrintJson(view, listing, resources, subsystem);
    else
        PrintText(packagePath, view, listing, resources, subsystem);
    // A missing marker or an archive that will not open gives 1, even though the report was
    // printed.
    return view.markerOffset && listing.bytesBeforeArchive ? kExitSuccess : kExitFailure;
}

}  // namespace sfxpack
