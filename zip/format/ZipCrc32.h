// The CRC-32 of entry data, the same value as zlib's crc32 and a continuation of it.
#pragma once

#include <cstddef>
#include <cstdint>

// crc is the value of the data before (0 to begin). Large blocks are folded with carry-less
// multiplication where the processor has it, several times faster than zlib's table walk: the
// CRC of every written byte sits on the path of the thread that carries the longest chains.
std::uint32_t ZipCrc32(std::uint32_t crc, const void* data, std::size_t bytes);

// The table walk alone, for comparing against the folding in tests and benchmarks.
std::uint32_t ZipCrc32Table(std::uint32_t crc, const void* data, std::size_t bytes);
