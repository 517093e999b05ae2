// The launcher's view of a package, through the launcher's data segment search and
// configuration reading, so that what the tool shows is what the launcher does.
#include "tools/read/PackageView.h"

#include "package/DataSegment.h"
#include "package/PackageConfig.h"
#include "platform/File.h"

namespace sfxpack {

PackageView ReadPackageView(const std::string& packagePath) {
    PackageView view;
    {
        CFile file(packagePath, CFile::modeRead | CFile::shareDenyWrite);
        DataSegmentLocation location = LocateDataSegment(file);
        if (location.found) {
            view.markerOffset = location.markerOffset;
            view.archiveOffset = location.ArchiveOffset();
            view.blockLength = location.blockLength;
            view.config = location.blockText;
        }
    }
    CPackageConfig config;
    config.Load(view.config);
    view.wellFormed = config.Reader().IsWellFormed();
    view.error = config.Reader().GetError();
    int prog = 0;
    if (config.FindNumber(configkey::kProg, prog)) view.prog = prog;
    std::string pid;
    // The block and pid as text, read as the launcher reads the block's values (the password
    // below is still derived from the pid's bytes).
    if (config.FindText(configkey::kPackageId, pid)) view.pid = BlockTextToUtf8(view.config, pid);
    view.progressSetting = ReadProgressSetting(view.config);
    RunSettings settings = ReadRunSettings(view.config);
    view.title = settings.title;
    view.run = settings.run;
    view.usePw = settings.usePassword;
    view.waitForAll = settings.waitForAll;
    view.cacheForUser = settings.cacheForUser;
    if (settings.hasPackageId) view.password = settings.archivePassword;
    view.config = BlockTextToUtf8(view.config, view.config);
    return view;
}

}  // namespace sfxpack
