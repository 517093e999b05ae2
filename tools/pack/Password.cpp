// The password rule is the launcher's own, so packages made here open in the launcher.
#include "tools/pack/Password.h"

#include "package/PackageConfig.h"

namespace sfxpack {

std::string DerivePassword(const std::string& pid) { return ArchivePasswordOf(pid); }

}  // namespace sfxpack
