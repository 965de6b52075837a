/*
 * Moves the manager's script references and assembly names to and from serialized data, and starts
 * the assembly load once that data is in. Transfer goes through a temporary list of references,
 * because m_Scripts itself holds bare instance IDs. AwakeAfterLoad has to follow a reading
 * Transfer, since the load step works from the fields filled there.
 */
#include "Runtime/Scripting/AotrunManager.h"

#include "Runtime/Scripting/ScriptAsset.h"

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Transfer/TransferFunctions.h"

#include <vector>

namespace
{
// m_Scripts as the file holds it: a "set" of script references.
struct ScriptAssetReferenceSet
{
    static constexpr const char* kTypeName = "set";
    static constexpr size_t kMinStreamSize = 4;

    std::vector<PPtr<ScriptAsset>> references;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(references, kMetaNone);
    }
};
} // namespace

AotrunManager::AotrunManager(MemLabel label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

AotrunManager::~AotrunManager() = default;

void AotrunManager::AwakeAfterLoad(AwakeMode) { LoadAssembliesAndClasses(); }

template<class TransferFunction>
void AotrunManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);

    // Filled from m_Scripts whatever the direction, so that a write or a remap has the current IDs
    // to work on.
    ScriptAssetReferenceSet scripts;
    scripts.references.reserve(m_Scripts.size());
    for (int32_t instanceID : m_Scripts)
        scripts.references.emplace_back(instanceID);
    transfer.Transfer(scripts, "m_Scripts");
    // Other transfers, such as a write, leave m_Scripts untouched. Because the target is a set,
    // repeated references collapse: IDs 5, 9 and 5 end up as two entries.
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapping())
    {
        // Read and remapped IDs go back into the ordered set.
        m_Scripts.clear();
        for (const PPtr<ScriptAsset>& reference : scripts.references)
            m_Scripts.insert(reference.GetInstanceID());
    }

    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AotrunManager)
KELTO_IMPLEMENT_OBJECT(AotrunManager)

AotrunManager* GetAotrunManager()
{
    return dynamic_cast<AotrunManager*>(GetManagerPtrFromContext(ManagerContext::kAotrunManager));
}
