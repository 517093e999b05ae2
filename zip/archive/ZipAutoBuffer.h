// An owned block of bytes without terminator: names, comments, the password and I/O buffers.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

class CZipAutoBuffer {
public:
    CZipAutoBuffer() = default;
    explicit CZipAutoBuffer(std::uint32_t size, bool zero = false) { Allocate(size, zero); }
    virtual ~CZipAutoBuffer() = default;
    CZipAutoBuffer(const CZipAutoBuffer&) = default;
    CZipAutoBuffer& operator=(const CZipAutoBuffer&) = default;
    CZipAutoBuffer(CZipAutoBuffer&&) = default;
    CZipAutoBuffer& operator=(CZipAutoBuffer&&) = default;

    // Keeps the block when the size is unchanged; otherwise replaces it (0 leaves no block).
    char* Allocate(std::uint32_t size, bool zero = false) {
        if (size != GetSize()) {
            Release();
            if (size != 0) bytes.resize(size);  // value-initialised, so zero already
        } else if (zero && size != 0) {
            std::memset(bytes.data(), 0, size);
        }
        return GetBuffer();
    }
    void Release() {
        bytes.clear();
        bytes.shrink_to_fit();
    }

    char* GetBuffer() { return bytes.empty() ? nullptr : bytes.data(); }
    const char* GetBuffer() const { return bytes.empty() ? nullptr : bytes.data(); }
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(bytes.size()); }
    bool IsAllocated() const { return !bytes.empty(); }

private:
    std::vector<char> bytes;
};
