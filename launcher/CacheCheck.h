// The check a cache folder passes at every start: every entry there as it was extracted, judged
// by the file system's metadata alone (kind, size and time), never by reading the files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CZipArchive;

// The entries the folder does not hold as extracted, in archive order: missing, a folder where a
// file belongs or the other way round, a file of another size, or of another modification time
// (2 s apart or more; an entry without a valid time is not compared by time). Entries whose names
// the extraction refuses are listed too, so that restoring them ends the run as every extraction
// does. Of several entries that land on one path (as the file system compares names: without
// case over all of Unicode on Windows) only the last counts, as extraction leaves it. One
// listing per folder of the package: the cost is one directory read per folder, not a call per
// file.
std::vector<std::uint16_t> EntriesToRestore(const CZipArchive& archive, const std::string& folder);
// The entries whose bytes an extraction into folder leaves there: all but those a later entry
// lands on (as the file system compares names) and those whose names are refused.
std::vector<std::uint16_t> EntriesAsPlaced(const CZipArchive& archive, const std::string& folder);
