// The archive of a package opened as the launcher opens it, with its password rule.
#pragma once

#include <string>

#include "tools/read/PackageView.h"
#include "zip/archive/ZipArchive.h"

namespace sfxpack {

class PackageArchive {
public:
    // Throws CToolException with the reader's text when the archive does not open.
    explicit PackageArchive(const std::string& packagePath);
    ~PackageArchive();
    PackageArchive(const PackageArchive&) = delete;
    PackageArchive& operator=(const PackageArchive&) = delete;

    CZipArchive& Archive() { return archive; }
    const PackageView& View() const { return view; }
    // What the launcher does before each entry: hand over the password when UsePW asks for it.
    void PrepareEntry();
    // After a failure while an entry was open: closes it without checks, so the next entry can
    // be read (the launcher itself would leave it open and fail every later file entry).
    void RecoverFromFailure();

private:
    PackageView view;
    CZipArchive archive;
};

}  // namespace sfxpack
