// Resource changes of sfxpack create.
#include "tools/pack/ResourceChanges.h"

#include <algorithm>

#include "tools/common/FileBytes.h"
#include "tools/common/PackageLayout.h"
#include "tools/common/ToolException.h"
#include "tools/common/Utf16Text.h"
#include "tools/pe/IconResources.h"
#include "tools/pe/ManifestResource.h"
#include "tools/pe/PeImage.h"
#include "tools/pe/VersionResource.h"

namespace sfxpack {

namespace {

// Used only when the stub has no version resource; otherwise the old resource's name and language
// are kept.
constexpr std::uint16_t kVersionInfoId = 1;  // VS_VERSION_INFO
constexpr std::uint16_t kLanguageUsEnglish = 0x0409;

// These two keys must also parse as version numbers, both when checked and when applied.
bool IsVersionNumberKey(const std::string& key) {
    return key == "FileVersion" || key == "ProductVersion";
}

}  // namespace

// For each pair in turn, the key must be one of VersionStringKeys, not repeat an earlier key, hold
// text that converts to UTF-16LE, and, for the two version keys, hold a version number.
void CheckResourceChanges(const ResourceChanges& changes) {
    const std::vector<std::string>& keys = VersionStringKeys();
    for (std::size_t i = 0; i < changes.versionStrings.size(); ++i) {
        const std::string& key = changes.versionStrings[i].first;
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            std::string known;
            for (const std::string& name : keys) known += (known.empty() ? "" : ", ") + name;
            throw CUsageException("--version-info knows no key \"" + key + "\"; the keys are " +
                                  known);
        }
        // Only earlier pairs are compared, so the error names the key at its second appearance.
        for (std::size_t j = 0; j < i; ++j)
            if (changes.versionStrings[j].first == key)
                throw CUsageException("--version-info " + key + " is given twice");
        const std::string& value = changes.versionStrings[i].second;
        try {
            Utf8ToUtf16Le(value, "--version-info " + key);
            if (IsVersionNumberKey(key)) ParseVersionNumber(value, "--version-info " + key);
        } catch (const CUsageException&) {
            throw;
        } catch (const CToolException& refusal) {
            throw CUsageException(refusal.GetErrorMessage());
        }
    }
}

// The stub's resource table is read into memory, the icon, version and manifest changes are made
// there, and the table goes back into the image only at the end, so a throw leaves no partly
// changed bytes.
std::string ApplyResourceChanges(const std::string& image, const std::string& stubPath,
                                 const ResourceChanges& changes) {
    PeImage pe(image, "the stub " + stubPath);
    if (!pe.HasResources())
        throw CToolException("the stub " + stubPath + " has no resources to change");
    ResourceTable table = pe.ReadResources();
    if (changes.iconPath) {
        // An .ico holds at most 65535 images; 64 MiB is far beyond any real one.
        const std::string ico = ReadFileBytes(*changes.iconPath, 64u << 20);
        ReplaceIconGroup(table, kMainIconGroup, ParseIcoFile(ico, *changes.iconPath));
    }
    // Given keys fill the string table; a FileVersion or ProductVersion also sets the numeric
    // version, and a key not given leaves that number as VersionInfo has it.
    if (!changes.versionStrings.empty()) {
        VersionInfo info;
        info.strings = changes.versionStrings;
        for (const auto& [key, value] : changes.versionStrings) {
            if (key == "FileVersion") info.fileVersion = ParseVersionNumber(value, key);
            if (key == "ProductVersion") info.productVersion = ParseVersionNumber(value, key);
        }
        Resource version;
        version.type = ResourceId::Number(resource_type::kVersion);
        version.name = ResourceId::Number(kVersionInfoId);
        version.language = kLanguageUsEnglish;
        if (const Resource* old = table.FindFirst(resource_type::kVersion)) {
            // Name and language are copied before Remove, which may end the life of what old
            // points to.
            version.name = old->name;
            version.language = old->language;
            table.Remove(resource_type::kVersion, old->name.number);
        }
        version.data = BuildVersionResource(info);
        table.Put(std::move(version));
    }
    if (changes.admin) {
        bool changed = false;
        // Every manifest resource gets the level, not just the first.
        for (Resource& resource : table.Entries())
            if (resource.type == ResourceId::Number(resource_type::kManifest)) {
                resource.data = WithExecutionLevel(resource.data, "requireAdministrator");
                changed = true;
            }
        if (!changed)
            throw CToolException("the stub " + stubPath +
                                 " has no manifest, so --admin has nothing to change");
    }
    pe.ReplaceResources(table);
    return pe.Bytes();
}

}  // namespace sfxpack
