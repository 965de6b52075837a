// The clip's transfer routine: rotation curves stored compressed or not, the
// muscle clip placed in the clip's own allocator, and the checks that keep a
// bad file from costing unbounded memory or leaving a half-read muscle clip.
#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Animation/Constants/ClipMuscleTransfer.h"

#include "Runtime/Meshes/CompressedAnimationCurve.h"

#include "Runtime/Objects/MathTransfer.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"


namespace
{
// Meta flag of the two leading bools in the type tree.
constexpr uint32_t kMetaClipFlag = 16;

// The fixed parts of a muscle clip's records and the padding of its arrays.
constexpr size_t kMuscleClipFixedBytes = sizeof(vorlix::ClipMuscleConstant) + sizeof(vorlix::Clip) +
                                         sizeof(vorlix::ValueArrayConstant) + 8 * 16;
} // namespace

template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    using CompressedList = std::vector<CompressedAnimationCurve>;
    if constexpr (TransferFunction::IsWriting())
    {
        CompressedList compressed;
        if (m_Compressed)
        {
            List<QuaternionCurve> none;
            transfer.Transfer(none, "m_RotationCurves", kMetaHidden);
            CompressRotationCurves(compressed);
        }
        else
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kMetaHidden);
        }
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHidden);
    }
    else if constexpr (TransferFunction::IsReading())
    {
        CompressedList compressed;
        if (m_Compressed)
        {
            // The writer fills one list only. Plain curves beside an empty
            // compressed list (a description given to the data builder, which
            // compresses them when it writes) are kept rather than lost.
            List<QuaternionCurve> plain;
            transfer.Transfer(plain, "m_RotationCurves", kMetaHidden);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHidden);
            if (compressed.empty())
                m_RotationCurves.swap(plain);
            else
                DecompressRotationCurves(compressed);
        }
        else
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kMetaHidden);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHidden);
        }
    }
    else if constexpr (TransferFunction::IsBuildingTypeTree())
    {
        List<QuaternionCurve> rotations;
        CompressedList compressed;
        transfer.Transfer(rotations, "m_RotationCurves", kMetaHidden);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHidden);
    }
}

template<class TransferFunction>
void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
    {
        // A muscle clip holds no references.
    }
    else if constexpr (TransferFunction::IsBuildingTypeTree())
    {
        vorlix::ClipMuscleConstant defaults;
        transfer.Transfer(defaults, "m_MuscleClip");
    }
    else
    {
        ConstantTransfer::AllocatorScope scope(transfer, m_Allocator);
        if (m_MuscleClip == nullptr)
        {
            if constexpr (TransferFunction::IsReading())
                MakeMuscleClip(ConstantTransfer::CapReservation(m_MuscleClipSize, transfer, kMuscleClipFixedBytes));
            else
                MakeMuscleClip(m_MuscleClipSize);
        }
        if (m_MuscleClip == nullptr)
        {
            // No memory: the fields still pass, into a default that is dropped.
            vorlix::ClipMuscleConstant dropped;
            transfer.Transfer(dropped, "m_MuscleClip");
            return;
        }
        transfer.Transfer(*m_MuscleClip, "m_MuscleClip");
        if constexpr (TransferFunction::IsReading())
        {
            const bool shortRead = transfer.GetCachedReader().HasError();
            if (shortRead || !ConstantTransfer::ValidateClipMuscleConstant(*m_MuscleClip, GetInstanceID()))
            {
                LogWithMode(FormatString("The animation clip '%s' holds a muscle clip that %s; the clip keeps none.",
                                         GetName(), shortRead ? "ends early" : "cannot be used"),
                            kModeError, GetInstanceID(), __LINE__);
                DropMuscleClip();
            }
        }
    }
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AnimationType, "m_AnimationType");
    transfer.Transfer(m_Compressed, "m_Compressed", kMetaClipFlag);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kMetaClipFlag);
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kMetaHidden);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kMetaHidden);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kMetaHidden);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kMetaHidden);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    TransferMuscleClip(transfer);
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    transfer.Transfer(m_Events, "m_Events", kMetaHidden);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AnimationClip)
