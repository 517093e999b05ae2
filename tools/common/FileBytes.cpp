// Reading a file's head through the platform's file class.
#include "tools/common/FileBytes.h"

#include <algorithm>

#include "platform/File.h"

namespace sfxpack {

std::string ReadFileBytes(const std::string& path, std::uint64_t limitBytes) {
    CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
    const std::uint64_t length = std::min(file.GetLength(), limitBytes);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    bytes.resize(file.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    return bytes;
}

}  // namespace sfxpack
