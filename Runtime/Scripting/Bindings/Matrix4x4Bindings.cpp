// Internal calls of KeltoEngine.Matrix4x4: inversion, transposition, the
// identity test, TRS and the projections of the engine's Matrix4x4f.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Core/Math/Matrix4x4f.h"

namespace
{
// A singular matrix (a zero pivot) gives the zero matrix.
Matrix4x4f Matrix4x4_Inverse(const Matrix4x4f* m)
{
    Matrix4x4f result;
    // The success flag is dropped here; Matrix4x4_Invert is the variant that returns it.
    InvertMatrix4x4General(*m, result);
    return result;
}

Matrix4x4f Matrix4x4_Transpose(const Matrix4x4f* m)
{
    Matrix4x4f result;
    TransposeMatrix4x4(*m, result);
    return result;
}

// Writes the inverse through out and returns whether the inversion succeeded, so a script can tell
// a singular matrix from a real result.
bool Matrix4x4_Invert(const Matrix4x4f* in, Matrix4x4f* out) { return InvertMatrix4x4General(*in, *out); }

// Compares with a tolerance of 0.00001, so small rounding errors left by earlier arithmetic still
// count as identity.
bool Matrix4x4_IsIdentity(const Matrix4x4f* m) { return m->IsIdentity(0.00001f); }

// The three inputs arrive by address and are dereferenced without a null test, so the managed side
// has to pass valid references.
Matrix4x4f Matrix4x4_TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale)
{
    Matrix4x4f result;
    result.SetTRS(*position, *rotation, *scale);
    return result;
}

Matrix4x4f Matrix4x4_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetOrtho(left, right, bottom, top, zNear, zFar);
    return result;
}

// The arguments go to SetPerspective unchecked and in the same order; range rules for the planes
// or aspect are not applied here.
Matrix4x4f Matrix4x4_Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetPerspective(fov, aspect, zNear, zFar);
    return result;
}
} // namespace

// Each stub below pairs a literal name with a function. Nothing ties the two together at compile
// time, so check the string when copying a stub.
void Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Inverse()
{
    RegisterInternalCall("KeltoEngine.Matrix4x4::INTERNAL_CALL_Inverse", &Matrix4x4_Inverse);
}

void Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Transpose()
{
    RegisterInternalCall("KeltoEngine.Matrix4x4::INTERNAL_CALL_Transpose", &Matrix4x4_Transpose);
}

void Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Invert()
{
    RegisterInternalCall("KeltoEngine.Matrix4x4::INTERNAL_CALL_Invert", &Matrix4x4_Invert);
}

void Register_KeltoEngine_Matrix4x4_get_isIdentity()
{
    RegisterInternalCall("KeltoEngine.Matrix4x4::get_isIdentity", &Matrix4x4_IsIdentity);
}

void Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_TRS()
{
    RegisterInternalCall("KeltoEngine.Matrix4x4::INTERNAL_CALL_TRS", &Matrix4x4_TRS);
}

void Register_KeltoEngine_Matrix4x4_Ortho()
{
    RegisterInternalCall("KeltoEngine.Matrix4x4::Ortho", &Matrix4x4_Ortho);
}

void Register_KeltoEngine_Matrix4x4_Perspective()
{
    RegisterInternalCall("KeltoEngine.Matrix4x4::Perspective", &Matrix4x4_Perspective);
}
