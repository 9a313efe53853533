#include "runner/builtins/VertexBufferRegistration.h"

#include "draw/VertexBuffer.h"
#include "runner/builtins/ReleaseMode.h"

void RegisterVertexBufferFunctions()
{
    VertexBuffer_RegisterFunctions();
    size_t count = 0;
    const VertexBuiltinPair* pairs = VertexBuffer_ReleaseModePairs(&count);
    for (size_t i = 0; i < count; ++i) Runner_AddReleaseModeBuiltin(pairs[i].name, pairs[i].checked, pairs[i].plain);
}
