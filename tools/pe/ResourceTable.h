// A PE image's resources as a flat list (type, name, language, data), and the conversion from and
// to the three-level resource directory of a .rsrc section.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sfxpack {

// A resource type or name: a number, or a UTF-16LE name (upper case, as resource compilers store).
struct ResourceId {
    bool named = false;
    std::uint16_t number = 0;
    std::string name;  // UTF-16LE, when named

    static ResourceId Number(std::uint16_t number) { return {false, number, {}}; }
    bool operator==(const ResourceId& other) const {
        return named == other.named && (named ? name == other.name : number == other.number);
    }
    bool operator<(const ResourceId& other) const;  // named first, then by number: directory order
};

namespace resource_type {
constexpr std::uint16_t kIcon = 3;
constexpr std::uint16_t kGroupIcon = 14;
constexpr std::uint16_t kVersion = 16;
constexpr std::uint16_t kManifest = 24;
}  // namespace resource_type

struct Resource {
    ResourceId type;
    ResourceId name;
    std::uint16_t language = 0;
    std::uint32_t codePage = 0;
    std::string data;
};

class ResourceTable {
public:
    std::vector<Resource>& Entries() { return entries; }
    const std::vector<Resource>& Entries() const { return entries; }

    const Resource* Find(std::uint16_t type, std::uint16_t name) const;
    // The first resource of the type, any name.
    const Resource* FindFirst(std::uint16_t type) const;
    void Remove(std::uint16_t type, std::uint16_t name);
    // Replaces the resource with the same type, name and language, or adds it.
    void Put(Resource resource);

private:
    std::vector<Resource> entries;
};

// Reads the directory of a .rsrc section (its offsets count from the section's start). `dataAt`
// maps a data entry's RVA and size to its bytes. Throws CToolException on a damaged directory.
ResourceTable ParseResourceDirectory(
    const std::string& section,
    const std::function<std::string(std::uint32_t rva, std::uint32_t size)>& dataAt);

// Lays the table out as a .rsrc section placed at `sectionRva`: directories, names, data
// entries, then the data, each datum 8-byte aligned.
std::string BuildResourceSection(const ResourceTable& table, std::uint32_t sectionRva);

}  // namespace sfxpack
