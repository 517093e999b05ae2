// The name of a package content's cache folder: derived from the package id and the archive's
// central directory, never from the package's file name, so that a changed package never runs an
// old cache and two copies of one package share one.
#pragma once

#include <string>

class CZipArchive;

struct CacheName {
    std::string packageTag;     // 16 hex digits of the package id's digest
    std::string contentTag;     // 32 hex digits: the SHA-256 of the package id and every entry
    bool hasPackageId = false;  // false: the tag is the one every package without an id shares

    // "<packageTag>_<contentTag>"
    std::string FolderName() const { return packageTag + "_" + contentTag; }
};

// The digest covers, for every entry in order, its name as decoded, its size, CRC, time, whether
// it is a folder and the digest of its bytes: everything the extracted folder's check compares,
// and the bytes a fill was checked against.
CacheName CacheNameOf(const CZipArchive& archive, const std::string& packageId);

// Whether a name in the cache's container is a version folder's name: the tag, "_", 32 hex digits,
// optionally "~" and one digit (a fresh folder made beside one that was not trusted). Gives its
// content tag.
bool ParseVersionFolderName(const std::string& name, const std::string& packageTag,
                            std::string& contentTag);
