// The one loop that carries an entry from the archive to its sink: open, feed, drain with every
// check and the stop rule, close. In-order extraction, checking and the lanes that work ahead all
// go through it.
#pragma once

#include <cstdint>
#include <string>

#include "zip/archive/ZipAutoBuffer.h"

class CZipEntrySink;

// An archive's entries as the pump reads them (the reader implements it).
class CZipEntrySource {
public:
    virtual bool OpenEntry(std::uint16_t index) = 0;
    virtual std::uint32_t ReadEntryData(void* buffer, std::uint32_t n) = 0;
    // The last read returned early because the entry's input had no block yet.
    virtual bool EntryInputWanted() const = 0;
    // The open entry's declared bytes not produced yet.
    virtual std::uint32_t EntryBytesLeft() const = 0;
    // Checks and closes the open entry; a checked entry's times and attributes go to target,
    // when there is one.
    virtual int CloseEntry(CZipEntrySink* target, bool afterExceptionFlag) = 0;

protected:
    ~CZipEntrySource() = default;
};

// Told of every block the pump writes; false asks it to stop.
class CZipBlockObserver {
public:
    virtual bool Written(std::uint32_t n) = 0;

protected:
    ~CZipBlockObserver() = default;
};

// States: idle, then (Begin) an entry open with its sink, drained as often as its input allows,
// then (End or Abandon) idle again. An exception from any step leaves the entry open: Abandon
// closes it, or the reader's owner does.
class CZipEntryPump {
public:
    enum class Drained {
        wantsInput,  // the input has no block now: feed it and drain again
        ended,       // the data ended where the sink's rule ends it: End follows
        stopped,     // the observer asked to stop with bytes of the entry left: End or Abandon
    };

    // Opens entry index and then the sink; false (nothing opened) when the entry cannot be
    // opened. Throws as opening and creating the file do.
    bool Begin(CZipEntrySource& source, std::uint16_t index, CZipEntrySink& sink,
               std::uint32_t blockBytes, CZipBlockObserver& observer);
    // Reads blocks of blockBytes (a block cut by a pause for input is completed first, so blocks
    // end where they would without pauses) and writes them; a stop after the entry's last byte
    // lets the entry end and be checked.
    Drained Drain();
    // Closes the entry with its checks, giving the sink the entry's time and attributes, then
    // the sink: what the source's CloseEntry returns.
    int End();
    // Closes the sink and the entry without checks.
    void Abandon();

    std::uint64_t WrittenBytes() const { return writtenBytes; }
    bool StopAsked() const { return stopAsked; }
    // The cause of a stop: safe when the entry then closed whole and correct, else mid-entry.
    static int StopCause(bool closedWhole);

private:
    CZipEntrySource* source = nullptr;
    CZipEntrySink* sink = nullptr;
    CZipBlockObserver* observer = nullptr;
    CZipAutoBuffer block;
    std::uint32_t blockBytes = 0;
    std::uint64_t writtenBytes = 0;
    bool stopAsked = false;
};
