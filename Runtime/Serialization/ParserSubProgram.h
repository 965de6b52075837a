#pragma once
// Shadewright::ParserSubProgram: the record in which the shader-language
// parser collects one program variant of a pass (its source for one renderer,
// vertex channel bindings, keyword mask and parameter declarations); the
// shader builder later reads it to create the GPU program and its parameters.
// This file gives the record and its own three operations; the parser fills
// the fields and the builder reads them.
//
// Ownership: a pass's list for a program kind owns its records; each is made
// with the global operator new and released with delete at the pass's
// teardown. Not thread-safe.

#include <cstdint>
#include <string>
#include <vector>

namespace Shadewright
{
// Vertex channel bindings: source channel per target slot (-1 unbound), bit t
// of targetMask set when slot t is bound, bit s of sourceMask set for each
// source channel used. Slot 0 is never bound; source channels 0-5 stand for
// "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1" and "TANGENT".
struct ParserChannelAssignments
{
    static constexpr int kTargetSlotCount = 29;

    int32_t sourceForTarget[kTargetSlotCount];
    uint32_t targetMask;
    uint32_t sourceMask;
};

// A value (scalar or vector) or matrix parameter. type: the declaration's
// keyword code; count: components of a value (1 when not given) or rows of a
// matrix (4 when not given; matrices have 4 columns).
struct ParserValueParam
{
    std::string name;
    int32_t type = 0;
    int32_t index = 0;
    int32_t count = 0;
};

// index: the declared index, or the number of texture parameters before it;
// secondIndex: index unless declared; kind: the texture keyword's code.
struct ParserTextureParam
{
    std::string name;
    int32_t index = 0;
    int32_t secondIndex = 0;
    int32_t kind = 0;
};

struct ParserNamedValue
{
    std::string name;
    int32_t value = 0;
};

// A constant buffer: its matrices come before its values (the opposite order
// of the record's own lists); size in bytes as declared.
struct ParserConstantBuffer
{
    std::string name;
    std::vector<ParserValueParam> matrixParams;
    std::vector<ParserValueParam> valueParams;
    int32_t size = 0;
};

struct ParserSubProgram
{
    static constexpr size_t kReservedValueParams = 8;
    static constexpr size_t kReservedMatrixParams = 4;
    static constexpr size_t kReservedTextureParams = 4;

    // Empty source and lists, every channel slot unbound, masks and keywords
    // 0; room reserved for 8 value, 4 matrix and 4 texture parameters.
    ParserSubProgram();
    // Releases the lists in reverse order of declaration, then the source.
    ~ParserSubProgram();
    ParserSubProgram(const ParserSubProgram&) = delete;
    ParserSubProgram& operator=(const ParserSubProgram&) = delete;

    // Appends (copy of name, value) to bufferParams; empty and repeated names
    // are appended like any other. name must not be null.
    void AddBufferParam(int32_t value, const char* name);

    std::string source;                 // first line names the program language
    ParserChannelAssignments channels;
    uint64_t keywords = 0;              // bit (k mod 64) per keyword index k
    std::vector<ParserValueParam> valueParams;   // outside any constant buffer
    std::vector<ParserValueParam> matrixParams;  // outside any constant buffer
    std::vector<ParserTextureParam> textureParams;
    std::vector<ParserNamedValue> bufferParams;
    std::vector<ParserConstantBuffer> constantBuffers; // declaration order
    std::vector<ParserNamedValue> constantBufferBindings;
};
} // namespace Shadewright
