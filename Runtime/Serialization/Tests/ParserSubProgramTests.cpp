/*
 * Checks the starting state of a ParserSubProgram, how AddBufferParam appends to it, and that
 * filled and unfilled records can be destroyed. The tests read and fill the record's containers
 * directly.
 */
#include "Runtime/Serialization/ParserSubProgram.h"

#include <gtest/gtest.h>

#include <memory>

using Shadewright::ParserSubProgram;

TEST(ParserSubProgram, NewRecordIsEmptyUnboundAndHasRoomForTheUsualParameters)
{
    auto record = std::make_unique<ParserSubProgram>();
    EXPECT_TRUE(record->source.empty());
    // Unbound is -1, so zeroed memory alone would not make an empty record.
    for (int32_t slot : record->channels.sourceForTarget)
        EXPECT_EQ(slot, -1);
    EXPECT_EQ(record->channels.targetMask, 0u);
    EXPECT_EQ(record->channels.sourceMask, 0u);
    EXPECT_EQ(record->keywords, 0u);
    EXPECT_TRUE(record->valueParams.empty());
    EXPECT_TRUE(record->matrixParams.empty());
    EXPECT_TRUE(record->textureParams.empty());
    EXPECT_TRUE(record->bufferParams.empty());
    EXPECT_TRUE(record->constantBuffers.empty());
    EXPECT_TRUE(record->constantBufferBindings.empty());
    // Compared with at least, because a vector may reserve more than it was asked for.
    EXPECT_GE(record->valueParams.capacity(), 8u);
    EXPECT_GE(record->matrixParams.capacity(), 4u);
    EXPECT_GE(record->textureParams.capacity(), 4u);

    // Filling up to the reserved room does not move the storage.
    const auto* values = record->valueParams.data();
    for (int i = 0; i < 8; ++i)
        record->valueParams.push_back({"v", 0, i, 1});
    // An unchanged address after eight additions means that pointers to earlier parameters stayed
    // valid; a ninth is not covered.
    EXPECT_EQ(record->valueParams.data(), values);
}

// The values 3, 1, 7 come back in that order, with "_Particles" twice and an empty name between:
// nothing is sorted, merged or refused.
TEST(ParserSubProgram, BufferParametersAreAppendedAsGivenInCallOrder)
{
    ParserSubProgram record;
    record.AddBufferParam(3, "_Particles");
    record.AddBufferParam(1, "");
    record.AddBufferParam(7, "_Particles");
    ASSERT_EQ(record.bufferParams.size(), 3u);
    EXPECT_EQ(record.bufferParams[0].name, "_Particles");
    EXPECT_EQ(record.bufferParams[0].value, 3);
    EXPECT_EQ(record.bufferParams[1].name, "");
    EXPECT_EQ(record.bufferParams[1].value, 1);
    EXPECT_EQ(record.bufferParams[2].name, "_Particles");
    EXPECT_EQ(record.bufferParams[2].value, 7);
}

TEST(ParserSubProgram, FilledRecordReleasesEverythingItOwns)
{
    // Leaks and double frees show under the sanitizers.
    auto* record = new ParserSubProgram();
    record->source = "#version 100\nvoid main() {}";
    Shadewright::ParserConstantBuffer buffer;
    buffer.name = "PerDraw";
    buffer.matrixParams.push_back({"_ObjectToWorld", 0, 0, 4});
    buffer.valueParams.push_back({"_Color", 1, 64, 4});
    buffer.size = 80;
    // Stores a copy, so the record and the local buffer each release their own strings and
    // vectors.
    record->constantBuffers.push_back(buffer);
    record->constantBufferBindings.push_back({"PerDraw", 2});
    record->textureParams.push_back({"_MainTex", 0, 0, 2});
    record->AddBufferParam(0, "_Data");
    delete record;

    delete new ParserSubProgram(); // never filled
}
