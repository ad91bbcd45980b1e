// Finding, checking, removing and adding the client section of a setup program.
#include "carrier.h"

#include <string.h>

#include "image.h"

namespace {

// The parts of a 32-bit Windows program file that these functions read or change.
// Offsets are from the start of the structure they belong to.
enum {
    DOS_PE_OFFSET = 0x3c,          // where the PE signature is
    DOS_HEADER_SIZE = 0x40,
    COFF_MACHINE = 4,              // from the PE signature on
    COFF_SECTION_COUNT = 6,
    COFF_SYMBOL_TABLE = 12,
    COFF_OPTIONAL_SIZE = 20,
    OPTIONAL_HEADER = 24,
    OPT_MAGIC = 0,
    OPT_INITIALIZED_DATA = 8,
    OPT_SECTION_ALIGNMENT = 32,
    OPT_FILE_ALIGNMENT = 36,
    OPT_IMAGE_SIZE = 56,
    OPT_HEADERS_SIZE = 60,
    OPT_CHECKSUM = 64,
    OPT_DIRECTORY_COUNT = 92,
    OPT_DIRECTORIES = 96,
    SECURITY_DIRECTORY = 4,        // the certificate table: a file offset and a size
    SECTION_HEADER = 40,
    SEC_VIRTUAL_SIZE = 8,
    SEC_VIRTUAL_ADDRESS = 12,
    SEC_RAW_SIZE = 16,
    SEC_RAW_POINTER = 20,
    SEC_FLAGS = 36,
    MACHINE_I386 = 0x14c,
    PE32_MAGIC = 0x10b,
    MAX_SECTIONS = 96,
    // Where the client's data starts in the file: on a page boundary, so that the loader
    // maps the section from the file rather than reading it all into memory (it reads
    // a section whose file offset is not page-aligned), and its pages are read only if
    // touched.
    CLIENT_FILE_ALIGNMENT = 4096,
};

const uint64_t MAX_SETUP = 0x7fffffff;

struct Layout {
    uint32_t optional;            // offset of the optional header
    uint32_t table;               // offset of the section table
    uint32_t count;               // sections
    uint32_t file_alignment;
    uint32_t section_alignment;
    uint32_t image_size;
    uint32_t headers_size;
    uint32_t security;            // offset of the security directory entry, 0 when absent
    uint32_t data_end;            // where the signature starts, or the end of the bytes
    int client;                   // index of the client's section, -1 when there is none
};

uint32_t get16(const uint8_t *p) { return p[0] | (uint32_t)p[1] << 8; }
uint32_t get32(const uint8_t *p) { return get16(p) | get16(p + 2) << 16; }

void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

bool power_of_two(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

uint64_t align_up(uint64_t v, uint32_t alignment) { return (v + alignment - 1) & ~(uint64_t)(alignment - 1); }

const uint8_t *section(const uint8_t *program, const Layout &l, uint32_t i)
{
    return program + l.table + (uint64_t)i * SECTION_HEADER;
}

bool is_client_section(const uint8_t *header)
{
    char name[8] = {0};
    memcpy(name, CARRIER_SECTION, sizeof CARRIER_SECTION - 1);
    return memcmp(header, name, sizeof name) == 0;
}

// The headers as far as they bound everything else: the PE signature, the machine, the
// optional header of a 32-bit program and the section table inside the headers. All of
// the headers must be at hand (in the first head bytes); what they name is bounded by
// the whole length.
int read_headers(const uint8_t *p, uint32_t head, uint32_t length, CarrierView view, Layout *l)
{
    if (head < DOS_HEADER_SIZE || p[0] != 'M' || p[1] != 'Z')
        return CARRIER_ERR_NOT_PROGRAM;
    uint64_t pe = get32(p + DOS_PE_OFFSET);
    if (pe + OPTIONAL_HEADER > head || memcmp(p + pe, "PE\0\0", 4) != 0 ||
        get16(p + pe + COFF_MACHINE) != MACHINE_I386)
        return CARRIER_ERR_NOT_PROGRAM;
    uint32_t optional_size = get16(p + pe + COFF_OPTIONAL_SIZE);
    l->optional = (uint32_t)pe + OPTIONAL_HEADER;
    l->count = get16(p + pe + COFF_SECTION_COUNT);
    if (optional_size < OPT_DIRECTORIES || (uint64_t)l->optional + optional_size > head ||
        get16(p + l->optional + OPT_MAGIC) != PE32_MAGIC || l->count > MAX_SECTIONS)
        return CARRIER_ERR_NOT_PROGRAM;
    const uint8_t *o = p + l->optional;
    l->table = l->optional + optional_size;
    l->file_alignment = get32(o + OPT_FILE_ALIGNMENT);
    l->section_alignment = get32(o + OPT_SECTION_ALIGNMENT);
    l->image_size = get32(o + OPT_IMAGE_SIZE);
    l->headers_size = get32(o + OPT_HEADERS_SIZE);
    uint64_t table_end = l->table + (uint64_t)l->count * SECTION_HEADER;
    uint64_t bound = view == CARRIER_FILE ? length : l->image_size;
    if (!power_of_two(l->file_alignment) || l->file_alignment < 512 ||
        l->file_alignment > 0x10000 || !power_of_two(l->section_alignment) ||
        l->section_alignment < l->file_alignment || table_end > l->headers_size ||
        l->headers_size > bound || bound > length || l->headers_size > head)
        return CARRIER_ERR_NOT_PROGRAM;
    uint32_t directories = get32(o + OPT_DIRECTORY_COUNT);
    uint64_t security_end = OPT_DIRECTORIES + (SECURITY_DIRECTORY + 1) * 8;
    l->security = directories > SECURITY_DIRECTORY && security_end <= optional_size
                      ? l->optional + OPT_DIRECTORIES + SECURITY_DIRECTORY * 8
                      : 0;
    return CARRIER_OK;
}

// A file's signature must be its last data; data_end becomes where it starts.
int read_signature(const uint8_t *p, uint32_t length, Layout *l)
{
    if (!l->security)
        return CARRIER_OK;
    uint32_t offset = get32(p + l->security), size = get32(p + l->security + 4);
    if (offset == 0 && size == 0)
        return CARRIER_OK;
    if (offset < l->headers_size || (uint64_t)offset + size != length)
        return CARRIER_ERR_LAYOUT;
    l->data_end = offset;
    return CARRIER_OK;
}

// Where a section's bytes are in the view; false when they lie outside it.
bool section_span(const uint8_t *h, const Layout &l, CarrierView view, uint64_t *start,
                  uint64_t *end)
{
    if (view == CARRIER_FILE) {
        *start = get32(h + SEC_RAW_POINTER);
        *end = *start + get32(h + SEC_RAW_SIZE);
        return *start == *end || (*start >= l.headers_size && *end <= l.data_end);
    }
    *start = get32(h + SEC_VIRTUAL_ADDRESS);
    *end = *start + get32(h + SEC_VIRTUAL_SIZE);
    return *start >= l.headers_size && *end <= l.image_size;
}

// Whether every section but the client's, and the symbol table, lies in the file before
// client_start, where the client's data begins, so that cutting the file there leaves
// the rest whole.
bool rest_before(const uint8_t *p, const Layout &l, uint64_t client_start)
{
    uint64_t start, end;
    for (uint32_t i = 0; i < l.count; i++) {
        if ((int)i != l.client &&
            (!section_span(section(p, l, i), l, CARRIER_FILE, &start, &end) || end > client_start))
            return false;
    }
    return get32(p + l.optional - OPTIONAL_HEADER + COFF_SYMBOL_TABLE) < client_start;
}

// The client's section: the last one, and in a file the last data before the signature,
// after every other section and the symbol table, so that cutting the file there
// leaves the rest whole.
int find_client_section(const uint8_t *p, CarrierView view, Layout *l)
{
    l->client = -1;
    for (uint32_t i = 0; i < l->count; i++)
        if (is_client_section(section(p, *l, i))) {
            if (i + 1 != l->count)
                return CARRIER_ERR_LAYOUT;
            l->client = (int)i;
        }
    uint64_t client_start = 0, client_end = 0;
    if (l->client >= 0 && !section_span(section(p, *l, l->client), *l, view, &client_start,
                                        &client_end))
        return CARRIER_ERR_LAYOUT;
    if (view != CARRIER_FILE || l->client < 0)
        return CARRIER_OK;
    if (client_end != l->data_end)
        return CARRIER_ERR_LAYOUT;
    return rest_before(p, *l, client_start) ? CARRIER_OK : CARRIER_ERR_LAYOUT;
}

// The layout of a file of length bytes (or a mapped image) from its first head bytes.
int read_layout(const uint8_t *p, uint32_t head, uint32_t length, CarrierView view, Layout *l)
{
    int result = read_headers(p, head, length, view, l);
    l->data_end = length;  // a mapped image holds no signature
    if (result == CARRIER_OK && view == CARRIER_FILE)
        result = read_signature(p, length, l);
    if (result == CARRIER_OK)
        result = find_client_section(p, view, l);
    return result;
}

// The file's checksum: its 16-bit little-endian words added with the carry folded back
// in, the checksum field itself counted as zero, plus the file's length.
uint32_t checksum(const uint8_t *p, uint32_t length, uint32_t field)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < length; i += 2) {
        uint32_t word = 0;
        for (uint32_t k = i; k < i + 2 && k < length; k++)
            if (k - field >= 4)
                word |= (uint32_t)p[k] << (8 * (k - i));
        sum += word;
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return sum + length;
}

void put_checksum(uint8_t *p, uint32_t length, const Layout &l)
{
    uint32_t field = l.optional + OPT_CHECKSUM;
    put32(p + field, checksum(p, length, field));
}

// Where the stub's own data ends in the file: after the headers and every section but
// the client's, rounded up to the file alignment. The stub form is the file up to
// there; what follows, up to the client's data, is padding.
uint64_t stub_end(const uint8_t *p, const Layout &l)
{
    uint64_t end = l.headers_size;
    for (uint32_t i = 0; i < l.count; i++) {
        const uint8_t *h = section(p, l, i);
        uint64_t top = (uint64_t)get32(h + SEC_RAW_POINTER) + get32(h + SEC_RAW_SIZE);
        if ((int)i != l.client && get32(h + SEC_RAW_SIZE) && top > end)
            end = top;
    }
    return align_up(end, l.file_alignment);
}

// A page, or the file alignment when that is larger.
uint32_t page_alignment(const Layout &l)
{
    return l.file_alignment > CLIENT_FILE_ALIGNMENT ? l.file_alignment
                                                    : (uint32_t)CLIENT_FILE_ALIGNMENT;
}

// Where a stub's client goes: on the next page boundary when the stub ends where its
// sections do, so that the stub form can be told from the zeros that pad it there;
// after data that follows the sections (a symbol table), on the file alignment, and the
// stub form then ends where the client starts.
uint64_t client_start(const uint8_t *stub, uint32_t stub_length, const Layout &l)
{
    bool bare = stub_end(stub, l) == stub_length;
    return align_up(stub_length, bare ? page_alignment(l) : l.file_alignment);
}

// The end of the stub form of a program whose client starts at start: where the stub's
// sections end when the client starts on the next page after them with only zeros
// between, else the client's start.
uint32_t stub_form_end(const uint8_t *p, const Layout &l, uint32_t start)
{
    uint64_t end = stub_end(p, l);
    if (end > start || align_up(end, page_alignment(l)) != start)
        return start;
    for (uint64_t i = end; i < start; i++)
        if (p[i] != 0)
            return start;
    return (uint32_t)end;
}

// The image size that covers the headers and every section but the client's.
uint64_t image_size_without_client(const uint8_t *p, const Layout &l)
{
    uint64_t end = l.headers_size;
    for (uint32_t i = 0; i < l.count; i++) {
        const uint8_t *h = section(p, l, i);
        if ((int)i == l.client)
            continue;
        uint32_t size = get32(h + SEC_VIRTUAL_SIZE);
        uint64_t top = (uint64_t)get32(h + SEC_VIRTUAL_ADDRESS) +
                       (size ? size : get32(h + SEC_RAW_SIZE));
        if (top > end)
            end = top;
    }
    return align_up(end, l.section_alignment);
}

// The virtual address of a new client section: after the whole image, even where a
// stub's image size falls short of its sections.
uint64_t client_address(const uint8_t *stub, const Layout &l)
{
    uint64_t sections = image_size_without_client(stub, l);
    return align_up(l.image_size > sections ? l.image_size : sections,
                              l.section_alignment);
}

// Where the new section header goes: after the table, inside the headers, before any
// section's data, over bytes that are all zero.
int room_for_section(const uint8_t *p, const Layout &l)
{
    uint64_t header = l.table + (uint64_t)l.count * SECTION_HEADER;
    if (l.count + 1 > MAX_SECTIONS || header + SECTION_HEADER > l.headers_size)
        return CARRIER_ERR_NO_ROOM;
    for (uint32_t i = 0; i < l.count; i++) {
        const uint8_t *h = section(p, l, i);
        if (get32(h + SEC_RAW_SIZE) && get32(h + SEC_RAW_POINTER) < header + SECTION_HEADER)
            return CARRIER_ERR_NO_ROOM;
    }
    for (uint32_t i = 0; i < SECTION_HEADER; i++)
        if (p[header + i])
            return CARRIER_ERR_NO_ROOM;
    return CARRIER_OK;
}

// The mark that every setup program and stub holds: the setup program looks for it in
// the files it would remove from the temporary folder, which keeps it in the program.
const char setup_mark[] = SETUP_MARK;

}  // namespace

bool has_setup_mark(const uint8_t *p, uint32_t length)
{
    const uint32_t n = sizeof setup_mark - 1;
    for (uint32_t i = 0; i + n <= length; i++)
        if (p[i] == (uint8_t)setup_mark[0] && memcmp(p + i, setup_mark, n) == 0)
            return true;
    return false;
}

bool is_windows_image(const uint8_t *p, uint32_t length)
{
    if (length < DOS_HEADER_SIZE || p[0] != 'M' || p[1] != 'Z')
        return false;
    uint64_t pe = get32(p + DOS_PE_OFFSET);
    return pe + 4 <= length && memcmp(p + pe, "PE\0\0", 4) == 0;
}

const char *carrier_result_text(int result)
{
    switch (result) {
    case CARRIER_OK: return "ok";
    case CARRIER_ERR_NOT_PROGRAM: return "not a 32-bit Windows program";
    case CARRIER_ERR_LAYOUT: return "a section or the signature lies outside the file or out of place";
    case CARRIER_ERR_NO_CLIENT: return "carries no client";
    case CARRIER_ERR_RECORD: return "the carried client's record is damaged";
    case CARRIER_ERR_NO_ROOM: return "no room in the headers for one more section";
    case CARRIER_ERR_TOO_LARGE: return "the setup program would be too large";
    case CARRIER_ERR_READ: return "the program's file cannot be read";
    }
    return "unknown result";
}

namespace {

// read_layout of a program that carries a client: CARRIER_ERR_NO_CLIENT for a stub.
int read_client_layout(const uint8_t *p, uint32_t head, uint32_t length, CarrierView view,
                       Layout *l)
{
    int result = read_layout(p, head, length, view, l);
    return result == CARRIER_OK && l->client < 0 ? CARRIER_ERR_NO_CLIENT : result;
}

// The client of a file (or mapped image) of length bytes, from its first head bytes.
int find_client(const uint8_t *program, uint32_t head, uint32_t length, CarrierView view,
                CarriedClient *client)
{
    Layout l;
    int result = read_client_layout(program, head, length, view, &l);
    if (result != CARRIER_OK)
        return result;
    const uint8_t *h = section(program, l, l.client);
    uint64_t span_start, span_end;
    section_span(h, l, view, &span_start, &span_end);
    // The section lies within the length: its place and size, and every sum of them
    // below, fit 32 bits. In a file the section's data is padded to the file alignment;
    // the record is as long as the section's virtual size says.
    uint32_t start = (uint32_t)span_start, size = (uint32_t)(span_end - span_start);
    if (get32(h + SEC_VIRTUAL_SIZE) < size)
        size = get32(h + SEC_VIRTUAL_SIZE);
    // The record's fields and the image's header byte must be at hand: a record too
    // short to hold them is damaged anyway.
    const uint8_t *record = program + start;
    if (size < CARRIER_RECORD_HEADER + 1 || start + CARRIER_RECORD_HEADER + 1 > head ||
        memcmp(record, CARRIER_MAGIC, CARRIER_MAGIC_SIZE) != 0)
        return CARRIER_ERR_RECORD;
    uint32_t image_length = get32(record + CARRIER_IMAGE_LENGTH),
             unpacked_length = get32(record + CARRIER_UNPACKED_LENGTH);
    if (image_length == 0 || image_length > size - CARRIER_RECORD_HEADER ||
        unpacked_length > MAX_SETUP)
        return CARRIER_ERR_RECORD;
    // A stored image is copied out without regard to the room given, so its data must
    // be exactly the length recorded.
    uint32_t image_offset = start + CARRIER_RECORD_HEADER;
    const uint8_t *image = program + image_offset;
    if (image[0] == IMAGE_STORED && image_length - 1 != unpacked_length)
        return CARRIER_ERR_RECORD;
    // An empty client is stored, one byte (nothing packs into less). A packed image
    // recorded as empty would pass for it whatever it holds: one that cannot be unpacked
    // gives no bytes either, and no bytes have the CRC-32 0 that the record would say.
    if (image[0] != IMAGE_STORED && unpacked_length == 0)
        return CARRIER_ERR_RECORD;
    // What follows the image is the kept signature of a signed stub, whole, or nothing:
    // its length is checked here, and its fields wherever they are at hand.
    uint32_t kept = size - CARRIER_RECORD_HEADER - image_length;
    StubSignature signature = {nullptr, 0, 0};
    if (kept != 0 && (kept < CARRIER_SIGNATURE_HEADER + 8 ||
                      kept > CARRIER_SIGNATURE_HEADER + CARRIER_SIGNATURE_MAX))
        return CARRIER_ERR_RECORD;
    if (kept != 0 && image_offset + image_length + kept <= head &&
        read_kept_signature(image + image_length, kept, &signature) != CARRIER_OK)
        return CARRIER_ERR_RECORD;
    client->signature = signature;
    client->kept_length = kept;
    client->image = image_offset + image_length <= head ? image : nullptr;
    client->image_offset = image_offset;
    client->image_length = (int32_t)image_length;
    client->unpacked_length = (int32_t)unpacked_length;
    client->crc32 = get32(record + CARRIER_CRC);
    return CARRIER_OK;
}

}  // namespace

int read_kept_signature(const uint8_t *kept, uint32_t length, StubSignature *signature)
{
    *signature = {nullptr, 0, 0};
    if (length == 0)
        return CARRIER_OK;
    if (length < CARRIER_SIGNATURE_HEADER)
        return CARRIER_ERR_RECORD;
    uint32_t table_length = get32(kept + 4);
    if (table_length < 8 || table_length > CARRIER_SIGNATURE_MAX ||
        length != CARRIER_SIGNATURE_HEADER + table_length)
        return CARRIER_ERR_RECORD;
    signature->table = kept + CARRIER_SIGNATURE_HEADER;
    signature->length = table_length;
    signature->checksum = get32(kept);
    return CARRIER_OK;
}

uint32_t carried_payload(const CarriedClient *client)
{
    uint32_t kept = client->signature.table ? CARRIER_SIGNATURE_HEADER + client->signature.length : 0;
    return (uint32_t)client->image_length + kept;
}

int find_stub_signature(const uint8_t *program, uint32_t length, StubSignature *signature)
{
    *signature = {nullptr, 0, 0};
    Layout l;
    int result = read_layout(program, length, length, CARRIER_FILE, &l);
    if (result != CARRIER_OK)
        return result;
    if (l.client >= 0) {
        CarriedClient client;
        result = find_carried_client(program, length, CARRIER_FILE, &client);
        if (result == CARRIER_OK)
            *signature = client.signature;
        return result;
    }
    // A stub's own signature: its last data, as read_signature found it.
    if (l.data_end < length) {
        if (length - l.data_end > CARRIER_SIGNATURE_MAX)
            return CARRIER_ERR_TOO_LARGE;
        signature->table = program + l.data_end;
        signature->length = length - l.data_end;
        signature->checksum = get32(program + l.optional + OPT_CHECKSUM);
    }
    return CARRIER_OK;
}

uint32_t signed_stub_length(uint32_t stub_length, const StubSignature *signature)
{
    return stub_length + (signature->table ? signature->length : 0);
}

int sign_stub_form(const uint8_t *stub, uint32_t stub_length, const StubSignature *signature,
                   uint8_t *out)
{
    if (out != stub)
        memmove(out, stub, stub_length);
    if (!signature->table)
        return CARRIER_OK;
    Layout l;
    int result = read_layout(out, stub_length, stub_length, CARRIER_FILE, &l);
    // A certificate table starts on an 8-byte boundary, named by the security entry.
    if (result == CARRIER_OK && (!l.security || stub_length % 8 != 0))
        result = CARRIER_ERR_LAYOUT;
    if (result != CARRIER_OK)
        return result;
    put32(out + l.security, stub_length);
    put32(out + l.security + 4, signature->length);
    put32(out + l.optional + OPT_CHECKSUM, signature->checksum);
    memcpy(out + stub_length, signature->table, signature->length);
    return CARRIER_OK;
}

int find_carried_client(const uint8_t *program, uint32_t length, CarrierView view,
                        CarriedClient *client)
{
    return find_client(program, length, length, view, client);
}

int carrier_head_needed(const uint8_t *head, uint32_t head_length, uint32_t file_length,
                        uint32_t *needed)
{
    Layout l;
    int result = read_client_layout(head, head_length, file_length, CARRIER_FILE, &l);
    if (result != CARRIER_OK)
        return result;
    // Up to the image's header byte; a section too short to hold it ends the file's
    // data, and find_client_in_head then finds its record damaged.
    uint64_t end = (uint64_t)get32(section(head, l, l.client) + SEC_RAW_POINTER) +
                   CARRIER_RECORD_HEADER + 1;
    *needed = end < l.data_end ? (uint32_t)end : l.data_end;
    return CARRIER_OK;
}

int find_client_in_head(const uint8_t *head, uint32_t head_length, uint32_t file_length,
                        CarriedClient *client)
{
    return find_client(head, head_length, file_length, CARRIER_FILE, client);
}

int make_stub_form(uint8_t *buffer, uint32_t length, uint32_t *stub_length)
{
    return make_stub_form_in_head(buffer, length, length, stub_length);
}

int make_stub_form_in_head(uint8_t *p, uint32_t head_length, uint32_t file_length,
                           uint32_t *stub_length)
{
    Layout l;
    int result = read_layout(p, head_length, file_length, CARRIER_FILE, &l);
    if (result != CARRIER_OK)
        return result;
    uint32_t end = l.data_end;
    if (l.client >= 0) {
        end = get32(section(p, l, l.client) + SEC_RAW_POINTER);
        // Every byte up to the client is looked at, and every byte of the stub is summed
        // into its checksum.
        if (end > head_length)
            return CARRIER_ERR_LAYOUT;
        end = stub_form_end(p, l, end);
    }
    if (end > head_length)
        return CARRIER_ERR_LAYOUT;
    if (l.security) {
        put32(p + l.security, 0);
        put32(p + l.security + 4, 0);
    }
    if (l.client >= 0) {
        uint8_t *h = p + l.table + (uint32_t)l.client * SECTION_HEADER;
        uint8_t *o = p + l.optional;
        uint32_t initialized = get32(o + OPT_INITIALIZED_DATA), raw = get32(h + SEC_RAW_SIZE);
        put32(o + OPT_INITIALIZED_DATA, initialized >= raw ? initialized - raw : 0);
        put32(o + OPT_IMAGE_SIZE, (uint32_t)image_size_without_client(p, l));
        memset(h, 0, SECTION_HEADER);
        uint32_t count = l.count - 1;
        p[l.optional - OPTIONAL_HEADER + COFF_SECTION_COUNT] = (uint8_t)count;
        p[l.optional - OPTIONAL_HEADER + COFF_SECTION_COUNT + 1] = (uint8_t)(count >> 8);
    }
    put_checksum(p, end, l);
    *stub_length = end;
    return CARRIER_OK;
}

int setup_length(const uint8_t *stub, uint32_t stub_length, uint32_t payload_length,
                 uint32_t *length)
{
    Layout l;
    int result = read_layout(stub, stub_length, stub_length, CARRIER_FILE, &l);
    if (result != CARRIER_OK)
        return result;
    // A client or a signature first goes with make_stub_form.
    if (l.client >= 0 || l.data_end != stub_length || payload_length < 1)
        return CARRIER_ERR_LAYOUT;
    result = room_for_section(stub, l);
    if (result != CARRIER_OK)
        return result;
    // The program made must be one whose client is found: the stub's sections and
    // symbols all within the stub, and so before the client's data.
    if (!rest_before(stub, l, stub_length))
        return CARRIER_ERR_LAYOUT;
    uint64_t record = CARRIER_RECORD_HEADER + (uint64_t)payload_length;
    uint64_t total = client_start(stub, stub_length, l) + align_up(record, l.file_alignment);
    uint64_t image_end = align_up(client_address(stub, l) + record, l.section_alignment);
    if (total > MAX_SETUP || image_end > 0xffffffffu)
        return CARRIER_ERR_TOO_LARGE;
    *length = (uint32_t)total;
    return CARRIER_OK;
}

int attach_client(const uint8_t *stub, uint32_t stub_length, const CarriedClient *client,
                  uint8_t *out, uint32_t capacity, uint32_t *out_length)
{
    uint32_t total;
    int result = setup_length(stub, stub_length, carried_payload(client), &total);
    if (result != CARRIER_OK)
        return result;
    if (total > capacity)
        return CARRIER_ERR_TOO_LARGE;
    Layout l;
    read_layout(stub, stub_length, stub_length, CARRIER_FILE, &l);
    uint32_t record_length = CARRIER_RECORD_HEADER + carried_payload(client);
    uint32_t raw_pointer = (uint32_t)client_start(stub, stub_length, l);
    uint32_t raw_size = total - raw_pointer;
    uint32_t address = (uint32_t)client_address(stub, l);

    memcpy(out, stub, stub_length);
    memset(out + stub_length, 0, total - stub_length);
    uint8_t *record = out + raw_pointer;
    memcpy(record, CARRIER_MAGIC, CARRIER_MAGIC_SIZE);
    put32(record + CARRIER_IMAGE_LENGTH, (uint32_t)client->image_length);
    put32(record + CARRIER_UNPACKED_LENGTH, (uint32_t)client->unpacked_length);
    put32(record + CARRIER_CRC, client->crc32);
    memcpy(record + CARRIER_RECORD_HEADER, client->image, (size_t)client->image_length);
    const StubSignature &signature = client->signature;
    if (signature.table) {
        uint8_t *kept = record + CARRIER_RECORD_HEADER + client->image_length;
        put32(kept, signature.checksum);
        put32(kept + 4, signature.length);
        memcpy(kept + CARRIER_SIGNATURE_HEADER, signature.table, signature.length);
    }

    uint8_t *h = out + l.table + l.count * SECTION_HEADER;
    memcpy(h, CARRIER_SECTION, sizeof CARRIER_SECTION - 1);
    put32(h + SEC_VIRTUAL_SIZE, record_length);
    put32(h + SEC_VIRTUAL_ADDRESS, address);
    put32(h + SEC_RAW_SIZE, raw_size);
    put32(h + SEC_RAW_POINTER, raw_pointer);
    put32(h + SEC_FLAGS, CARRIER_SECTION_FLAGS);
    uint8_t *o = out + l.optional;
    put32(o + OPT_IMAGE_SIZE, (uint32_t)align_up((uint64_t)address + record_length,
                                                 l.section_alignment));
    put32(o + OPT_INITIALIZED_DATA, get32(o + OPT_INITIALIZED_DATA) + raw_size);
    uint32_t count = l.count + 1;
    out[l.optional - OPTIONAL_HEADER + COFF_SECTION_COUNT] = (uint8_t)count;
    out[l.optional - OPTIONAL_HEADER + COFF_SECTION_COUNT + 1] = (uint8_t)(count >> 8);
    put_checksum(out, total, l);
    *out_length = total;
    return CARRIER_OK;
}
