// The extraction driver's package reading: the configuration block and the popup decision.
#include "launcher/SFEFileExtractor.h"

#include "package/DataSegment.h"
#include "package/PackageConfig.h"
#include "platform/Application.h"
#include "platform/File.h"
#include "platform/FileSystem.h"

CSFEFileExtractor::CSFEFileExtractor() : modulePath(platform::ModulePath()) {
    if (modulePath.empty()) AppMessageBox("Could not get module name");
}

CSFEFileExtractor::CSFEFileExtractor(std::string packagePath)
    : modulePath(std::move(packagePath)) {}

std::string CSFEFileExtractor::FindDataSegment() {
    return ReadConfigurationBlock().value_or(std::string());
}

std::optional<std::string> CSFEFileExtractor::ReadConfigurationBlock(bool reportMissing) {
    CWaitCursor waitCursor;
    CFile file;
    if (!file.TryOpen(modulePath, CFile::modeRead | CFile::shareDenyWrite)) return std::nullopt;
    DataSegmentLocation location;
    try {
        location = LocateDataSegment(file);
    } catch (const CFileException&) {
        // A file that opens but cannot be read counts as one that cannot be opened.
        return std::nullopt;
    }
    if (!location.found) {
        if (reportMissing) AppMessageBox("Data segment not found.");
        return std::nullopt;
    }
    return location.blockText;
}

bool CSFEFileExtractor::IsProgressHidden() { return ReadProgressSetting(FindDataSegment()) == 0; }
