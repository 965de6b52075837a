#pragma once
// ChannelBindings: which vertex channel feeds each vertex input a program
// reads. Targets are vertex components (1 position, 2 colour, 3 normal, 4 all
// texture coordinates, 5 and up the texture coordinates of each stage); sources
// are the six shader channels (ShaderChannel). A plain 40-byte record, copied
// whole into command streams and used as a cache key by back ends.

#include <cstdint>

enum VertexComponent : int32_t
{
    kVertexCompNone = 0,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4,
    kVertexCompTexCoord0 = 5, // 5 .. 12: one per texture stage
    kVertexCompTangent = 7,   // shares the slot of stage 2's coordinates
    kVertexComponentCount = 29,
};

struct ChannelBindings
{
    uint32_t targetMask;                     // bit t: component t is read
    uint32_t sourceMask;                     // bit c: channel c is used
    int8_t sourceOf[kVertexComponentCount];  // per component its channel, -1 none
    bool isDefault;                          // every binding is a default pair

    // Starts reset.
    ChannelBindings() { Reset(); }

    // Masks 0, every component unbound, default.
    void Reset();
    // Feeds component from channel (component 0 only marks the channel as
    // used). Stays default only while every pair is a default one (channel ->
    // component: 0 -> 1, 1 -> 3, 2 -> 2, 3 -> 5, 4 -> 6, 5 -> 7). Channels
    // outside 0..31 and components outside 0..28 are ignored.
    void Bind(int channel, int component);
    // Unbinds component and recomputes the default flag over all components.
    void Unbind(int component);

    // The channel feeding component, -1 when none.
    int GetSourceChannel(int component) const;
    // The component a channel feeds by default; kVertexCompNone for others.
    static int GetDefaultComponent(int channel);
};

static_assert(sizeof(ChannelBindings) == 40);

// The shader channel named name ("VERTEX", "NORMAL", "COLOR", "TEXCOORD",
// "TEXCOORD1", "TANGENT"), compared after ASCII upper-casing; -1 for any other
// name and for null.
int ShaderChannelFromName(const char* name);
