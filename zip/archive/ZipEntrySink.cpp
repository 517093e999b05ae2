// An entry's file as the pump writes it.
#include "zip/archive/ZipEntrySink.h"

#include "zip/archive/ZipFolder.h"
#include "zip/archive/ZipPathComponent.h"

void CZipFileSink::SetTarget(const std::string& targetPath) {
    target = targetPath;
    created = false;
}

void CZipFileSink::Open() {
    zipfolder::ForceFolder(CZipPathComponent(target).GetFolderPath());
    file.Open(target, kOpenFlags, true);
    created = true;
}

void CZipFileSink::Abandon() {
    if (!created || file.IsClosed()) return;
    try {
        file.Close();
    } catch (const CException&) {
        // The file is judged by its entry's failure; closing it cannot add to that.
    }
}
