/*
 * Two templates do the work for the full arrays: Rows allocates an outer array and each of its
 * rows, and Blocks fills its outer array with results of Rows. The public functions only choose
 * the element type. The jagged ones allocate the outer array alone, so a caller has to store a row
 * before indexing into it.
 */
#include "Game/Toolkit/ArrayFactory.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
namespace
{
// a rows of b elements each; sizes are checked before anything is made.
template<class E>
Ref<Array<Array<E>>> Rows(int32_t a, int32_t b)
{
    // Both sizes are tested up front, because with a = 0 the loop makes no row and a negative b
    // would go unnoticed: (0, -1) raises here.
    if (a < 0 || b < 0)
        Raise<System::OverflowException>("Arithmetic operation resulted in an overflow.");
    Ref<Array<Array<E>>> rows = Array<Array<E>>::New(a);
    for (int32_t i = 0; i < a; ++i)
        rows[i] = Array<E>::New(b);
    return rows;
}

template<class E>
Ref<Array<Array<Array<E>>>> Blocks(int32_t a, int32_t b, int32_t c)
{
    // Rows would catch a negative b or c only if a is at least 1, so (0, 2, -1) needs this test to
    // raise.
    if (a < 0 || b < 0 || c < 0)
        Raise<System::OverflowException>("Arithmetic operation resulted in an overflow.");
    // Sizes 2, 3, 4 make one outer array, 2 blocks and 6 rows of 4 elements.
    Ref<Array<Array<Array<E>>>> blocks = Array<Array<Array<E>>>::New(a);
    for (int32_t i = 0; i < a; ++i)
        blocks[i] = Rows<E>(b, c);
    return blocks;
}
} // namespace

Ref<Array<Array<int32_t>>> ArrayFactory::NewInt2D(int32_t a, int32_t b) { return Rows<int32_t>(a, b); }
Ref<Array<Array<Array<int32_t>>>> ArrayFactory::NewInt3D(int32_t a, int32_t b, int32_t c)
{
    return Blocks<int32_t>(a, b, c);
}
Ref<Array<Array<float>>> ArrayFactory::NewFloat2D(int32_t a, int32_t b) { return Rows<float>(a, b); }
Ref<Array<Array<Array<float>>>> ArrayFactory::NewFloat3D(int32_t a, int32_t b, int32_t c)
{
    return Blocks<float>(a, b, c);
}
Ref<Array<Array<System::String>>> ArrayFactory::NewString2D(int32_t a, int32_t b) { return Rows<System::String>(a, b); }
Ref<Array<Array<Array<System::String>>>> ArrayFactory::NewString3D(int32_t a, int32_t b, int32_t c)
{
    return Blocks<System::String>(a, b, c);
}
Ref<Array<Array<int32_t>>> ArrayFactory::NewIntJagged(int32_t a) { return Array<Array<int32_t>>::New(a); }
Ref<Array<Array<float>>> ArrayFactory::NewFloatJagged(int32_t a) { return Array<Array<float>>::New(a); }
Ref<Array<Array<System::String>>> ArrayFactory::NewStringJagged(int32_t a) { return Array<Array<System::String>>::New(a); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ArrayFactory, "Assembly-CSharp", "Game", "ArrayFactory") {}
