// The managed side of a glyph texture rebuild, above the fonts so that
// programs without scripts (tools, fuzz targets) do not pull the runtime in.
#include "Runtime/Scripting/RenderingBindings/FontScriptingNotification.h"

#include "Runtime/Text/Font.h"

#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

void InvokeManagedFontTextureRebuilt(Font& font)
{
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(&font);
    if (!wrapper)
        return;
    // Looked up at each rebuild (rare), so a reloaded domain is never asked
    // with a stale method.
    ScriptingInvocation invocation("KeltoEngine.dll", "KeltoEngine", "Font", "InvokeTextureRebuilt_Internal");
    if (invocation.method.IsNull())
        return;
    invocation.AddObject(wrapper);
    invocation.objectInstanceIDContextForException = font.GetInstanceID();
    invocation.Invoke();
}
