// Reading a whole file, or its head, into memory.
#pragma once

#include <cstdint>
#include <string>

namespace sfxpack {

// The file's first `limitBytes` bytes (all of a shorter file); throws CFileException when the
// file cannot be opened or read.
std::string ReadFileBytes(const std::string& path, std::uint64_t limitBytes);

}  // namespace sfxpack
