// A folder tree listed as an ordered array of file records.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cleanup/ControlWindows.h"
#include "cleanup/FileInfo.h"

class CFileInfoArray {
public:
    // Where InsertOrdered puts a new record; any other value appends.
    enum Order {
        orderAppend = 0,
        orderSizeAscending = 2,
        orderSizeDescending = 3,
        orderPathAscending = 4,
        orderPathDescending = 5,
    };

    CFileInfoArray() = default;
    virtual ~CFileInfoArray() = default;

    // Lists folder (trailing backslashes or not): first its subfolders (each followed by its
    // subtree when recurse is set; as records when includeFolders is set), then its files that
    // match mask. A set abort flag ends every pass after its current entry. Returns the number
    // of records this call and its nested calls added.
    int CollectFolder(const std::string& folder, const std::string& mask, bool recurse, int order,
                      bool includeFolders, const std::atomic<bool>* abortFlag,
                      std::atomic<std::uint32_t>* foundCounter);
    // Inserts the record of one path (an empty, unfilled record when it does not exist);
    // returns its index.
    int CollectFile(const std::string& path, int order);
    // Inserts a copy before the first record that passes the order's test (the newest first
    // among equals), else at the end; returns its index.
    virtual int InsertOrdered(const CFileInfo& record, int order);

    std::size_t GetSize() const { return records.size(); }
    const CFileInfo& operator[](std::size_t index) const { return records[index]; }
    void RemoveAll() { records.clear(); }
    std::vector<CFileInfo>::const_iterator begin() const { return records.begin(); }
    std::vector<CFileInfo>::const_iterator end() const { return records.end(); }

    void SetControlWindows(IControlWindows& windows) { controlWindows = &windows; }

    platform::WindowHandle folderLabel = nullptr;  // shows the folder being searched
    platform::WindowHandle fileLabel = nullptr;    // shows the file being added
    bool noPump = false;

private:
    static constexpr std::size_t kGrowthStep = 50;
    static constexpr std::size_t kLabelWidth = 47;

    void ShowInLabel(platform::WindowHandle label, const std::string& text);

    std::vector<CFileInfo> records;
    IControlWindows* controlWindows = &SystemControlWindows();
};
