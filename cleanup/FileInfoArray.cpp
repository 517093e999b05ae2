// A folder tree listed as an ordered array of file records.
#include "cleanup/FileInfoArray.h"

#include "cleanup/CleanupUtilities.h"
#include "platform/DirectorySearch.h"
#include "platform/PathText.h"

namespace {

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

bool IsAborted(const std::atomic<bool>* abortFlag) { return abortFlag && abortFlag->load(); }

// True when the new record belongs before this one. Paths compare byte by byte, case-sensitively,
// which orders multibyte characters by their codes.
bool GoesBefore(const CFileInfo& existing, const CFileInfo& record, int order) {
    switch (order) {
        case CFileInfoArray::orderSizeAscending:
            return existing.size >= record.size;
        case CFileInfoArray::orderSizeDescending:
            return existing.size <= record.size;
        case CFileInfoArray::orderPathAscending:
            return existing.path.compare(record.path) >= 0;
        case CFileInfoArray::orderPathDescending:
            return existing.path.compare(record.path) <= 0;
        default:
            return false;
    }
}

}  // namespace

void CFileInfoArray::ShowInLabel(platform::WindowHandle label, const std::string& text) {
    if (label && controlWindows->IsAlive(label))
        controlWindows->SetText(label, ShortenPath(text, kLabelWidth));
}

// The walk, per call:
//   folder pass: every subfolder of base (never "." or ".."), as a record when includeFolders
//                is set and then, when recurse is set, its whole subtree at once;
//   file pass:   the files of base that match mask, skipped when an abort came first.
// On return the records added by this call and its nested calls are counted.
int CFileInfoArray::CollectFolder(const std::string& folder, const std::string& mask, bool recurse,
                                  int order, bool includeFolders,
                                  const std::atomic<bool>* abortFlag,
                                  std::atomic<std::uint32_t>* foundCounter) {
    int count = 0;
    CFileInfo record;
    const std::string base = platform::JoinPath(folder, "");

    const std::string folderPattern = base + "*";
    platform::CDirectorySearch search;
    bool found = search.Start(folderPattern);
    ShowInLabel(folderLabel, folderPattern);
    while (found) {
        if (!noPump) PumpWaitingMessages();
        const platform::FindData& entry = search.Current();
        if (!IsDotEntry(entry.name) && (entry.attributes & platform::kAttributeDirectory)) {
            if (includeFolders) {
                record.FillFromFindData(entry, base, 0);
                InsertOrdered(record, order);
                ++count;
                if (foundCounter) ++*foundCounter;
            }
            // A linked folder is listed but never entered: its contents belong elsewhere and
            // a deletion must not reach them.
            if (recurse && !(entry.attributes & platform::kAttributeReparsePoint))
                count += CollectFolder(base + entry.name + "\\", mask, recurse, order,
                                       includeFolders, abortFlag, foundCounter);
        }
        if (IsAborted(abortFlag)) break;
        found = search.Next();
    }
    search.Close();
    if (IsAborted(abortFlag)) return count;

    found = search.Start(base + mask);
    while (found) {
        const platform::FindData& entry = search.Current();
        if (!(entry.attributes & platform::kAttributeDirectory)) {
            if (fileLabel && controlWindows->IsAlive(fileLabel)) {
                controlWindows->SetText(fileLabel, ShortenPath(base + entry.name, kLabelWidth));
                if (!noPump) PumpWaitingMessages();
            }
            record.FillFromFindData(entry, base, 0);
            InsertOrdered(record, order);
            ++count;
            if (foundCounter) ++*foundCounter;
        }
        if (IsAborted(abortFlag)) break;
        found = search.Next();
    }
    return count;
}

int CFileInfoArray::CollectFile(const std::string& path, int order) {
    CFileInfo record;
    record.FillFromPath(path, 0);
    return InsertOrdered(record, order);
}

int CFileInfoArray::InsertOrdered(const CFileInfo& record, int order) {
    std::size_t index = 0;
    while (index < records.size() && !GoesBefore(records[index], record, order)) ++index;
    if (records.size() == records.capacity()) records.reserve(records.size() + kGrowthStep);
    records.insert(records.begin() + static_cast<std::ptrdiff_t>(index), record);
    return static_cast<int>(index);
}
