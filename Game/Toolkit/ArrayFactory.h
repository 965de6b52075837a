#pragma once
// Game.ArrayFactory: new two- and three-dimensional arrays of int, float and
// string (every element 0, 0.0 or null), and jagged arrays whose rows are
// all null.
//
// The runtime has no rank-2 or rank-3 arrays: an a x b array is a[i][j],
// every row allocated, so indexing reads as the multi-index form would and
// an index outside it raises IndexOutOfRangeException. A negative size
// raises OverflowException.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class ArrayFactory : public System::Object
{
    KELTO_MANAGED_CLASS(ArrayFactory, System::Object)

    KELTO_METHOD(public_static, Ref<Array<Array<int32_t>>>, NewInt2D, (int32_t a, int32_t b));
    KELTO_METHOD(public_static, Ref<Array<Array<Array<int32_t>>>>, NewInt3D, (int32_t a, int32_t b, int32_t c));
    KELTO_METHOD(public_static, Ref<Array<Array<float>>>, NewFloat2D, (int32_t a, int32_t b));
    KELTO_METHOD(public_static, Ref<Array<Array<Array<float>>>>, NewFloat3D, (int32_t a, int32_t b, int32_t c));
    KELTO_METHOD(public_static, Ref<Array<Array<System::String>>>, NewString2D, (int32_t a, int32_t b));
    KELTO_METHOD(public_static, Ref<Array<Array<Array<System::String>>>>, NewString3D,
                 (int32_t a, int32_t b, int32_t c));
    KELTO_METHOD(public_static, Ref<Array<Array<int32_t>>>, NewIntJagged, (int32_t a));
    KELTO_METHOD(public_static, Ref<Array<Array<float>>>, NewFloatJagged, (int32_t a));
    KELTO_METHOD(public_static, Ref<Array<Array<System::String>>>, NewStringJagged, (int32_t a));
};
} // namespace Game
