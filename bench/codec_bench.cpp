// Pack and unpack throughput of the codec next to zlib (and libdeflate, on the host) on
// two corpora, real executables and data of other kinds (shared libraries, C headers,
// text), the sizes of the streams, and the stack that each engine touches. Every rate
// is MB/s: 10^6 bytes of uncompressed data per second of wall time, the best of several
// runs taken in turns with the peer's, so that both see the same machine load. The
// closing lines read "bench: PLATFORM/CORPUS/NAME ours=X MB/s peer=Y MB/s ratio=R" (or
// bytes for sizes).
//
//   codec_bench [--save-corpus FILE] [--save-other-corpus FILE]
//         the host build: the corpora from the machine's files, optionally saved for
//         the Windows build
//   codec_bench.exe --corpus FILE --other-corpus FILE
//         the Windows build, on saved corpora
//   either with --unpack-only
//         only our decoder against the peers' on our streams, for measuring a change
//         to the decoder in a few seconds rather than minutes
#include "codec.h"
#include "image.h"
#ifdef HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include "corpus.h"
#endif

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

#ifdef _WIN32
static const char *PLATFORM = "win32";
#else
static const char *PLATFORM = "host";
#endif

enum { CORPUS_BYTES = 20971520, OTHER_CORPUS_BYTES = 16777216 };

// Set by --unpack-only: no packing is timed, and no peer packs.
static bool g_unpack_only = false;

// Each timed figure runs until both sides have had this much time and 3 runs at least.
static const double MIN_SECONDS = 1.0;
enum { MIN_RUNS = 3 };

// ---- The engines: one whole operation per call, state set up and torn down inside ----

enum EngineKind { ENGINE_OURS, ENGINE_OURS_BEST, ENGINE_ZLIB, ENGINE_LIBDEFLATE };

struct Engine {
    const char *name;
    EngineKind kind;
    int level;
};

static const Engine ENGINES[] = {
    {"ours", ENGINE_OURS, 0},         {"ours-best", ENGINE_OURS_BEST, 0},
    {"zlib-1", ENGINE_ZLIB, 1},
    {"zlib-6", ENGINE_ZLIB, 6},       {"zlib-9", ENGINE_ZLIB, 9},
#ifdef HAVE_LIBDEFLATE
    {"libdeflate-1", ENGINE_LIBDEFLATE, 1}, {"libdeflate-6", ENGINE_LIBDEFLATE, 6},
    {"libdeflate-12", ENGINE_LIBDEFLATE, 12},
#endif
};
enum { ENGINE_COUNT = sizeof(ENGINES) / sizeof(ENGINES[0]) };

static size_t ours_pack(const Bytes &in, Bytes *out, bool best = false)
{
    MemoryTransfer t = {in.data(), (int32_t)in.size(), 0, out->data(), (int32_t)out->size(), 0};
    int result = (best ? pack_stream_best : pack_stream)(&t, memory_read, memory_write);
    return result == CODEC_OK ? (size_t)t.destination_position : 0;
}

static size_t ours_unpack(const uint8_t *stream, size_t length, Bytes *out)
{
    MemoryTransfer t = {stream, (int32_t)length, 0, out->data(), (int32_t)out->size(), 0};
    return unpack_stream(&t, memory_read, memory_write, nullptr) == CODEC_OK
               ? (size_t)t.destination_position
               : 0;
}

// unpack_memory: the image (header byte 1, then our stream) into a destination of the
// data's size, as the pack tool and whoever unpacks into memory run it. (The setup
// program unpacks through unpack_stream's callbacks, into its file.)
static size_t ours_unpack_memory(const Bytes &image, Bytes *out)
{
    int32_t size = 0;
    unpack_memory(image.data(), (int32_t)image.size(), out->data(), (int32_t)out->size(), &size);
    return (size_t)size;
}

static size_t zlib_pack(int level, const Bytes &in, Bytes *out)
{
    z_stream z;
    memset(&z, 0, sizeof z);
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return 0;
    z.next_in = (Bytef *)in.data();
    z.avail_in = (uInt)in.size();
    z.next_out = out->data();
    z.avail_out = (uInt)out->size();
    size_t done = deflate(&z, Z_FINISH) == Z_STREAM_END ? (size_t)z.total_out : 0;
    deflateEnd(&z);
    return done;
}

static size_t zlib_unpack(const uint8_t *stream, size_t length, Bytes *out)
{
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -15) != Z_OK)
        return 0;
    z.next_in = (Bytef *)stream;
    z.avail_in = (uInt)length;
    z.next_out = out->data();
    z.avail_out = (uInt)out->size();
    size_t done = inflate(&z, Z_FINISH) == Z_STREAM_END ? (size_t)z.total_out : 0;
    inflateEnd(&z);
    return done;
}

#ifdef HAVE_LIBDEFLATE
static size_t libdeflate_pack(int level, const Bytes &in, Bytes *out)
{
    libdeflate_compressor *c = libdeflate_alloc_compressor(level);
    if (!c)
        return 0;
    size_t done = libdeflate_deflate_compress(c, in.data(), in.size(), out->data(), out->size());
    libdeflate_free_compressor(c);
    return done;
}

static size_t libdeflate_unpack(const uint8_t *stream, size_t length, Bytes *out)
{
    libdeflate_decompressor *d = libdeflate_alloc_decompressor();
    if (!d)
        return 0;
    size_t done = 0;
    if (libdeflate_deflate_decompress(d, stream, length, out->data(), out->size(), &done) !=
        LIBDEFLATE_SUCCESS)
        done = 0;
    libdeflate_free_decompressor(d);
    return done;
}
#endif

static size_t engine_pack(const Engine *e, const Bytes &in, Bytes *out)
{
    switch (e->kind) {
    case ENGINE_OURS: return ours_pack(in, out);
    case ENGINE_OURS_BEST: return ours_pack(in, out, true);
    case ENGINE_ZLIB: return zlib_pack(e->level, in, out);
#ifdef HAVE_LIBDEFLATE
    case ENGINE_LIBDEFLATE: return libdeflate_pack(e->level, in, out);
#endif
    default: return 0;
    }
}

static size_t engine_unpack(const Engine *e, const Bytes &stream, Bytes *out)
{
    switch (e->kind) {
    case ENGINE_OURS:
    case ENGINE_OURS_BEST: return ours_unpack(stream.data(), stream.size(), out);
    case ENGINE_ZLIB: return zlib_unpack(stream.data(), stream.size(), out);
#ifdef HAVE_LIBDEFLATE
    case ENGINE_LIBDEFLATE: return libdeflate_unpack(stream.data(), stream.size(), out);
#endif
    default: return 0;
    }
}

// ---- Timing ----

static double now_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One timed operation; returns false when its result is wrong.
struct Timed {
    bool (*run)(void *context);
    void *context;
    double best;  // seconds per run, the best seen
    double spent;
    int runs;
};

static bool time_once(Timed *t)
{
    double start = now_seconds();
    bool ok = t->run(t->context);
    double took = now_seconds() - start;
    t->spent += took;
    t->runs++;
    if (t->best == 0 || took < t->best)
        t->best = took;
    return ok;
}

// Runs the operations in turns until each has had its time; false if any went wrong.
static bool time_in_turns(Timed *timed, int count)
{
    for (int i = 0; i < count; i++) {
        timed[i].best = 0;
        timed[i].spent = 0;
        timed[i].runs = 0;
    }
    for (;;) {
        bool more = false;
        for (int i = 0; i < count; i++) {
            if (timed[i].spent >= MIN_SECONDS && timed[i].runs >= MIN_RUNS)
                continue;
            more = true;
            if (!time_once(&timed[i]))
                return false;
        }
        if (!more)
            return true;
    }
}

static double rate(size_t bytes, double seconds)
{
    return seconds > 0 ? (double)bytes / seconds / 1e6 : 0;
}

// ---- What is measured ----

struct BenchCorpus {
    std::string name;  // in the closing lines
    Bytes data;
    std::string origin;
};

struct PackRun {
    const Engine *engine;
    const BenchCorpus *corpus;
    Bytes *out;
    size_t expected;  // the stream length of the first run
};

struct UnpackRun {
    const Engine *engine;
    const BenchCorpus *corpus;
    const Bytes *stream;
    Bytes *out;
    const Bytes *image;  // set: unpack_memory of this image instead of our unpack_stream
};

static bool run_pack(void *context)
{
    PackRun *r = (PackRun *)context;
    size_t n = engine_pack(r->engine, r->corpus->data, r->out);
    // Every engine is deterministic: another length means something broke.
    return n != 0 && n == r->expected;
}

static bool run_unpack(void *context)
{
    UnpackRun *r = (UnpackRun *)context;
    size_t n = r->image ? ours_unpack_memory(*r->image, r->out)
                        : engine_unpack(r->engine, *r->stream, r->out);
    return n == r->corpus->data.size() && memcmp(r->out->data(), r->corpus->data.data(), n) == 0;
}

struct EngineFigures {
    Bytes stream;  // the engine's raw stream of the corpus
    double pack_seconds, unpack_seconds;
};

static Bytes g_pack_out, g_unpack_out;

// Packs the corpus once with an engine and checks that our decoder restores it (and
// the engine's own, when it is a peer).
static bool prepare(const Engine *e, const BenchCorpus *corpus, EngineFigures *f)
{
    size_t n = engine_pack(e, corpus->data, &g_pack_out);
    if (n == 0) {
        fprintf(stderr, "%s: packing failed\n", e->name);
        return false;
    }
    f->stream.assign(g_pack_out.begin(), g_pack_out.begin() + (long)n);
    const Engine *ours = &ENGINES[0];
    UnpackRun check = {ours, corpus, &f->stream, &g_unpack_out, nullptr};
    UnpackRun own = {e, corpus, &f->stream, &g_unpack_out, nullptr};
    if (!run_unpack(&check) || !run_unpack(&own)) {
        fprintf(stderr, "%s: its stream does not unpack to the corpus\n", e->name);
        return false;
    }
    return true;
}

static void print_line(const BenchCorpus *corpus, const std::string &name, double ours,
                       double peer)
{
    printf("bench: %s/%s/%s ours=%.1f MB/s peer=%.1f MB/s ratio=%.2f\n", PLATFORM,
           corpus->name.c_str(), name.c_str(), ours, peer, peer > 0 ? ours / peer : 0);
}

static void print_size_line(const BenchCorpus *corpus, const std::string &name, size_t ours,
                            size_t peer)
{
    printf("bench: %s/%s/%s ours=%zu bytes peer=%zu bytes ratio=%.4f\n", PLATFORM,
           corpus->name.c_str(), name.c_str(), ours, peer, peer > 0 ? (double)ours / (double)peer : 0);
}

// Runs two operations in turns and prints the line of the first against the second.
static bool compare(const BenchCorpus *corpus, const std::string &name, Timed pair[2])
{
    if (!time_in_turns(pair, 2)) {
        fprintf(stderr, "%s: a timed run went wrong\n", name.c_str());
        return false;
    }
    size_t n = corpus->data.size();
    print_line(corpus, name, rate(n, pair[0].best), rate(n, pair[1].best));
    fflush(stdout);
    return true;
}

// Pack and unpack of one peer against ours, in turns. Unpacking is of our stream by
// both decoders: the stream the product unpacks, through unpack_stream's callbacks (as
// the setup program does) and with unpack_memory.
static bool compare_with(const Engine *peer, const BenchCorpus *corpus, EngineFigures *figures,
                         const Bytes &image)
{
    const Engine *ours = &ENGINES[0];
    const EngineFigures &our = figures[0];
    const EngineFigures &their = figures[peer - ENGINES];
    const std::string decoder = peer->kind == ENGINE_ZLIB ? "zlib" : "libdeflate";
    PackRun pack_ours = {ours, corpus, &g_pack_out, our.stream.size()};
    PackRun pack_peer = {peer, corpus, &g_pack_out, their.stream.size()};
    Timed packs[2] = {{run_pack, &pack_ours, 0, 0, 0}, {run_pack, &pack_peer, 0, 0, 0}};
    UnpackRun stream_ours = {ours, corpus, &our.stream, &g_unpack_out, nullptr};
    UnpackRun memory_ours = {ours, corpus, &our.stream, &g_unpack_out, &image};
    UnpackRun unpack_peer = {peer, corpus, &our.stream, &g_unpack_out, nullptr};
    Timed streams[2] = {{run_unpack, &stream_ours, 0, 0, 0}, {run_unpack, &unpack_peer, 0, 0, 0}};
    Timed memories[2] = {{run_unpack, &memory_ours, 0, 0, 0}, {run_unpack, &unpack_peer, 0, 0, 0}};
    return (g_unpack_only || compare(corpus, std::string("pack-vs-") + peer->name, packs)) &&
           compare(corpus, "unpack-stream-vs-" + decoder, streams) &&
           compare(corpus, "unpack-memory-vs-" + decoder, memories);
}

// The best mode against libdeflate at level 12: the time to pack, in turns.
static bool compare_best(const Engine *peer, const BenchCorpus *corpus, EngineFigures *figures)
{
    const Engine *best = &ENGINES[1];
    PackRun pack_best = {best, corpus, &g_pack_out, figures[1].stream.size()};
    PackRun pack_peer = {peer, corpus, &g_pack_out, figures[peer - ENGINES].stream.size()};
    Timed packs[2] = {{run_pack, &pack_best, 0, 0, 0}, {run_pack, &pack_peer, 0, 0, 0}};
    return compare(corpus, std::string("pack-best-vs-") + peer->name, packs);
}

// Our streams' sizes against each peer's at the levels that the targets name: the
// default mode's against every one, the best mode's against libdeflate at level 12.
static void print_sizes(const BenchCorpus *corpus, const EngineFigures *figures)
{
    for (int e = 2; e < ENGINE_COUNT; e++) {
        if (ENGINES[e].kind == ENGINE_LIBDEFLATE && ENGINES[e].level == 12)
            print_size_line(corpus, std::string("size-best-vs-") + ENGINES[e].name,
                            figures[1].stream.size(), figures[e].stream.size());
    }
    for (int e = 2; e < ENGINE_COUNT; e++) {
        int level = ENGINES[e].level;
        bool named = ENGINES[e].kind == ENGINE_ZLIB ? level == 6 || level == 9 : level == 6 || level == 12;
        if (named)
            print_size_line(corpus, std::string("size-vs-") + ENGINES[e].name,
                            figures[0].stream.size(), figures[e].stream.size());
    }
}

// Every engine on its own: pack, and unpack of its own stream.
static bool table(const BenchCorpus *corpus, EngineFigures *figures)
{
    printf("%-7s %-14s %10s %12s %13s %8s\n", "", "codec", "pack MB/s", "unpack MB/s",
           "packed bytes", "of data");
    for (int e = 0; e < ENGINE_COUNT; e++) {
        EngineFigures *f = &figures[e];
        PackRun p = {&ENGINES[e], corpus, &g_pack_out, f->stream.size()};
        UnpackRun u = {&ENGINES[e], corpus, &f->stream, &g_unpack_out, nullptr};
        Timed t[2] = {{run_pack, &p, 0, 0, 0}, {run_unpack, &u, 0, 0, 0}};
        if (!time_in_turns(t, 2)) {
            fprintf(stderr, "%s: a timed run went wrong\n", ENGINES[e].name);
            return false;
        }
        size_t n = corpus->data.size();
        printf("%-7s %-14s %10.1f %12.1f %13zu %7.2f%%\n", PLATFORM, ENGINES[e].name,
               rate(n, t[0].best), rate(n, t[1].best), f->stream.size(),
               100.0 * (double)f->stream.size() / (double)n);
        fflush(stdout);
    }
    return true;
}

// ---- Stack ----

enum { STACK_PAINT = 900 * 1024, PAINT = 0xa5 };

static uint8_t *volatile g_painted;

// Fills the stack below the caller's frame with the paint, a frame that then returns.
static __attribute__((noinline)) void paint_stack()
{
    volatile uint8_t *area = (volatile uint8_t *)__builtin_alloca(STACK_PAINT);
    // Through a volatile pointer: stores into a frame that is about to go are otherwise
    // dropped by the compiler.
    for (size_t i = 0; i < STACK_PAINT; i++)
        area[i] = PAINT;
    g_painted = (uint8_t *)area;
}

// The bytes below the painted area's top that hold something else now.
static size_t touched_stack()
{
    const uint8_t *p = g_painted;
    size_t i = 0;
    while (i < STACK_PAINT && p[i] == PAINT)
        i++;
    return STACK_PAINT - i;
}

static __attribute__((noinline)) size_t stack_of_unpack(const Bytes &stream, Bytes *out)
{
    paint_stack();
    ours_unpack(stream.data(), stream.size(), out);
    return touched_stack();
}

static __attribute__((noinline)) size_t stack_of_unpack_memory(const Bytes &image, Bytes *out)
{
    paint_stack();
    ours_unpack_memory(image, out);
    return touched_stack();
}

static __attribute__((noinline)) size_t stack_of_pack(const Bytes &in, Bytes *out)
{
    paint_stack();
    ours_pack(in, out);
    return touched_stack();
}

// ---- The corpus ----

static bool read_whole_file(const char *path, Bytes *data)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return false;
    data->clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        data->insert(data->end(), buf, buf + n);
    fclose(f);
    return true;
}

static bool write_whole_file(const char *path, const Bytes &data)
{
    FILE *f = fopen(path, "wb");
    if (!f)
        return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    return fclose(f) == 0 && ok;
}

// The value of option name, or null.
static const char *option(int argc, char **argv, const char *name)
{
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

// A corpus from the file named by the load option, or (on the host) gathered from the
// machine; saved where the save option says.
static bool load_corpus(int argc, char **argv, const char *load_option, const char *save_option,
                        bool other, BenchCorpus *corpus)
{
    const char *from = option(argc, argv, load_option), *save = option(argc, argv, save_option);
    corpus->name = other ? "other" : "executables";
    if (from) {
        corpus->origin = std::string("the saved corpus ") + from;
        if (!read_whole_file(from, &corpus->data) || corpus->data.empty()) {
            fprintf(stderr, "codec_bench: cannot read %s\n", from);
            return false;
        }
    } else {
#ifdef _WIN32
        fprintf(stderr, "codec_bench: give the corpus with %s FILE\n", load_option);
        return false;
#else
        ::Corpus found;
        bool full = other ? build_other_corpus(OTHER_CORPUS_BYTES, &found)
                          : build_corpus(CORPUS_BYTES, &found);
        if (!full) {
            fprintf(stderr, "codec_bench: only %zu bytes of files found\n", found.data.size());
            return false;
        }
        corpus->data = found.data;
        corpus->origin = std::to_string(found.file_count) +
                         (other ? " shared libraries, C headers and text files, "
                                : " ELF executables, ") +
                         found.first_path + " to " + found.last_path +
                         (other ? "" : ", each taken up to an eighth of the corpus");
#endif
    }
    if (save && !write_whole_file(save, corpus->data)) {
        fprintf(stderr, "codec_bench: cannot write %s\n", save);
        return false;
    }
    return true;
}

// Everything measured on one corpus.
static bool bench_corpus(BenchCorpus *corpus)
{
    printf("%s %s corpus: %zu bytes from %s\n", PLATFORM, corpus->name.c_str(),
           corpus->data.size(), corpus->origin.c_str());
    g_pack_out.resize(corpus->data.size() + corpus->data.size() / 2 + 65536);
    g_unpack_out.resize(corpus->data.size());
    static EngineFigures figures[ENGINE_COUNT];
    // Without packing, only our default mode's stream is wanted.
    for (int e = 0; e < (g_unpack_only ? 1 : ENGINE_COUNT); e++)
        if (!prepare(&ENGINES[e], corpus, &figures[e]))
            return false;
    printf("%s: every stream unpacks to the corpus through our decoder\n", PLATFORM);
    fflush(stdout);
    if (!g_unpack_only && !table(corpus, figures))
        return false;
    Bytes image(1, 1);
    image.insert(image.end(), figures[0].stream.begin(), figures[0].stream.end());
    // The peers that the targets name: libdeflate at level 6 on the host, zlib at level
    // 6 on both.
    for (int e = 2; e < ENGINE_COUNT; e++) {
        if (ENGINES[e].level == 6 && !compare_with(&ENGINES[e], corpus, figures, image))
            return false;
        if (!g_unpack_only && ENGINES[e].kind == ENGINE_LIBDEFLATE && ENGINES[e].level == 12 &&
            !compare_best(&ENGINES[e], corpus, figures))
            return false;
    }
    if (!g_unpack_only)
        print_sizes(corpus, figures);
    fflush(stdout);
    return true;
}

int main(int argc, char **argv)
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // plain line ends, as on the host
#endif
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "--unpack-only") == 0)
            g_unpack_only = true;
    BenchCorpus corpus, other;
    if (!load_corpus(argc, argv, "--corpus", "--save-corpus", false, &corpus) ||
        !load_corpus(argc, argv, "--other-corpus", "--save-other-corpus", true, &other))
        return 1;
    if (!bench_corpus(&corpus) || !bench_corpus(&other))
        return 1;
    // The stack, on the executables' corpus.
    g_pack_out.resize(corpus.data.size() + corpus.data.size() / 2 + 65536);
    g_unpack_out.resize(corpus.data.size());
    size_t n = ours_pack(corpus.data, &g_pack_out);
    Bytes stream(g_pack_out.begin(), g_pack_out.begin() + (long)n);
    Bytes image(1, 1);
    image.insert(image.end(), stream.begin(), stream.end());
    size_t unpack_stack = stack_of_unpack(stream, &g_unpack_out);
    size_t memory_stack = stack_of_unpack_memory(image, &g_unpack_out);
    size_t pack_stack = stack_of_pack(corpus.data, &g_pack_out);
    printf("bench: %s/stack-unpack touched=%zu bytes (%.1f KiB)\n", PLATFORM, unpack_stack,
           unpack_stack / 1024.0);
    printf("bench: %s/stack-unpack-memory touched=%zu bytes (%.1f KiB)\n", PLATFORM,
           memory_stack, memory_stack / 1024.0);
    printf("bench: %s/stack-pack touched=%zu bytes (%.1f KiB)\n", PLATFORM, pack_stack,
           pack_stack / 1024.0);
    return 0;
}
