// Pack and unpack throughput of the codec next to zlib and libdeflate, on two corpora
// of installed executables. Google Benchmark does the timing; a summary table with our
// speed relative to each peer follows the usual benchmark output.
#include "codec.h"
#include "corpus.h"
#include "image.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

// Minimum measuring time of each benchmark: long enough for steady figures, short
// enough that the slow engines on the large corpus run only an iteration or two.
static const double MIN_TIME_SECONDS = 0.5;

enum EngineKind { ENGINE_OURS, ENGINE_ZLIB, ENGINE_LIBDEFLATE };

// One compressor and decompressor pair at one level.
struct Engine {
    const char *name;
    EngineKind kind;
    int level;
};

static const Engine ENGINES[] = {
    {"ours", ENGINE_OURS, 0},
    {"zlib-1", ENGINE_ZLIB, 1},
    {"zlib-6", ENGINE_ZLIB, 6},
    {"zlib-9", ENGINE_ZLIB, 9},
    {"libdeflate-1", ENGINE_LIBDEFLATE, 1},
    {"libdeflate-6", ENGINE_LIBDEFLATE, 6},
    {"libdeflate-12", ENGINE_LIBDEFLATE, 12},
};
enum { ENGINE_COUNT = sizeof(ENGINES) / sizeof(ENGINES[0]) };

// The corpus sizes measured.
struct CorpusSize {
    const char *label;
    size_t bytes;
};

static const CorpusSize CORPUS_SIZES[] = {
    {"1.5MiB", 1572864},
    {"20MiB", 20971520},
};
enum { CORPUS_COUNT = sizeof(CORPUS_SIZES) / sizeof(CORPUS_SIZES[0]) };

// Everything measured for one engine on one corpus.
struct Slot {
    const Corpus *corpus;
    const Engine *engine;
    std::vector<uint8_t> packed; // the engine's raw stream of the corpus
    double pack_seconds;         // per run; 0 until measured
    double unpack_seconds;
};

// Output room for the timed runs of one corpus, shared by its slots.
struct Scratch {
    std::vector<uint8_t> pack_output;
    std::vector<uint8_t> unpack_output;
};

// A registered benchmark and where its time per run goes.
struct TimedCase {
    std::string name;
    double *seconds;
};

static Corpus g_corpora[CORPUS_COUNT];
static Scratch g_scratch[CORPUS_COUNT];
static Slot g_slots[CORPUS_COUNT][ENGINE_COUNT];
static std::vector<TimedCase> g_cases;

// --- The engines. Each call is a whole one-shot operation, its own state set up and
// torn down inside, as pack_stream and unpack_stream do. ---

static size_t ours_pack(const uint8_t *source, size_t length, uint8_t *out, size_t room)
{
    MemoryTransfer t = {source, (int32_t)length, 0, out, (int32_t)room, 0};
    if (pack_stream(&t, memory_read, memory_write) != CODEC_OK)
        return 0;
    return (size_t)t.destination_position;
}

static size_t ours_unpack(const uint8_t *stream, size_t length, uint8_t *out, size_t room)
{
    MemoryTransfer t = {stream, (int32_t)length, 0, out, (int32_t)room, 0};
    if (unpack_stream(&t, memory_read, memory_write, nullptr) != CODEC_OK)
        return 0;
    return (size_t)t.destination_position;
}

static size_t zlib_pack(int level, const uint8_t *source, size_t length, uint8_t *out, size_t room)
{
    z_stream z;
    memset(&z, 0, sizeof z);
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return 0;
    z.next_in = (Bytef *)source;
    z.avail_in = (uInt)length;
    z.next_out = out;
    z.avail_out = (uInt)room;
    size_t done = deflate(&z, Z_FINISH) == Z_STREAM_END ? (size_t)z.total_out : 0;
    deflateEnd(&z);
    return done;
}

static size_t zlib_unpack(const uint8_t *stream, size_t length, uint8_t *out, size_t room)
{
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -15) != Z_OK)
        return 0;
    z.next_in = (Bytef *)stream;
    z.avail_in = (uInt)length;
    z.next_out = out;
    z.avail_out = (uInt)room;
    size_t done = inflate(&z, Z_FINISH) == Z_STREAM_END ? (size_t)z.total_out : 0;
    inflateEnd(&z);
    return done;
}

static size_t libdeflate_pack(int level, const uint8_t *source, size_t length, uint8_t *out,
                              size_t room)
{
    libdeflate_compressor *c = libdeflate_alloc_compressor(level);
    if (!c)
        return 0;
    size_t done = libdeflate_deflate_compress(c, source, length, out, room);
    libdeflate_free_compressor(c);
    return done;
}

static size_t libdeflate_unpack(const uint8_t *stream, size_t length, uint8_t *out, size_t room)
{
    libdeflate_decompressor *d = libdeflate_alloc_decompressor();
    if (!d)
        return 0;
    size_t done = 0;
    if (libdeflate_deflate_decompress(d, stream, length, out, room, &done) != LIBDEFLATE_SUCCESS)
        done = 0;
    libdeflate_free_decompressor(d);
    return done;
}

// Packs source into out; returns the stream length, or 0 on failure.
static size_t engine_pack(const Engine *e, const uint8_t *source, size_t length, uint8_t *out,
                          size_t room)
{
    switch (e->kind) {
    case ENGINE_OURS:
        return ours_pack(source, length, out, room);
    case ENGINE_ZLIB:
        return zlib_pack(e->level, source, length, out, room);
    case ENGINE_LIBDEFLATE:
        return libdeflate_pack(e->level, source, length, out, room);
    }
    return 0;
}

// Unpacks a raw stream into out; returns the data length, or 0 on failure.
static size_t engine_unpack(const Engine *e, const uint8_t *stream, size_t length, uint8_t *out,
                            size_t room)
{
    switch (e->kind) {
    case ENGINE_OURS:
        return ours_unpack(stream, length, out, room);
    case ENGINE_ZLIB:
        return zlib_unpack(stream, length, out, room);
    case ENGINE_LIBDEFLATE:
        return libdeflate_unpack(stream, length, out, room);
    }
    return 0;
}

// --- Set-up outside the timing. ---

// Room for any engine's stream of length bytes: well above what stored blocks need.
static size_t pack_room(size_t length)
{
    return length + length / 2 + 65536;
}

static bool decodes_to(const std::vector<uint8_t> &decoded, size_t decoded_length,
                       const Corpus *corpus)
{
    return decoded_length == corpus->data.size() &&
           memcmp(decoded.data(), corpus->data.data(), decoded_length) == 0;
}

// Packs the corpus once with the slot's engine and checks that the stream comes back
// whole through the same engine; our stream must also come back through zlib.
static bool prepare_slot(Slot *slot, Scratch *scratch)
{
    const std::vector<uint8_t> &data = slot->corpus->data;
    size_t packed = engine_pack(slot->engine, data.data(), data.size(), scratch->pack_output.data(),
                                scratch->pack_output.size());
    if (packed == 0) {
        fprintf(stderr, "%s: packing failed\n", slot->engine->name);
        return false;
    }
    slot->packed.assign(scratch->pack_output.begin(), scratch->pack_output.begin() + packed);
    std::vector<uint8_t> &out = scratch->unpack_output;
    size_t back = engine_unpack(slot->engine, slot->packed.data(), packed, out.data(), out.size());
    if (!decodes_to(out, back, slot->corpus)) {
        fprintf(stderr, "%s: its stream does not unpack to the corpus\n", slot->engine->name);
        return false;
    }
    if (slot->engine->kind == ENGINE_OURS) {
        back = zlib_unpack(slot->packed.data(), packed, out.data(), out.size());
        if (!decodes_to(out, back, slot->corpus)) {
            fprintf(stderr, "ours: zlib does not unpack our stream to the corpus\n");
            return false;
        }
    }
    return true;
}

static bool prepare_corpus(int c)
{
    Corpus *corpus = &g_corpora[c];
    if (!build_corpus(CORPUS_SIZES[c].bytes, corpus)) {
        fprintf(stderr, "corpus %s: only %zu bytes of executables found\n", CORPUS_SIZES[c].label,
                corpus->data.size());
        return false;
    }
    printf("corpus %s: %zu bytes from %d ELF executables (%lld bytes in all, each taken up "
           "to an eighth of the corpus), %s to %s\n",
           CORPUS_SIZES[c].label, corpus->data.size(), (int)corpus->file_count,
           (long long)corpus->files_total, corpus->first_path.c_str(), corpus->last_path.c_str());
    g_scratch[c].pack_output.resize(pack_room(corpus->data.size()));
    g_scratch[c].unpack_output.resize(corpus->data.size());
    for (int e = 0; e < ENGINE_COUNT; e++) {
        Slot *slot = &g_slots[c][e];
        slot->corpus = corpus;
        slot->engine = &ENGINES[e];
        slot->pack_seconds = 0;
        slot->unpack_seconds = 0;
        if (!prepare_slot(slot, &g_scratch[c]))
            return false;
    }
    return true;
}

// --- The timed runs. ---

static void set_counters(benchmark::State &state, const Slot *slot)
{
    size_t length = slot->corpus->data.size();
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)length);
    state.counters["packed_bytes"] = (double)slot->packed.size();
    state.counters["packed_of_orig"] = (double)slot->packed.size() / (double)length;
}

static void run_pack(benchmark::State &state, const Slot *slot, Scratch *scratch)
{
    const std::vector<uint8_t> &data = slot->corpus->data;
    for (auto _ : state) {
        size_t packed = engine_pack(slot->engine, data.data(), data.size(),
                                    scratch->pack_output.data(), scratch->pack_output.size());
        benchmark::DoNotOptimize(packed);
        // Every engine is deterministic: another length means something broke.
        if (packed != slot->packed.size()) {
            state.SkipWithError("packed length changed between runs");
            break;
        }
    }
    set_counters(state, slot);
}

static void run_unpack(benchmark::State &state, const Slot *slot, Scratch *scratch)
{
    std::vector<uint8_t> &out = scratch->unpack_output;
    for (auto _ : state) {
        size_t back = engine_unpack(slot->engine, slot->packed.data(), slot->packed.size(),
                                    out.data(), out.size());
        benchmark::DoNotOptimize(back);
        if (back != slot->corpus->data.size()) {
            state.SkipWithError("unpacked length differs from the corpus");
            break;
        }
    }
    set_counters(state, slot);
}

static void add_case(const std::string &name, double *seconds,
                     void (*run)(benchmark::State &, const Slot *, Scratch *), const Slot *slot,
                     Scratch *scratch)
{
    g_cases.push_back(TimedCase{name, seconds});
    benchmark::RegisterBenchmark(name.c_str(), run, slot, scratch)
        ->UseRealTime()
        ->MinTime(MIN_TIME_SECONDS)
        ->Unit(benchmark::kMillisecond);
}

static void register_cases()
{
    for (int c = 0; c < CORPUS_COUNT; c++) {
        for (int e = 0; e < ENGINE_COUNT; e++) {
            Slot *slot = &g_slots[c][e];
            std::string tail = std::string(CORPUS_SIZES[c].label) + "/" + ENGINES[e].name;
            add_case("pack/" + tail, &slot->pack_seconds, run_pack, slot, &g_scratch[c]);
            add_case("unpack/" + tail, &slot->unpack_seconds, run_unpack, slot, &g_scratch[c]);
        }
    }
}

// --- Collecting the results. ---

// Keeps the wall time per run of a finished benchmark for the summary.
static void record_run(const benchmark::BenchmarkReporter::Run &run)
{
    if (run.error_occurred || run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration ||
        run.iterations <= 0)
        return;
    for (const TimedCase &c : g_cases)
        if (c.name == run.run_name.function_name)
            *c.seconds = run.real_accumulated_time / (double)run.iterations;
}

// Google Benchmark hands finished runs only to a reporter object, so this one prints
// them as usual and passes each on to record_run.
// Plain tables without colours, so that logs of the run stay readable.
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    CollectingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            record_run(run);
    }
};

// --- The summary. ---

static double megabytes_per_second(size_t bytes, double seconds)
{
    return seconds > 0 ? (double)bytes / seconds / 1e6 : 0;
}

// Prints a rate, or a dash when it was not measured.
static void print_rate(double rate, int width)
{
    if (rate > 0)
        printf(" %*.2f", width, rate);
    else
        printf(" %*s", width, "-");
}

static void print_ratio(double ours, double peer, int width)
{
    if (ours > 0 && peer > 0)
        printf(" %*.3f", width, ours / peer);
    else
        printf(" %*s", width, "-");
}

static void print_row(const CorpusSize *size, const Slot *slot, const Slot *ours)
{
    size_t length = slot->corpus->data.size();
    double pack = megabytes_per_second(length, slot->pack_seconds);
    double unpack = megabytes_per_second(length, slot->unpack_seconds);
    printf("%-7s %-14s", size->label, slot->engine->name);
    print_rate(pack, 10);
    print_rate(unpack, 12);
    printf(" %13zu %8.2f%%", slot->packed.size(),
           100.0 * (double)slot->packed.size() / (double)length);
    if (slot == ours) {
        printf(" %15s %17s\n", "-", "-");
        return;
    }
    print_ratio(megabytes_per_second(length, ours->pack_seconds), pack, 15);
    print_ratio(megabytes_per_second(length, ours->unpack_seconds), unpack, 17);
    printf("\n");
}

static void print_summary()
{
    printf("\nSummary: MB/s is 10^6 bytes of uncompressed data per second of wall time;\n"
           "ours/peer is our MB/s divided by the peer's on the same corpus.\n\n");
    printf("%-7s %-14s %10s %12s %13s %9s %15s %17s\n", "corpus", "codec", "pack MB/s",
           "unpack MB/s", "packed bytes", "of orig", "ours/peer pack", "ours/peer unpack");
    for (int c = 0; c < CORPUS_COUNT; c++)
        for (int e = 0; e < ENGINE_COUNT; e++)
            print_row(&CORPUS_SIZES[c], &g_slots[c][e], &g_slots[c][0]);
}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (int c = 0; c < CORPUS_COUNT; c++)
        if (!prepare_corpus(c))
            return 1;
    printf("all streams verified: each unpacks to its corpus\n");
    fflush(stdout);
    register_cases();
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary();
    benchmark::Shutdown();
    return 0;
}
