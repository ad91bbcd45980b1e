// Words for the codec results, for messages shown to people.
#include "codec.h"

// Turns a codec result into a fixed English phrase by a single switch; the phrases are string
// literals, so the caller must not free or change them, and a value with no case still gets a
// text, never null.
const char *codec_result_text(int result)
{
    switch (result) {
    case CODEC_OK: return "success";
    case CODEC_ERR_READ: return "input ended early or could not be read";
    case CODEC_ERR_WRITE: return "output could not be written";
    case CODEC_ERR_MEMORY: return "out of memory";
    // The type is a two-bit field, and Deflate defines only 0, 1 and 2.
    case CODEC_ERR_BLOCK_TYPE: return "corrupt stream: block type 3";
    case CODEC_ERR_STORED_LENGTH:
        return "corrupt stream: stored block length and its complement disagree";
    case CODEC_ERR_TREE_FULL: return "corrupt stream: a code tree needs more nodes than it has";
    case CODEC_ERR_CODE_CLASH: return "corrupt stream: two codes end on the same tree slot";
    case CODEC_ERR_BAD_CODE: return "corrupt stream: bits that match no code";
    case CODEC_ERR_NO_PREVIOUS: return "corrupt stream: a repeated code length with none before it";
    case CODEC_ERR_LENGTHS_OVERRUN:
        return "corrupt stream: a run of code lengths goes past the declared number";
    // Symbol 284 starts at 227, so extra value 31 would give 258, which has its own symbol, 285.
    case CODEC_ERR_BAD_LENGTH: return "corrupt stream: length symbol 284 with extra value 31";
    case CODEC_ERR_DISTANCE:
        return "corrupt stream: a distance reaches back before the start of the data";
    default: return "unknown codec result";
    }
}
