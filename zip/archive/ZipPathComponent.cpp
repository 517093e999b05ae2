// Path splitting in the manner of the runtime's path splitter, over UTF-8 paths.
#include "zip/archive/ZipPathComponent.h"

#include <algorithm>

#include "platform/Text.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The long-path and UNC prefixes: "\\", "\\?\" and "\\?\unc\" (in any case).
std::size_t PrefixLength(const std::string& path) {
    static const char kLongUncPrefix[] = "\\\\?\\unc\\";
    std::size_t limit = std::min<std::size_t>(8, path.size());
    std::size_t matched = 0;
    while (matched < limit && platform::ToLowerAscii(path[matched]) == kLongUncPrefix[matched])
        ++matched;
    return (matched == 2 || matched == 4 || matched == 8) ? matched : 0;
}

// Consists of dots and spaces with at least two dots: the parent folder once the system has
// dropped trailing dots and spaces.
bool IsParentComponent(const std::string& component) {
    std::size_t dots = 0;
    for (char c : component) {
        if (c == '.')
            ++dots;
        else if (c != ' ')
            return false;
    }
    return dots >= 2;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Windows opens these devices under any folder: the name before the first dot, trailing spaces
// dropped as the system drops them, compared without regard to case.
bool IsDeviceComponent(const std::string& component) {
    std::string base = component.substr(0, component.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    std::transform(base.begin(), base.end(), base.begin(), AsciiUpper);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

}  // namespace

void CZipPathComponent::SplitPath(const std::string& path) {
    std::size_t prefixLength = PrefixLength(path);
    prefix = path.substr(0, prefixLength);
    std::string rest = path.substr(prefixLength);

    std::size_t start = 0;
    drive.clear();
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = rest.substr(0, 2);
        start = 2;
    }
    // The folder runs to the last separator, the extension from the last dot after it.
    std::size_t nameStart = start;
    std::size_t lastDot = std::string::npos;
    // Byte by byte: every byte of a UTF-8 character beyond ASCII is 0x80 or above, so none is
    // taken for a separator or a dot, and none hides the ASCII byte after it.
    for (std::size_t i = start; i < rest.size(); ++i) {
        if (IsSeparator(rest[i])) {
            nameStart = i + 1;
            lastDot = std::string::npos;
        } else if (rest[i] == '.') {
            lastDot = i;
        }
    }
    folder = rest.substr(start, nameStart - start);
    std::size_t extensionStart = lastDot == std::string::npos ? rest.size() : lastDot;
    title = rest.substr(nameStart, extensionStart - nameStart);
    extension = extensionStart < rest.size() ? rest.substr(extensionStart + 1) : std::string();

    // Only "\" is trimmed: a POSIX folder's leading "/" is its root and must stay.
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    std::size_t lead = 0;
    while (lead < folder.size() && folder[lead] == '\\') ++lead;
    folder.erase(0, lead);
}

std::string CZipPathComponent::GetFolderPath() const {
    std::string result = prefix + drive;
    if (!drive.empty() && !folder.empty()) result += '\\';
    return result + folder;
}

std::string CZipPathComponent::GetFileName() const {
    return extension.empty() ? title : title + "." + extension;
}

std::string CZipPathComponent::GetPathWithoutDrive() const {
    std::string fileName = GetFileName();
    if (!folder.empty() && !fileName.empty()) return folder + "\\" + fileName;
    return folder + fileName;
}

bool CZipPathComponent::StaysInsideFolder(const std::string& relativePath) {
    if (!relativePath.empty() && IsSeparator(relativePath[0])) return false;
    std::size_t componentStart = 0;
    for (std::size_t i = 0; i <= relativePath.size();) {
        if (i == relativePath.size() || IsSeparator(relativePath[i])) {
            const std::string component = relativePath.substr(componentStart, i - componentStart);
            if (IsParentComponent(component) || IsDeviceComponent(component)) return false;
            componentStart = ++i;
            continue;
        }
        if (relativePath[i] == ':' || relativePath[i] == '\0') return false;
        ++i;
    }
    return true;
}
