// The entry digests of a cache package (package/EntryDigest.h): whether the package carries them,
// and the check of the files a fill or a restore wrote against them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/Sha256.h"

class CZipArchive;

// The digest of an entry's bytes, as recorded in its central directory entry; nothing for a
// folder or an entry without one.
std::optional<Sha256::Digest> EntryDigestOf(const CZipArchive& archive, std::uint16_t index);
// Whether every file entry carries its digest: only such a package may use the cache (one made
// by an earlier sfxpack runs as a package without the cache).
bool HasEntryDigests(const CZipArchive& archive);
// The first of the entries (file entries are checked, folders passed over) whose file below
// folder does not hold exactly the bytes its digest names, or nothing when all do.
std::optional<std::uint16_t> FirstEntryUnlikeItsDigest(const CZipArchive& archive,
                                                       const std::string& folder,
                                                       const std::vector<std::uint16_t>& entries);
// Every one of the entries whose file below folder does not hold the bytes its digest names.
std::vector<std::uint16_t> EntriesUnlikeTheirDigests(const CZipArchive& archive,
                                                     const std::string& folder,
                                                     const std::vector<std::uint16_t>& entries);
// The digest of a file's bytes; nothing when it cannot be read.
std::optional<Sha256::Digest> FileDigest(const std::string& path);
