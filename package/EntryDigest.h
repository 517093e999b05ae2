// The SHA-256 digest of an entry's bytes as extracted, which sfxpack records in a cache package's
// central directory (one extra field per file entry) and the launcher checks every cached file
// against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "package/Sha256.h"

// The extra field's header id ("S6" in the file): outside the ids PKWARE reserves and those other
// tools are known to use.
constexpr std::uint16_t kEntryDigestFieldId = 0x3653;

// The extra field holding the digest: id, length 32, the digest's bytes.
std::string EntryDigestField(const Sha256::Digest& digest);
// The digest in a central extra field (a sequence of id, length, data); nothing when there is
// none, or when a field's length runs past the end.
std::optional<Sha256::Digest> FindEntryDigest(const unsigned char* extra, std::size_t byteCount);
