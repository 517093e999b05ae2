// The groups' encoders each hold a few hundred MB at level 19 with a 64 MiB window, so at most
// one group per worker is in flight; what waits for its turn is only compressed bytes.
#include "tools/pack/CompactWriter.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "tools/pack/SolidGroupEncoder.h"

namespace sfxpack {

namespace {

// Workers claim groups in index order through nextGroup and each puts its result into that group's
// own slot, so groups finish in any order while Take hands them out by index.
class GroupPool {
public:
    GroupPool(const CompactLayout& layout, unsigned workerCount)
        : layout(layout), results(layout.groups.size()) {
        // hardware_concurrency may report 0, and max then still gives one thread; the count is
        // also capped at the group count, so 8 workers and 3 groups start 3 threads.
        unsigned threads = workerCount != 0 ? workerCount : std::thread::hardware_concurrency();
        threads =
            std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(layout.groups.size())));
        // With no groups the cap above still yields 1, so this condition is what starts no thread
        // at all.
        for (unsigned t = 0; t < threads && !layout.groups.empty(); ++t)
            workers.emplace_back([this] { Work(); });
    }
    // Setting stopping only keeps workers from claiming another group; a worker in the middle of a
    // group finishes encoding it before join returns, which is also what happens when the writer
    // throws and the pool unwinds early.
    ~GroupPool() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        for (std::thread& worker : workers) worker.join();
    }
    GroupPool(const GroupPool&) = delete;
    GroupPool& operator=(const GroupPool&) = delete;

    // Waits for group g's pieces; rethrows the failure met compressing it.
    std::vector<CompactEntry> Take(std::size_t g) {
        std::unique_lock<std::mutex> lock(mutex);
        // Each group may be taken once: its slot is emptied below, and a second Take of the same
        // index would wait with no worker left to fill it.
        ready.wait(lock, [&] { return results[g].has_value(); });
        Result result = std::move(*results[g]);
        results[g].reset();
        // A group's failure reaches the writing thread only at that group's turn, after every
        // earlier group was written.
        if (result.failure) std::rethrow_exception(result.failure);
        return std::move(result.pieces);
    }

private:
    struct Result {
        std::vector<CompactEntry> pieces;
        std::exception_ptr failure;
    };

    void Work() {
        for (;;) {
            std::size_t g = 0;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // stopping is checked only here, between groups.
                if (stopping || nextGroup == layout.groups.size()) return;
                g = nextGroup++;
            }
            Result result;
            // The exception is caught and stored because one escaping a thread's function would
            // end the process with std::terminate.
            try {
                result.pieces = EncodeSolidGroup(layout.entries, layout.groups[g]);
            } catch (...) {
                result.failure = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(mutex);
            results[g] = std::move(result);
            // notify_all wakes the waiting Take whatever group it waits for; its predicate checks
            // its own slot.
            ready.notify_all();
        }
    }

    const CompactLayout& layout;
    std::mutex mutex;
    std::condition_variable ready;
    std::vector<std::optional<Result>> results;
    std::size_t nextGroup = 0;
    bool stopping = false;
    std::vector<std::thread> workers;  // last: started once everything they use is there
};

}  // namespace

void WriteCompactEntries(ArchiveWriter& archive, const CompactLayout& layout,
                         unsigned workerCount) {
    // Entries before the first group are the stored ones; with no groups every entry is stored.
    const std::size_t firstGrouped =
        layout.groups.empty() ? layout.entries.size() : layout.groups.front().firstEntry;
    // The pool starts before the stored entries are written, so the groups compress while those
    // are added.
    GroupPool pool(layout, workerCount);
    for (std::size_t i = 0; i < firstGrouped; ++i) archive.Add(layout.entries[i]);
    for (std::size_t g = 0; g < layout.groups.size(); ++g) {
        const SolidGroup& group = layout.groups[g];
        const std::vector<CompactEntry> pieces = pool.Take(g);
        // pieces[k] belongs to the group's k-th entry; the group index and the position within it
        // go into the solid-group extra field.
        for (std::size_t k = 0; k < group.entryCount; ++k)
            archive.AddCompact(layout.entries[group.firstEntry + k], pieces[k],
                               static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(k));
    }
}

}  // namespace sfxpack
