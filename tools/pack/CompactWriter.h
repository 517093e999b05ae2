// Writes a compact package's entries: the stored ones, then every solid group in order, the
// groups compressed side by side on worker threads.
#pragma once

#include "tools/pack/ArchiveWriter.h"
#include "tools/pack/CompactLayout.h"

namespace sfxpack {

// workerCount 0: one thread per processor. The bytes do not depend on the threads' timing: each
// group is compressed alone and the groups are written in their order.
void WriteCompactEntries(ArchiveWriter& archive, const CompactLayout& layout, unsigned workerCount);

}  // namespace sfxpack
