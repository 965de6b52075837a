/*
 * Builds a bundle's parts and gives access to them. The constructor makes the holder and both
 * collections, while the main record and the picture arrive later, through SetMainRecord and a
 * texture loader. The loader keeps a reference to the bundle and writes the picture into its
 * texture field, where Texture finds it on a later call.
 */
#include "Game/DataIO/RecordBundle.h"

#include "Game/DataIO/RecordTextureLoaders.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void ValueHolder::SetValue(Ref<System::Object> newValue) { value = newValue; }

Ref<System::Object> ValueHolder::GetValue() { return value; }

void BundleValueHolder::SetValue(Ref<System::Object> newValue) { ValueHolder::SetValue(newValue); }

void RecordBundle::ctor(Ref<Array<int32_t>> firstCapacities, Ref<Array<int32_t>> secondCapacities)
{
    bundleKind = 2;
    holder = New<BundleValueHolder>();
    firstCollection = New<RecordCollection>(firstCapacities);
    secondCollection = New<RecordCollection>(secondCapacities);
}

void RecordBundle::SetMainRecord(Ref<Row> row)
{
    if (mainRecord)
        return;
    // Kept only once read: a row that raises leaves the bundle without one.
    Ref<FullRecord> record = New<FullRecord>();
    record->SetValues(row);
    mainRecord = record;
}

Ref<Game::ShortRecord> RecordBundle::ShortRecord()
{
    if (!mainRecord)
        return nullptr;
    return mainRecord->ToShortRecord();
}

void RecordBundle::SetHolderValue(Ref<System::Object> newValue) { holder->SetValue(newValue); }

Ref<ValueHolder> RecordBundle::Holder() { return holder; }

Ref<System::Collections::IEnumerator> RecordBundle::LoadTexture()
{
    Ref<RecordBundleTextureLoader> loader = New<RecordBundleTextureLoader>();
    loader->bundle = this;
    return Cast<System::Collections::IEnumerator>(loader);
}

Ref<KeltoEngine::Texture2D> RecordBundle::Texture()
{
    // Making the loader starts no request; its first MoveNext does, so this call still answers
    // null. Each call with an address but no picture replaces textureLoader, so a caller part-way
    // through one loader must hold its own reference to it.
    if (!texture && !System::String::IsNullOrEmpty(textureAddress.Get()))
        textureLoader = LoadTexture();
    return texture;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ValueHolder, "Assembly-CSharp", "Game", "ValueHolder") {}
KELTO_REGISTER_CLASS(Game::BundleValueHolder, "Assembly-CSharp", "Game", "BundleValueHolder") {}
KELTO_REGISTER_CLASS(Game::RecordBundle, "Assembly-CSharp", "Game", "RecordBundle") {}
