#pragma once
// Game.RecordBundle: one main record (a FullRecord, set once), two record
// collections, a value holder and a picture fetched from textureAddress.
// Game.ValueHolder holds one value through an overridable setter.
//
// Pictures: LoadTexture makes a loader (RecordBundleTextureLoader) the caller
// advances. Texture answers the picture as it is; when there is none yet and
// an address is set, it also makes a loader, which it does not run (the
// bundle has no coroutine runner): it keeps it in textureLoader for the
// caller to advance.
//
// Thread: main thread only.

#include "Game/DataIO/RecordTables.h"

namespace Game
{
class ValueHolder : public System::Object
{
    KELTO_MANAGED_CLASS(ValueHolder, System::Object)

    KELTO_FIELD(public, Ref<System::Object>, value);

    KELTO_METHOD(public_virtual, void, SetValue, (Ref<System::Object> newValue));
    KELTO_METHOD(public, Ref<System::Object>, GetValue, ());
};

// The holder a bundle makes: its setter only calls the base one.
class BundleValueHolder : public ValueHolder
{
    KELTO_MANAGED_CLASS(BundleValueHolder, ValueHolder)

    void SetValue(Ref<System::Object> newValue) override;
};

class RecordBundle : public System::Object
{
    KELTO_MANAGED_CLASS(RecordBundle, System::Object)

    using Row = Array<System::String>;

    KELTO_FIELD(public, Ref<System::String>, textureAddress);
    KELTO_FIELD(public, Ref<KeltoEngine::Texture2D>, texture);
    KELTO_FIELD(public, Ref<FullRecord>, mainRecord);
    KELTO_FIELD(public, int32_t, bundleKind);
    KELTO_FIELD(public, Ref<ValueHolder>, holder);
    KELTO_FIELD(public, Ref<RecordCollection>, firstCollection);
    KELTO_FIELD(public, Ref<RecordCollection>, secondCollection);
    // The loader the last Texture call made, for the caller to advance; null
    // until then.
    KELTO_FIELD(public, Ref<System::Collections::IEnumerator>, textureLoader);

    KELTO_CTOR(public, (Ref<Array<int32_t>> firstCapacities, Ref<Array<int32_t>> secondCapacities));
    // Reads row into a new main record, only while there is none.
    KELTO_METHOD(public, void, SetMainRecord, (Ref<Row> row));
    // The main record's short form, or null without a main record.
    KELTO_METHOD(public, Ref<Game::ShortRecord>, ShortRecord, ());
    KELTO_METHOD(public, void, SetHolderValue, (Ref<System::Object> newValue));
    KELTO_METHOD(public, Ref<ValueHolder>, Holder, ());
    KELTO_METHOD(public, Ref<System::Collections::IEnumerator>, LoadTexture, ());
    KELTO_METHOD(public, Ref<KeltoEngine::Texture2D>, Texture, ());
};
} // namespace Game
