// The entries of a package's archive as the launcher's archive reader lists them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zip/archive/ZipFileHeader.h"

namespace sfxpack {

struct ArchiveListing {
    std::optional<std::uint64_t> bytesBeforeArchive;  // none when the archive does not open
    std::optional<std::string> error;                 // why it did not open
    std::vector<CZipFileHeader> entries;              // in the reader's order
};

ArchiveListing ListArchive(const std::string& packagePath);

// The text a caught exception of the system's family is shown with.
std::string DescribeFailure(const std::exception& failure);

}  // namespace sfxpack
