// The rule that decides which files may be written ahead, out of the archive's order.
#include "zip/engine/ZipOrderFree.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/Text.h"

namespace {

// A character of a key that stands for one UTF-16 unit of a non-ASCII character: the system folds
// case with tables of its own, so such a character could equal any other but a separator.
constexpr char kAnyUnit = '\0';

// The relative target path as one key for every spelling the system takes for the same file:
// ASCII letters in lower case, every UTF-16 unit of a non-ASCII character as kAnyUnit (the system
// folds case unit by unit, so only names of the same length in units can meet). Empty when the
// name could be another spelling of a name we cannot compare (short names, trailing dots and
// spaces, stream names, empty or "." components). Entry names are well-formed UTF-8 here.
std::string SameFileKey(const std::string& relativePath) {
    std::string key;
    std::string component;
    const auto endComponent = [&component]() {
        return !component.empty() && component != "." && component.back() != '.' &&
               component.back() != ' ';
    };
    for (char c : relativePath) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            // A lead byte starts one character: four bytes make a surrogate pair, two units.
            if (byte >= 0xC0) component.append(byte >= 0xF0 ? 2 : 1, kAnyUnit);
            continue;
        }
        if (c == '~' || c == ':') return {};
        if (c == '/' || c == '\\') {
            if (!endComponent()) return {};
            key += component + '\\';
            component.clear();
            continue;
        }
        component += platform::ToLowerAscii(c);
    }
    if (!endComponent()) return {};
    return key + component;
}

// Whether key a and the first a.size() characters of b may name the same path.
bool MayStartTheSame(const std::string& a, const std::string& b) {
    if (a.size() > b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const bool anyOnOneSide =
            (a[i] == kAnyUnit && b[i] != '\\') || (b[i] == kAnyUnit && a[i] != '\\');
        if (!anyOnOneSide) return false;
    }
    return true;
}

// Keys with a non-ASCII character are compared with every other key: at most this many pairs
// (a few tenths of a second at worst); an archive with more is extracted in order.
constexpr std::uint64_t kMostFuzzyPairs = std::uint64_t{1} << 22;

// Keys sorted through the C library's qsort, found by binary search: std::sort on strings would
// add kilobytes to the launcher, whose size we watch.
class SortedKeys {
public:
    void Add(const std::string& key) { keys.push_back(key); }
    void Sort() {
        order.clear();
        for (const std::string& key : keys) order.push_back(&key);
        // qsort takes no null array, which an empty vector may give.
        if (!order.empty()) std::qsort(order.data(), order.size(), sizeof(order[0]), &Compare);
    }
    // How many of the keys equal key.
    std::size_t Count(const std::string& key) const {
        const auto first = std::lower_bound(order.begin(), order.end(), key, &Less);
        std::size_t count = 0;
        for (auto at = first; at != order.end() && **at == key; ++at) ++count;
        return count;
    }

private:
    static int Compare(const void* a, const void* b) {
        return (*static_cast<const std::string* const*>(a))
            ->compare(**static_cast<const std::string* const*>(b));
    }
    static bool Less(const std::string* a, const std::string& b) { return *a < b; }

    std::vector<std::string> keys;
    std::vector<const std::string*> order;
};

// Marks the file entries whose key may name the same path as another entry's, or a folder on
// its way, or lie below it, where one of the two keys holds a non-ASCII character (keys without
// one only meet equal keys, which the caller finds). False when there are too many such keys to
// compare; empty keys take no part.
bool MarkFuzzyMeetings(const std::vector<std::string>& keys, const std::vector<char>& isFile,
                       std::vector<char>& meetsAnother) {
    std::uint64_t fuzzyCount = 0;
    for (const std::string& key : keys) fuzzyCount += key.find(kAnyUnit) != std::string::npos;
    if (fuzzyCount == 0) return true;
    if (fuzzyCount * keys.size() > kMostFuzzyPairs) return false;
    // a and b name the same path, or one lies on the other's way.
    const auto meet = [&keys, &isFile, &meetsAnother](std::size_t a, std::size_t b) {
        const std::string& shorter = keys[a].size() <= keys[b].size() ? keys[a] : keys[b];
        const std::string& longer = keys[a].size() <= keys[b].size() ? keys[b] : keys[a];
        const std::size_t shorterEntry = keys[a].size() <= keys[b].size() ? a : b;
        if (!MayStartTheSame(shorter, longer)) return;
        if (shorter.size() == longer.size()) {
            // The same path: written in another order, another entry would win.
            meetsAnother[a] |= isFile[a];
            meetsAnother[b] |= isFile[b];
        } else if (longer[shorter.size()] == '\\' && isFile[shorterEntry] != 0) {
            // A file where the other entry needs a folder: only the order tells what happens.
            meetsAnother[a] = 1;
            meetsAnother[b] = 1;
        }
    };
    for (std::size_t a = 0; a < keys.size(); ++a) {
        if (keys[a].find(kAnyUnit) == std::string::npos) continue;
        for (std::size_t b = 0; b < keys.size(); ++b)
            if (b != a && !keys[b].empty()) meet(a, b);
    }
    return true;
}

}  // namespace

namespace ziporder {

std::vector<char> FilesWritableInAnyOrder(const std::vector<Entry>& entries) {
    const std::size_t count = entries.size();
    std::vector<char> orderFree(count);
    std::vector<std::string> keys(count);
    std::vector<char> isFile(count);
    SortedKeys fileKeys;
    SortedKeys folderKeys;
    for (std::size_t i = 0; i < count; ++i) {
        if (!entries[i].written) continue;
        keys[i] = SameFileKey(entries[i].relativePath);
        // A name that cannot be compared could be any other.
        if (keys[i].empty()) return orderFree;
        isFile[i] = entries[i].isFolder ? 0 : 1;
        (entries[i].isFolder ? folderKeys : fileKeys).Add(keys[i]);
        for (std::size_t at = keys[i].find('\\'); at != std::string::npos;
             at = keys[i].find('\\', at + 1))
            folderKeys.Add(keys[i].substr(0, at));
    }
    fileKeys.Sort();
    folderKeys.Sort();
    // Keys with non-ASCII characters are compared with every other key as patterns; the sorted
    // keys only find equal ones.
    std::vector<char> meetsAnother(count);
    if (!MarkFuzzyMeetings(keys, isFile, meetsAnother)) return orderFree;
    for (std::size_t i = 0; i < count; ++i) {
        if (isFile[i] == 0 || meetsAnother[i] != 0) continue;
        if (fileKeys.Count(keys[i]) != 1 || folderKeys.Count(keys[i]) != 0) continue;
        bool fileOnTheWay = false;
        for (std::size_t at = keys[i].find('\\'); at != std::string::npos && !fileOnTheWay;
             at = keys[i].find('\\', at + 1))
            fileOnTheWay = fileKeys.Count(keys[i].substr(0, at)) != 0;
        orderFree[i] = fileOnTheWay ? 0 : 1;
    }
    return orderFree;
}

}  // namespace ziporder
