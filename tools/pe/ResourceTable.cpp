// The resource directory: three levels (type, name, language) of tables whose entries point at
// either the next table (high bit set) or a data entry, which gives the datum's RVA and size.
#include "tools/pe/ResourceTable.h"

#include <algorithm>
#include <map>
#include <set>

#include "tools/common/ByteView.h"
#include "tools/common/LittleEndian.h"
#include "tools/common/ToolException.h"

namespace sfxpack {

namespace {

constexpr std::uint32_t kHighBit = 0x80000000u;  // "subdirectory" in targets, "named" in ids
// The named count and the id count sit at offsets 12 and 14 of each table's header.
constexpr std::uint32_t kTableHeaderBytes = 16;
constexpr std::uint32_t kTableEntryBytes = 8;
constexpr std::uint32_t kDataEntryBytes = 16;
// Real directories hold a few dozen entries; this only bounds what a damaged one can make us do.
constexpr std::uint32_t kMaxEntriesPerTable = 4096;

// An entry as read: its id, and its offset field with the high bit still in place.
struct TableEntry {
    ResourceId id;
    std::uint32_t target = 0;
};

// The reader walks one directory from the root table at offset 0. Offsets inside the directory are
// section-relative, while datum RVAs go through dataAt.
class DirectoryReader {
public:
    DirectoryReader(const std::string& section,
                    const std::function<std::string(std::uint32_t, std::uint32_t)>& dataAt)
        : view(section, "the image's resource directory"), dataAt(dataAt) {}

    // There is one Resource per language entry, in the directory's own order, type by type and
    // then name by name.
    ResourceTable Read() {
        ResourceTable table;
        for (const TableEntry& type : Table(0))
            for (const TableEntry& name : Table(Subdirectory(type)))
                for (const TableEntry& language : Table(Subdirectory(name))) {
                    // Leaves must point at data entries and carry numeric language ids.
                    if (language.target & kHighBit || language.id.named)
                        view.Fail("a language entry is not a numbered datum");
                    Resource resource;
                    resource.type = type.id;
                    resource.name = name.id;
                    resource.language = language.id.number;
                    // A data entry holds the RVA, size and code page at offsets 0, 4 and 8. The
                    // RVA is image-relative, so dataAt resolves it.
                    const std::uint32_t rva = view.U32(language.target);
                    const std::uint32_t size = view.U32(language.target + 4);
                    resource.codePage = view.U32(language.target + 8);
                    resource.data = dataAt(rva, size);
                    table.Entries().push_back(std::move(resource));
                }
        return table;
    }

private:
    // Clearing the high bit leaves the subtable's section-relative offset.
    std::uint32_t Subdirectory(const TableEntry& entry) const {
        if (!(entry.target & kHighBit)) view.Fail("a type or name entry holds no table");
        return entry.target & ~kHighBit;
    }

    std::vector<TableEntry> Table(std::uint32_t offset) {
        // No table is read twice, so a directory whose entries loop cannot make us loop.
        if (!visited.insert(offset).second) view.Fail("a table is reached twice");
        // The named and id counts are added in 32 bits, so two counts of 65535 cannot wrap.
        const std::uint32_t count = std::uint32_t{view.U16(offset + 12)} + view.U16(offset + 14);
        if (count > kMaxEntriesPerTable)
            view.Fail("a table claims " + std::to_string(count) + " entries");
        std::vector<TableEntry> entries;
        for (std::uint32_t i = 0; i < count; ++i) {
            // Entry i lies at offset + 16 + 8i, computed in 64 bits so a large offset cannot wrap.
            const std::uint64_t at =
                std::uint64_t{offset} + kTableHeaderBytes + i * kTableEntryBytes;
            const std::uint32_t nameField = view.U32(at);
            TableEntry entry;
            entry.target = view.U32(at + 4);
            // A named id points at a 16-bit length in UTF-16 units followed by the string. A
            // length of 4 takes 8 bytes from nameAt + 2, and the raw UTF-16 bytes are kept.
            if (nameField & kHighBit) {
                const std::uint32_t nameAt = nameField & ~kHighBit;
                entry.id.named = true;
                entry.id.name =
                    view.Slice(std::uint64_t{nameAt} + 2, std::uint64_t{view.U16(nameAt)} * 2);
            } else {
                // A numbered id uses the field's low 16 bits.
                entry.id.number = static_cast<std::uint16_t>(nameField);
            }
            entries.push_back(std::move(entry));
        }
        return entries;
    }

    ByteView view;
    // Held by reference, so the reader must not outlive the caller's function;
    // ParseResourceDirectory uses it only within one call.
    const std::function<std::string(std::uint32_t, std::uint32_t)>& dataAt;
    std::set<std::uint32_t> visited;
};

using LanguageTable = std::map<std::uint16_t, const Resource*>;
using NameTable = std::map<ResourceId, LanguageTable>;
using TypeTable = std::map<ResourceId, NameTable>;

// These overloads let PutTableHeader count named keys for ResourceId maps and for language maps,
// whose numeric keys are never named.
bool IsNamed(const ResourceId& id) { return id.named; }
bool IsNamed(std::uint16_t /*language*/) { return false; }

// Writes one table's header; named entries come first in every table.
template <typename Map>
void PutTableHeader(std::string& out, std::uint32_t offset, const Map& entries) {
    // The named entries are counted in 16 bits; every other entry goes to the id count.
    std::uint16_t named = 0;
    for (const auto& entry : entries) named += IsNamed(entry.first) ? 1 : 0;
    Put16(out, offset + 12, named);
    Put16(out, offset + 14, static_cast<std::uint16_t>(entries.size() - named));
}

}  // namespace

// Named ids sort before numbered ones, numbered ids by number, and named ids unit by unit as
// UTF-16 values, with a shorter prefix first, so "AB" < "ABC". The builder's maps follow this
// order, which puts named entries first.
bool ResourceId::operator<(const ResourceId& other) const {
    // This is true only when this id is named and the other is not.
    if (named != other.named) return named;
    if (!named) return number < other.number;
    const std::size_t units = std::min(name.size(), other.name.size()) / 2;
    for (std::size_t i = 0; i < units; ++i)
        if (Get16(name, 2 * i) != Get16(other.name, 2 * i))
            return Get16(name, 2 * i) < Get16(other.name, 2 * i);
    return name.size() < other.name.size();
}

// This returns the first resource with that type and name, whatever its language.
const Resource* ResourceTable::Find(std::uint16_t type, std::uint16_t name) const {
    for (const Resource& resource : entries)
        if (resource.type == ResourceId::Number(type) && resource.name == ResourceId::Number(name))
            return &resource;
    return nullptr;
}

// This returns the first resource of the type in table order, whatever its name and language.
const Resource* ResourceTable::FindFirst(std::uint16_t type) const {
    for (const Resource& resource : entries)
        if (resource.type == ResourceId::Number(type)) return &resource;
    return nullptr;
}

// Every language of that type and name is removed.
void ResourceTable::Remove(std::uint16_t type, std::uint16_t name) {
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const Resource& resource) {
                                     return resource.type == ResourceId::Number(type) &&
                                            resource.name == ResourceId::Number(name);
                                 }),
                  entries.end());
}

// A resource with the same type, name and language is replaced where it stands; otherwise the new
// one is appended.
void ResourceTable::Put(Resource resource) {
    for (Resource& existing : entries)
        if (existing.type == resource.type && existing.name == resource.name &&
            existing.language == resource.language) {
            existing = std::move(resource);
            return;
        }
    entries.push_back(std::move(resource));
}

ResourceTable ParseResourceDirectory(
    const std::string& section,
    const std::function<std::string(std::uint32_t rva, std::uint32_t size)>& dataAt) {
    return DirectoryReader(section, dataAt).Read();
}

// The layout is worked out in one pass and the bytes are written in a second, so every table can
// point forward at offsets already fixed.
std::string BuildResourceSection(const ResourceTable& table, std::uint32_t sectionRva) {
    TypeTable types;
    for (const Resource& resource : table.Entries()) {
        // The nested maps group resources by type, name and language and sort each level with
        // ResourceId's order. A second resource with the same three keys is refused.
        const Resource*& slot = types[resource.type][resource.name][resource.language];
        if (slot != nullptr) throw CToolException("two resources share type, name and language");
        slot = &resource;
    }

    // First pass: where everything goes. Tables breadth first, then the data entries, the
    // names, and the data.
    std::uint32_t offset =
        kTableHeaderBytes + kTableEntryBytes * static_cast<std::uint32_t>(types.size());
    // The root sits at 0, followed by every name table, then every language table, the data
    // entries, the name strings, and the data.
    std::map<const NameTable*, std::uint32_t> nameTableAt;
    std::map<const LanguageTable*, std::uint32_t> languageTableAt;
    for (const auto& type : types) {
        // With two types the root takes 16 + 2 × 8 = 32 bytes, so the first name table starts at
        // 32.
        nameTableAt[&type.second] = offset;
        offset +=
            kTableHeaderBytes + kTableEntryBytes * static_cast<std::uint32_t>(type.second.size());
    }
    for (const auto& type : types)
        for (const auto& name : type.second) {
            languageTableAt[&name.second] = offset;
            offset += kTableHeaderBytes +
                      kTableEntryBytes * static_cast<std::uint32_t>(name.second.size());
        }
    std::map<const Resource*, std::uint32_t> dataEntryAt;
    for (const auto& type : types)
        for (const auto& name : type.second)
            for (const auto& language : name.second) {
                dataEntryAt[language.second] = offset;
                offset += kDataEntryBytes;
            }
    // Strings are gathered for named types and names only; languages are never named.
    std::vector<std::pair<std::uint32_t, const ResourceId*>> names;
    for (const auto& type : types) {
        if (type.first.named) names.emplace_back(0, &type.first);
        for (const auto& name : type.second)
            if (name.first.named) names.emplace_back(0, &name.first);
    }
    for (auto& name : names) {
        name.first = offset;
        // Each string takes a 2-byte length plus its UTF-16 bytes, with no alignment between
        // strings.
        offset += 2 + static_cast<std::uint32_t>(name.second->name.size());
    }
    std::map<const Resource*, std::uint32_t> dataAt;
    for (const auto& entry : dataEntryAt) {
        // Each datum starts on an 8-byte boundary; offset 0x13A moves to 0x140.
        offset = AlignUp(offset, std::uint32_t{8});
        dataAt[entry.first] = offset;
        offset += static_cast<std::uint32_t>(entry.first->data.size());
    }

    // Second pass: the bytes.
    std::string out(offset, '\0');
    // A named id is written as its string's offset with the high bit set, found by pointer, so
    // equal names under two types get separate copies. A numbered id is written as its number.
    auto nameOffset = [&](const ResourceId& id) {
        for (const auto& name : names)
            if (name.second == &id) return name.first | kHighBit;
        return std::uint32_t{id.number};
    };
    PutTableHeader(out, 0, types);
    std::uint32_t entryAt = kTableHeaderBytes;
    for (const auto& type : types) {
        Put32(out, entryAt, nameOffset(type.first));
        // The high bit marks the target as a subtable.
        Put32(out, entryAt + 4, nameTableAt[&type.second] | kHighBit);
        entryAt += kTableEntryBytes;
        const std::uint32_t nameTable = nameTableAt[&type.second];
        PutTableHeader(out, nameTable, type.second);
        std::uint32_t nameEntryAt = nameTable + kTableHeaderBytes;
        for (const auto& name : type.second) {
            Put32(out, nameEntryAt, nameOffset(name.first));
            Put32(out, nameEntryAt + 4, languageTableAt[&name.second] | kHighBit);
            nameEntryAt += kTableEntryBytes;
            const std::uint32_t languageTable = languageTableAt[&name.second];
            PutTableHeader(out, languageTable, name.second);
            std::uint32_t languageEntryAt = languageTable + kTableHeaderBytes;
            for (const auto& language : name.second) {
                const Resource& resource = *language.second;
                // A language entry holds the language id and the data entry's offset, without the
                // high bit.
                Put32(out, languageEntryAt, language.first);
                Put32(out, languageEntryAt + 4, dataEntryAt[&resource]);
                languageEntryAt += kTableEntryBytes;
                const std::uint32_t dataEntry = dataEntryAt[&resource];
                // The datum's RVA is the section RVA plus its offset. The data entry's fourth
                // dword stays zero.
                Put32(out, dataEntry, sectionRva + dataAt[&resource]);
                Put32(out, dataEntry + 4, static_cast<std::uint32_t>(resource.data.size()));
                Put32(out, dataEntry + 8, resource.codePage);
                // The buffer is already full size, so replacing with the same length overwrites in
                // place.
                out.replace(dataAt[&resource], resource.data.size(), resource.data);
            }
        }
    }
    for (const auto& name : names) {
        // The length is counted in UTF-16 units, half the byte count.
        Put16(out, name.first, static_cast<std::uint16_t>(name.second->name.size() / 2));
        out.replace(name.first + 2, name.second->name.size(), name.second->name);
    }
    return out;
}

}  // namespace sfxpack
