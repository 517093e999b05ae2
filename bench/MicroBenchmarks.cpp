// Micro-benchmarks: decryption, the entry read loop (inflate and CRC), the marker search and the
// configuration parse.
//
// usage: sfx_microbench [--package=PACKAGE.exe --password=PW] [--plain=PLAIN.zip] [benchmark flags]
// The read-loop benchmarks need the archives; without them they report an error and skip.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "package/DataSegment.h"
#include "platform/File.h"
#include "xml/XmlReader.h"
#include "zip/archive/ZipArchive.h"
#include "zip/engine/ZipScheduler.h"
#include "zip/format/ZipCrc32.h"
#include "zip/format/ZipCrypto.h"
#include "zip/format/ZipFormat.h"

namespace {

struct Inputs {
    std::string package;
    std::string password;
    std::string plain;
};

void BM_Decrypt(benchmark::State& state) {
    std::vector<char> buffer(static_cast<std::size_t>(state.range(0)));
    std::mt19937 random(7);
    for (char& c : buffer) c = static_cast<char>(random());
    CZipCrypto crypto;
    crypto.Initialize("0123456789abcdef0123456789abcdef", 32);
    for (auto _ : state) {
        crypto.Decode(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Decrypt)->Arg(12)->Arg(4096)->Arg(65536);

// The CRC of every written block: folded where the processor can, against zlib's table walk.
template <bool kFolded>
void BM_Crc32(benchmark::State& state) {
    std::vector<unsigned char> buffer(static_cast<std::size_t>(state.range(0)));
    std::mt19937 random(7);
    for (unsigned char& c : buffer) c = static_cast<unsigned char>(random());
    std::uint32_t crc = 0;
    for (auto _ : state) {
        crc = kFolded ? ZipCrc32(crc, buffer.data(), buffer.size())
                      : ZipCrc32Table(crc, buffer.data(), buffer.size());
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK_TEMPLATE(BM_Crc32, true)->Arg(4096)->Arg(65536);
BENCHMARK_TEMPLATE(BM_Crc32, false)->Arg(4096)->Arg(65536);

// Two independent streams in one loop, as the read-ahead helper runs the current and the next
// entry; bytes of both streams count.
void BM_DecryptTwo(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    std::vector<char> first(size), second(size);
    std::mt19937 random(7);
    for (char& c : first) c = static_cast<char>(random());
    for (char& c : second) c = static_cast<char>(random());
    CZipCrypto one, two;
    one.Initialize("0123456789abcdef0123456789abcdef", 32);
    two.Initialize("fedcba9876543210fedcba9876543210", 32);
    for (auto _ : state) {
        CZipCrypto::DecodeTwo(one, first.data(), two, second.data(),
                              static_cast<std::uint32_t>(size));
        benchmark::DoNotOptimize(first.data());
        benchmark::DoNotOptimize(second.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * state.range(0));
}
BENCHMARK(BM_DecryptTwo)->Arg(65536);

// N independent streams in one loop (one worker's lanes): how many chains one core carries before
// it runs out of execution units; bytes of every stream count.
template <std::size_t N>
void BM_DecryptMany(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    std::vector<std::vector<char>> streams(N, std::vector<char>(size));
    std::mt19937 random(7);
    for (auto& stream : streams)
        for (char& c : stream) c = static_cast<char>(random());
    CZipCrypto cryptos[N];
    CZipCrypto* keys[N];
    char* buffers[N];
    for (std::size_t n = 0; n < N; ++n) {
        const std::string password = "password " + std::to_string(n);
        cryptos[n].Initialize(password.data(), static_cast<std::uint32_t>(password.size()));
        keys[n] = &cryptos[n];
        buffers[n] = streams[n].data();
    }
    for (auto _ : state) {
        CZipCrypto::DecodeMany<N>(keys, buffers, static_cast<std::uint32_t>(size));
        for (char* buffer : buffers) benchmark::DoNotOptimize(buffer);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * N * size));
}
BENCHMARK_TEMPLATE(BM_DecryptMany, 1)->Arg(65536);
BENCHMARK_TEMPLATE(BM_DecryptMany, 2)->Arg(65536);
BENCHMARK_TEMPLATE(BM_DecryptMany, 3)->Arg(65536);
BENCHMARK_TEMPLATE(BM_DecryptMany, 4)->Arg(65536);
BENCHMARK_TEMPLATE(BM_DecryptMany, 5)->Arg(65536);
BENCHMARK_TEMPLATE(BM_DecryptMany, 6)->Arg(65536);
BENCHMARK_TEMPLATE(BM_DecryptMany, 8)->Arg(65536);

// The largest deflated entry of an archive, read through OpenEntry/ReadEntryData/CloseEntry in
// 64 KiB blocks with the read-ahead helper: refill (and decryption), inflate and CRC; throughput in
// uncompressed bytes.
void ReadLargestEntry(benchmark::State& state, const std::string& path, const std::string& pw) {
    if (path.empty()) {
        state.SkipWithError("archive not given (see usage)");
        return;
    }
    CZipArchive archive;
    archive.OpenArchive(path);
    // The read-ahead helper as the launcher has it.
    CZipScheduler scheduler(archive);
    std::uint16_t largest = 0;
    std::uint32_t largestSize = 0;
    for (std::uint16_t i = 0; i < archive.GetEntryCount(); ++i) {
        CZipFileHeader header;
        archive.GetEntryInfo(header, i);
        if (header.method == zipformat::kMethodDeflated && header.uncompressedSize > largestSize) {
            largest = i;
            largestSize = header.uncompressedSize;
        }
    }
    std::vector<char> block(65536);
    for (auto _ : state) {
        archive.SetArchivePassword(pw.empty() ? nullptr : pw.c_str());
        archive.OpenEntry(largest);
        while (archive.ReadEntryData(block.data(), 65536) == 65536) {
        }
        if (archive.CloseEntry() != 1) state.SkipWithError("entry did not read back correctly");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * largestSize);
    archive.CloseArchive();
}

// Worst case of the marker search: a launcher-sized file without a marker, whole window scanned.
void BM_MarkerSearchMissing(benchmark::State& state) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "sfx_microbench_nomarker.bin";
    {
        CFile file(path.string(), CFile::modeCreate | CFile::modeWrite);
        std::vector<char> bytes(kSearchStartOffset + kSearchWindowBytes + 4096, 0x0B);
        file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    CFile file(path.string(), CFile::modeRead);
    for (auto _ : state) benchmark::DoNotOptimize(LocateDataSegment(file).found);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSearchWindowBytes);
    file.Close();
    std::filesystem::remove(path);
}
BENCHMARK(BM_MarkerSearchMissing)->Unit(benchmark::kMicrosecond);

// The real package: marker right behind the launcher image.
void MarkerSearchPackage(benchmark::State& state, const std::string& package) {
    if (package.empty()) {
        state.SkipWithError("package not given (see usage)");
        return;
    }
    CFile file(package, CFile::modeRead | CFile::shareDenyWrite);
    for (auto _ : state)
        if (!LocateDataSegment(file).found) state.SkipWithError("no marker in the package");
}

void BM_ConfigParse(benchmark::State& state) {
    const std::string block =
        "<VQ_ZCD>\r\n<Message></Message>\r\n<Title>Installing the product</Title>\r\n"
        "<Run>setup\\install.exe</Run>\r\n<Prog>1</Prog>\r\n<UsePW>1</UsePW>\r\n"
        "<pid>{6F9619FF-8B86-D011-B42D-00C04FC964FF}</pid>\r\n</VQ_ZCD>\r\n";
    for (auto _ : state) {
        CXmlReader reader;
        benchmark::DoNotOptimize(reader.SetDocument(block));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(block.size()));
}
BENCHMARK(BM_ConfigParse);

// Takes our own --name=value options out of argv before Google Benchmark sees it.
Inputs TakeOptions(int& argc, char** argv) {
    Inputs inputs;
    const std::pair<const char*, std::string*> options[] = {
        {"--package=", &inputs.package},
        {"--password=", &inputs.password},
        {"--plain=", &inputs.plain},
    };
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        bool taken = false;
        for (const auto& [prefix, target] : options) {
            const std::size_t length = std::strlen(prefix);
            if (argument.compare(0, length, prefix) == 0) {
                *target = argument.substr(length);
                taken = true;
            }
        }
        if (!taken) argv[kept++] = argv[i];
    }
    argc = kept;
    return inputs;
}

}  // namespace

int main(int argc, char** argv) {
    const Inputs inputs = TakeOptions(argc, argv);
    // The benchmarks that read the archives given on the command line.
    benchmark::RegisterBenchmark("BM_ReadLoopEncrypted",
                                 [inputs](benchmark::State& state) {
                                     ReadLargestEntry(state, inputs.package, inputs.password);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(
        "BM_ReadLoopPlain",
        [inputs](benchmark::State& state) { ReadLargestEntry(state, inputs.plain, {}); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_MarkerSearchPackage", [inputs](benchmark::State& state) {
        MarkerSearchPackage(state, inputs.package);
    })->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
