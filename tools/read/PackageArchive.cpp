// Opening a package's archive with the launcher's rules.
#include "tools/read/PackageArchive.h"

#include "tools/common/ToolException.h"
#include "tools/read/ArchiveListing.h"

namespace sfxpack {

// The view is read in the initialiser list, so a package that cannot be read throws before the
// archive is opened.
PackageArchive::PackageArchive(const std::string& packagePath)
    : view(ReadPackageView(packagePath)) {
    try {
        archive.OpenArchive(packagePath, CZipArchive::ModeOpenReadOnly, 0);
    } catch (const std::exception& failure) {
        throw CToolException("the archive of " + packagePath +
                             " does not open: " + DescribeFailure(failure));
    }
}

// A destructor only runs after the constructor returned, so the archive is open here.
PackageArchive::~PackageArchive() { archive.CloseArchive(CZipArchive::afterException); }

void PackageArchive::PrepareEntry() {
    // When UsePW asks for a password but no pid gave one, an empty password is set.
    if (view.usePw != 0) archive.SetArchivePassword(view.password.value_or("").c_str());
}

void PackageArchive::RecoverFromFailure() { archive.CloseEntry({}, true); }

}  // namespace sfxpack
