// Finding the fixed file version in a program's resources: the resource directory's
// version type, its first name and first language, then the VS_FIXEDFILEINFO that
// follows the "VS_VERSION_INFO" key. Every offset is checked against the bytes at hand.
#include "client_version.h"

namespace {

enum {
    RESOURCE_DIRECTORY = 2,      // data directory index
    RT_VERSION_ID = 16,
    DIRECTORY_HEADER = 16,       // a resource directory table, before its entries
    SUBDIRECTORY = 0x80000000u,  // an entry's offset names a further table
    FIXED_INFO_OFFSET = 40,      // in VS_VERSIONINFO: 3 words, the key (16 UTF-16
                                 // characters), padding to 4 bytes
    FIXED_INFO_SIGNATURE = 0xfeef04bd,
};

struct Bytes {
    const uint8_t *p;
    uint64_t length;
};

bool get16(const Bytes &b, uint64_t at, uint32_t *v)
{
    if (at + 2 > b.length)
        return false;
    *v = b.p[at] | (uint32_t)b.p[at + 1] << 8;
    return true;
}

bool get32(const Bytes &b, uint64_t at, uint32_t *v)
{
    uint32_t low, high;
    if (!get16(b, at, &low) || !get16(b, at + 2, &high))
        return false;
    *v = low | high << 16;
    return true;
}

// The file offset of a relative virtual address, through the section that holds it.
bool file_offset(const Bytes &b, uint64_t table, uint32_t sections, uint32_t rva, uint64_t *at)
{
    for (uint32_t i = 0; i < sections; i++) {
        uint64_t h = table + 40ull * i;
        uint32_t size, address, raw_size, raw;
        if (!get32(b, h + 8, &size) || !get32(b, h + 12, &address) ||
            !get32(b, h + 16, &raw_size) || !get32(b, h + 20, &raw))
            return false;
        uint32_t span = size > raw_size ? size : raw_size;
        if (rva >= address && rva - address < span) {
            *at = (uint64_t)raw + (rva - address);
            return true;
        }
    }
    return false;
}

// The offset (from the resource section's start) of the entry of id in the directory
// table at dir; or of the first entry when id is 0.
bool entry(const Bytes &b, uint64_t base, uint32_t dir, uint32_t id, uint32_t *offset)
{
    uint32_t named, ids;
    if (!get16(b, base + dir + 12, &named) || !get16(b, base + dir + 14, &ids))
        return false;
    for (uint32_t i = 0; i < named + ids; i++) {
        uint64_t e = base + dir + DIRECTORY_HEADER + 8ull * i;
        uint32_t name;
        if (!get32(b, e, &name) || !get32(b, e + 4, offset))
            return false;
        if (id == 0 || (i >= named && name == id))
            return true;
    }
    return false;
}

}  // namespace

bool client_file_version(const uint8_t *program, uint32_t length, uint16_t version[4])
{
    const Bytes b = {program, length};
    uint32_t pe, magic, sections, optional_size, rva, value;
    if (!get32(b, 0x3c, &pe) || !get32(b, pe, &value) || value != 0x4550 ||
        !get16(b, pe + 6, &sections) || !get16(b, pe + 20, &optional_size) ||
        !get16(b, pe + 24, &magic))
        return false;
    uint64_t optional = (uint64_t)pe + 24;
    uint64_t directories = optional + (magic == 0x20b ? 112 : 96);
    uint64_t table = optional + optional_size;
    uint64_t base, data;
    if (!get32(b, directories + 8 * RESOURCE_DIRECTORY, &rva) || rva == 0 ||
        !file_offset(b, table, sections, rva, &base))
        return false;
    // Type, name, language: two directory levels below the root, then a data entry.
    uint32_t offset;
    if (!entry(b, base, 0, RT_VERSION_ID, &offset) || !(offset & SUBDIRECTORY) ||
        !entry(b, base, offset & ~SUBDIRECTORY, 0, &offset) || !(offset & SUBDIRECTORY) ||
        !entry(b, base, offset & ~SUBDIRECTORY, 0, &offset) || (offset & SUBDIRECTORY) ||
        !get32(b, base + offset, &value) || !file_offset(b, table, sections, value, &data))
        return false;
    uint32_t signature, ms, ls;
    if (!get32(b, data + FIXED_INFO_OFFSET, &signature) || signature != FIXED_INFO_SIGNATURE ||
        !get32(b, data + FIXED_INFO_OFFSET + 8, &ms) ||
        !get32(b, data + FIXED_INFO_OFFSET + 12, &ls))
        return false;
    version[0] = (uint16_t)(ms >> 16);
    version[1] = (uint16_t)ms;
    version[2] = (uint16_t)(ls >> 16);
    version[3] = (uint16_t)ls;
    return true;
}
