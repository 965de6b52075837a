#pragma once
// The packed texture-combiner word of a fixed-function texture stage (one for
// colour, one for alpha), as the shader parser packs it:
//   bits 0-1 second source, 2-7 its modifier; 16-17 first source, 18-23 its
//   modifier; 24-31 scale; with bit 15 clear, bits 8-15 the operation; with
//   bit 15 set, bits 8-9 a third source, bits 11-12 its modifier (times 2,
//   plus 1: its alpha bit is always set) and bits 13-14 select the operation
//   from 5, 8, 10, 9 (10 becomes 5 unless the caller asks for it).
// Sources: 0 previous stage, 1 this stage's texture, 2 constant colour,
// 3 primary colour; modifier bit 0 the source's alpha, bit 1 one minus it.

#include <cstdint>

struct DecodedCombiner
{
    int operation = 0;
    int sources[3] = {0, 0, 0};
    int modifiers[3] = {0, 0, 0};
    int scale = 1;
};

// useOperation10: keep operation 10 for selector value 2 (else it reads 5).
DecodedCombiner DecodeCombinerWord(uint32_t word, bool useOperation10);
