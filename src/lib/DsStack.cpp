#include "lib/DsStack.h"

#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"
#include "core/GCMark.h"
#include "lib/DsTableInternal.h"
#include "lib/DsText.h"

namespace {

constexpr int32_t kGrowth = 16;

CDsTable<CDS_Stack> s_stacks;
using Common = CDsCommonBuiltins<CDS_Stack, s_stacks>;

CDS_Stack* StackArg(int argc, const RValue* args, int needed)
{
    return s_stacks.FindArg(argc, args, needed);
}

TWL_BUILTIN(F_Create)
{
    RValue_MakeReal(result, s_stacks.Create());
}

TWL_BUILTIN(F_Destroy)
{
    s_stacks.DestroyArg(argc, args);
}

TWL_BUILTIN(F_Push)
{
    // A stack with nothing to push is reported as a bad stack, as scripts have always seen it.
    if (argc < 2) {
        Ds_RaiseNoIndex();
        return;
    }
    CDS_Stack* stack = s_stacks.Find(PTGetInt32(args, 0));
    for (int i = 1; stack && i < argc; ++i)
        if (!stack->Push(&args[i])) return;
}

TWL_BUILTIN(F_Pop)
{
    if (CDS_Stack* stack = StackArg(argc, args, 1)) stack->Pop(result);
}

TWL_BUILTIN(F_Top)
{
    const CDS_Stack* stack = StackArg(argc, args, 1);
    if (stack && stack->Top()) Ds_CopyOut(result, stack->Top());
}

TWL_BUILTIN(F_Write)
{
    if (const CDS_Stack* stack = StackArg(argc, args, 1)) RValue_MakeString(result, stack->WriteToString().c_str());
}

TWL_BUILTIN(F_Read)
{
    CDS_Stack* stack = StackArg(argc, args, 2);
    if (!stack) return;
    const char* text = PTGetString(args, 1);
    stack->ReadFromString(text, argc == 3 && PTGetInt32(args, 2) >= 1);
}

constexpr BuiltinFunctionRow kFunctions[] = {
    {"ds_stack_create", F_Create, 0, 1},     {"ds_stack_destroy", F_Destroy, 1, 1},
    {"ds_stack_clear", Common::Clear, 1, 1}, {"ds_stack_copy", Common::Copy, 2, 1},
    {"ds_stack_size", Common::Size, 1, 1},   {"ds_stack_empty", Common::Empty, 1, 1},
    {"ds_stack_push", F_Push, -1, 1},        {"ds_stack_pop", F_Pop, 1, 1},
    {"ds_stack_top", F_Top, 1, 1},           {"ds_stack_write", F_Write, 1, 1},
    {"ds_stack_read", F_Read, 2, 1},
};

} // namespace

CDS_Stack::~CDS_Stack()
{
    Clear();
}

bool CDS_Stack::Push(const RValue* value)
{
    if (m_count >= m_capacity && !DsValues_Grow(&m_items, &m_capacity, int64_t(m_count) + kGrowth)) return false;
    Ds_StoreCopy(m_proxy, &m_items[m_count], value);
    ++m_count;
    return true;
}

void CDS_Stack::Pop(RValue* result)
{
    RValue_Free(result);
    RValue_MakeUndefined(result);
    if (m_count == 0) return;
    --m_count;
    *result = m_items[m_count];
    RValue_MakeReal(&m_items[m_count], 0.0);
}

void CDS_Stack::Clear()
{
    DsValues_Free(&m_items, &m_capacity);
    m_count = 0;
    m_proxy.Release();
}

bool CDS_Stack::Assign(const CDS_Stack* source)
{
    if (source == this) return true;
    if (!DsValues_Assign(&m_items, &m_capacity, m_proxy, source->m_items, source->m_capacity, source->m_proxy))
        return false;
    m_count = source->m_count;
    return true;
}

void CDS_Stack::MarkValues(PTObjectBase* parent) const
{
    for (int32_t i = 0; i < m_count; ++i) GC_MarkValue(&m_items[i], parent);
}

std::string CDS_Stack::WriteToString() const
{
    return DsText_WriteValueRun(DS_TEXT_STACK, m_items, m_count);
}

bool CDS_Stack::ReadFromString(const char* text, bool legacy)
{
    int32_t count = 0;
    RValue* values = nullptr;
    if (!DsText_ReadValueRun(text, legacy, DS_TEXT_STACK, &values, &count)) return false;
    Clear();
    m_items = values;
    m_capacity = count;
    m_count = count;
    Ds_TakeValues(m_proxy, m_items, m_count);
    return true;
}

CDsTable<CDS_Stack>& DsStack_Table()
{
    return s_stacks;
}

CDS_Stack* const* DsStack_GetTable(int32_t* length)
{
    if (length) *length = s_stacks.Length();
    return s_stacks.Slots();
}

int32_t DsStack_GetStats(int32_t* highest, int32_t* length)
{
    return s_stacks.Stats(highest, length);
}

void DsStack_Register()
{
    Function_AddTable(kFunctions);
}
