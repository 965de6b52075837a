/*
 * Unpacks the word with shifts and masks alone, so each 32-bit input decodes to something and none
 * is rejected.
 */
#include "Runtime/GraphicsDevice/TextureCombinerWord.h"

DecodedCombiner DecodeCombinerWord(uint32_t word, bool useOperation10)
{
    DecodedCombiner out;
    out.sources[0] = int((word >> 16) & 3);
    out.modifiers[0] = int((word >> 18) & 0x3F);
    out.sources[1] = int(word & 3);
    out.modifiers[1] = int((word >> 2) & 0x3F);
    out.scale = int(word >> 24);
    // With bit 15 clear the operation reads 0 to 127 and the third source keeps its zero defaults.
    if (word & 0x8000)
    {
        static const int kOperations[4] = {5, 8, 10, 9};
        const int selector = int((word >> 13) & 3);
        out.operation = selector == 2 && !useOperation10 ? 5 : kOperations[selector];
        out.sources[2] = int((word >> 8) & 3);
        out.modifiers[2] = int(((word >> 11) & 3) * 2 + 1);
    }
    else
        out.operation = int((word >> 8) & 0xFF);
    return out;
}
