// Extracts whole entries ahead of the caller on worker threads, each with readers of its own,
// into their final files; the caller replays their progress when it reaches them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zip/engine/ZipEntryLane.h"

class CZipActionCallback;

// The workers share kLaneCount lanes, each carrying one entry with a reader of its own (the
// archive opened again). A worker does what is most urgent: it gives idle lanes the next entries;
// else it reads and decrypts the next block of four lanes whose rings have room, the longest
// chains left first, in one loop; else it drains the lane with the most blocks ready (inflates,
// checks and writes them); else it reads fewer than four; else it waits. The decryption of one
// entry is a serial chain that leaves the processor waiting, and one core carries four chains side
// by side at the rate of one (sfx_microbench's BM_DecryptMany). With reading and draining apart, a
// chain goes on while its blocks are inflated and written, on the other core when that one is
// free: the longest chains no longer wait, block after block, for the inflating of the entries
// beside them. Workers take the largest entry (by its data in the archive, the length of its
// chain) not taken yet at or after the caller's latest request, so that the longest chains, which
// set the floor, start first; the caller still replays entries in entry order, waiting for one that
// is not done yet. Only entries the plan marks (a target path that no other entry's path equals,
// contains or lies in) are taken, so that writing them early or in another order changes nothing on
// disk.
//
// A worker's failure is not replayed: the caller extracts that entry again itself, so causes,
// texts and the reader's state after a failure are those of in-order extraction. Whatever was
// written ahead and never handed to the caller is deleted when the engine ends.
//
// Memory: kLaneCount lanes, each with a ring of four input blocks, one more input block, one output
// block and inflate's state (about 450 KB with 64 KiB blocks) whatever the entries' sizes, and the
// entry list its reader holds like any reader (a few hundred bytes per entry).
class CZipExtractAhead final : private CZipLaneObserver {
public:
    static constexpr unsigned kWorkerCount = 2;
    static constexpr unsigned kLanesPerWorker = CZipEntryLane::kMaxTogether;
    static constexpr unsigned kLaneCount = kWorkerCount * kLanesPerWorker;
    // A waiting caller is woken once this many blocks are ready, not for every block: under Wine
    // every wake-up is a round trip to the server.
    static constexpr std::uint32_t kWakeBlocks = 4;

    // Entries are extracted to their files, or only read and checked with nothing written.
    enum class Task { extract, check };

    struct Plan {
        std::string archivePath;   // absolute
        std::string targetFolder;  // absolute; empty when checking
        std::string password;
        std::uint32_t blockBytes = 0;
        Task task = Task::extract;
        // Per entry: whether the workers may take it, and (when extracting) its absolute target.
        std::vector<char> mayTake;
        std::vector<std::string> targets;
        std::vector<std::uint32_t> sizes;      // uncompressed
        std::vector<std::uint32_t> dataBytes;  // in the archive: the length of its chain
    };

    enum class Outcome { extracted, failed, stopped };

    // Workers start with entry firstRequest.
    CZipExtractAhead(Plan plan, std::uint16_t firstRequest);
    // Stops the workers within a block and deletes what was written ahead and never handed over.
    ~CZipExtractAhead();
    CZipExtractAhead(const CZipExtractAhead&) = delete;
    CZipExtractAhead& operator=(const CZipExtractAhead&) = delete;

    bool Serves(const std::string& targetFolder, const std::string& password,
                std::uint32_t blockBytes, Task task) const {
        return plan.targetFolder == targetFolder && plan.password == password &&
               plan.blockBytes == blockBytes && plan.task == task;
    }
    bool MayTakeAhead(std::uint32_t index) const {
        return index < plan.mayTake.size() && plan.mayTake[index] != 0;
    }
    // The caller asks for entry index: true when a worker has it or will take it (Replay
    // follows); false when the caller extracts it itself (workers then never take it).
    bool Request(std::uint16_t index);
    // Reports the entry's blocks to callback as the worker writes them and waits for its end.
    // stopCause is set when callback asked to stop; reportedBytes is what callback was told,
    // which the caller does not report again when it extracts a failed entry itself.
    Outcome Replay(std::uint16_t index, CZipActionCallback& callback, std::uint32_t& reportedBytes,
                   int& stopCause);

private:
    enum class State { free, reserved, running, done, caller };
    struct Entry {
        State state = State::free;
        bool extracted = false;  // done, and the worker's extraction passed every check
        bool abort = false;
        bool handedOver = false;
        bool fileCreated = false;  // the worker's extraction got as far as creating the file
        std::uint32_t writtenBytes = 0;
    };
    // What the workers know of a lane, under the mutex.
    enum class LaneUse {
        none,      // free for any step
        draining,  // a worker drains it; its next block may be read meanwhile
        alone,     // a worker begins or ends its entry: nothing else touches it
    };
    struct LaneState {
        bool usable = false;  // its reader opened
        int entry = -1;       // the entry it carries; -1: idle
        LaneUse use = LaneUse::none;
        bool reading = false;     // a worker reads and decrypts its next block
        bool readFailed = false;  // reading its next block failed
        bool drainFirst = false;  // begun without data: drained once, without input
    };

    void Work(unsigned worker);
    // Each step under the mutex (released while it works); false when it finds nothing to do.
    // Gives an idle lane the next entry and begins it.
    bool BeginStep(std::unique_lock<std::mutex>& lock);
    // Reads and decrypts the next block of up to four lanes with room in their rings; when
    // onlyFull, only when four can.
    bool ReadStep(std::unique_lock<std::mutex>& lock, bool onlyFull);
    // Drains the lane with the most blocks ready, and ends its entry when the data ends or fails.
    bool DrainStep(std::unique_lock<std::mutex>& lock);
    // Closes the lane's entry once no block of it is being read: with its checks when its data
    // ended, else abandoned; the lane is idle again.
    void EndLane(unsigned lane, bool ended, std::unique_lock<std::mutex>& lock);
    // Under the mutex: waits for the next change a worker may act on, and wakes the workers that
    // wait, when one does.
    void WaitForWork(std::unique_lock<std::mutex>& lock);
    void WakeWorkers();
    // Under the mutex: the largest free entry at or after the cursor that the workers may take,
    // marked reserved; -1 when none.
    int TakeNext();
    // Under the mutex: whether any entry is left for the workers to take.
    bool AnyFree();
    void SkipTaken();
    // Begins entry index in lane, to its file or only checked as the plan says.
    void BeginLane(CZipEntryLane& lane, std::uint16_t index);
    // Called by a worker after every block; false asks it to stop the entry.
    bool Written(std::uint16_t index, std::uint32_t n) override;
    void Finish(std::uint16_t index, bool extracted, bool fileCreated);
    void DeleteUnclaimed();

    const Plan plan;
    std::mutex mutex;
    // Workers wait for a step to take (or for the reading of a lane they end) or the stop; the
    // caller waits for the progress of the entry it replays. Apart, neither wakes the other for
    // nothing: a waiting worker was woken for every four blocks the caller was told of, and both
    // workers for every entry the caller asked for after the last was taken.
    std::condition_variable workToDo;
    std::condition_variable progress;
    std::vector<Entry> entries;
    // The entries the workers may take, largest first (ties in entry order); the ones before
    // takeFrom are taken or the caller's.
    std::vector<std::uint16_t> takeOrder;
    std::size_t takeFrom = 0;
    std::uint32_t cursor = 0;  // the caller's latest request
    bool stopping = false;
    unsigned liveWorkers = 0;  // workers whose readers opened and that have not ended
    int callerWaitsFor = -1;
    std::uint32_t callerReported = 0;
    // Worker w opens lanes [w * kLanesPerWorker, (w + 1) * kLanesPerWorker); every worker works
    // on every lane that opened.
    CZipEntryLane lanes[kLaneCount];
    LaneState laneStates[kLaneCount];
    unsigned waitingWorkers = 0;  // waiting for something to do, or for a lane's reading to end
    std::thread workers[kWorkerCount];  // not joinable when it could not be started
};
