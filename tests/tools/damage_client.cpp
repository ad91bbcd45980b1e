// damage_client: spoils the client that a program carries, in place, for tests of the
// image check.
//
//   damage_client --image PROGRAM CLIENT   invert the middle byte of the packed image
//   damage_client --alter PROGRAM CLIENT   carry instead a stored image of CLIENT with
//                                          its middle byte inverted, under CLIENT's
//                                          length and CRC-32 (it unpacks to the right
//                                          length but other bytes)
//   damage_client --security PROGRAM CLIENT
//                                          point the security directory (the signature's
//                                          place) past the end of the file, the rest
//                                          left whole
//
// On failure it prints one line and exits with status 1.
#include <stdio.h>
#include <string.h>

#include <string>

#include "carrier.h"
#include "crc32.h"

static bool load(const char *path, std::string *data)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return false;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        data->append(buf, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

static bool save(const char *path, const uint8_t *data, size_t length)
{
    FILE *f = fopen(path, "wb");
    bool ok = f && fwrite(data, 1, length, f) == length;
    return f && fclose(f) == 0 && ok;
}

static int fail(const char *path, const char *why)
{
    fprintf(stderr, "damage_client: %s: %s\n", path, why);
    return 1;
}

static uint8_t *bytes(std::string &s) { return (uint8_t *)&s[0]; }

static uint32_t get32(const uint8_t *p)
{
    return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

int main(int argc, char **argv)
{
    bool alter = argc == 4 && strcmp(argv[1], "--alter") == 0;
    bool security = argc == 4 && strcmp(argv[1], "--security") == 0;
    if (argc != 4 || (!alter && !security && strcmp(argv[1], "--image") != 0)) {
        fprintf(stderr, "usage: damage_client --image|--alter|--security PROGRAM CLIENT\n");
        return 2;
    }
    const char *path = argv[2];
    std::string program, client;
    if (!load(path, &program) || !load(argv[3], &client) || client.empty())
        return fail(path, "cannot read it or the client");
    CarriedClient carried;
    int result = find_carried_client(bytes(program), (uint32_t)program.size(), CARRIER_FILE,
                                     &carried);
    if (result != CARRIER_OK)
        return fail(path, carrier_result_text(result));
    if (security) {
        // The security directory: the fifth data directory of the optional header,
        // which follows the 4-byte PE signature and the 20-byte file header.
        uint32_t pe = get32(bytes(program) + 0x3c);
        put32(bytes(program) + pe + 24 + 96 + 4 * 8, (uint32_t)program.size());
        put32(bytes(program) + pe + 24 + 96 + 4 * 8 + 4, 8);
        return save(path, bytes(program), program.size()) ? 0 : fail(path, "cannot write");
    }
    if (!alter) {
        program[(size_t)(carried.image - bytes(program)) + carried.image_length / 2] ^= 0xff;
        return save(path, bytes(program), program.size()) ? 0 : fail(path, "cannot write");
    }
    std::string image = std::string(1, '\0') + client;
    image[1 + client.size() / 2] ^= 0xff;
    CarriedClient altered = {};
    altered.image = bytes(image);
    altered.image_length = (int32_t)image.size();
    altered.unpacked_length = (int32_t)client.size();
    altered.crc32 = crc32_update(0, (const uint8_t *)client.data(), client.size());
    uint32_t length = 0, total = 0;
    result = make_stub_form(bytes(program), (uint32_t)program.size(), &length);
    if (result == CARRIER_OK)
        result = setup_length(bytes(program), length, carried_payload(&altered), &total);
    std::string out(total, '\0');
    if (result == CARRIER_OK)
        result = attach_client(bytes(program), length, &altered, bytes(out), total, &total);
    if (result != CARRIER_OK)
        return fail(path, carrier_result_text(result));
    return save(path, bytes(out), total) ? 0 : fail(path, "cannot write");
}
