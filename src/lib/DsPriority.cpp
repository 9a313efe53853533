#include "lib/DsPriority.h"

#include "core/ArgumentGetters.h"
#include "core/Compare.h"
#include "core/FunctionTable.h"
#include "core/GCMark.h"
#include "lib/DsTableInternal.h"
#include "lib/DsText.h"

namespace {

constexpr int32_t kGrowth = 16;

CDsTable<CDS_Priority> s_priorities;
using Common = CDsCommonBuiltins<CDS_Priority, s_priorities>;

CDS_Priority* PriorityArg(int argc, const RValue* args, int needed)
{
    return s_priorities.FindArg(argc, args, needed);
}

TWL_BUILTIN(F_Create)
{
    RValue_MakeReal(result, s_priorities.Create());
}

TWL_BUILTIN(F_Destroy)
{
    s_priorities.DestroyArg(argc, args);
}

TWL_BUILTIN(F_Add)
{
    if (CDS_Priority* queue = PriorityArg(argc, args, 3)) queue->Add(&args[1], &args[2]);
}

TWL_BUILTIN(F_ChangePriority)
{
    CDS_Priority* queue = PriorityArg(argc, args, 3);
    if (!queue) return;
    const int32_t i = queue->FindValue(&args[1]);
    if (i >= 0) queue->SetPriority(i, &args[2]);
}

TWL_BUILTIN(F_FindPriority)
{
    const CDS_Priority* queue = PriorityArg(argc, args, 2);
    if (!queue) return;
    const int32_t i = queue->FindValue(&args[1]);
    if (i >= 0) Ds_CopyOut(result, queue->PriorityAt(i));
}

TWL_BUILTIN(F_DeleteValue)
{
    CDS_Priority* queue = PriorityArg(argc, args, 2);
    if (!queue) return;
    const int32_t i = queue->FindValue(&args[1]);
    if (i >= 0) queue->DeleteAt(i, nullptr);
}

// The delete forms give the real 0 for an empty queue, the find forms undefined.
void TakeBest(RValue* result, int argc, const RValue* args, bool maximum, bool remove)
{
    if (remove) RValue_MakeReal(result, 0.0);
    CDS_Priority* queue = PriorityArg(argc, args, 1);
    if (!queue) return;
    const int32_t i = maximum ? queue->FindMax() : queue->FindMin();
    if (i < 0) return;
    if (remove)
        queue->DeleteAt(i, result);
    else
        Ds_CopyOut(result, queue->ValueAt(i));
}

TWL_BUILTIN(F_DeleteMin)
{
    TakeBest(result, argc, args, false, true);
}

TWL_BUILTIN(F_FindMin)
{
    TakeBest(result, argc, args, false, false);
}

TWL_BUILTIN(F_DeleteMax)
{
    TakeBest(result, argc, args, true, true);
}

TWL_BUILTIN(F_FindMax)
{
    TakeBest(result, argc, args, true, false);
}

TWL_BUILTIN(F_Write)
{
    if (const CDS_Priority* queue = PriorityArg(argc, args, 1))
        RValue_MakeString(result, queue->WriteToString().c_str());
}

TWL_BUILTIN(F_Read)
{
    CDS_Priority* queue = PriorityArg(argc, args, 2);
    if (!queue) return;
    const char* text = PTGetString(args, 1);
    queue->ReadFromString(text, argc == 3 && PTGetInt32(args, 2) >= 1);
}

constexpr BuiltinFunctionRow kFunctions[] = {
    {"ds_priority_create", F_Create, 0, 1},
    {"ds_priority_destroy", F_Destroy, 1, 1},
    {"ds_priority_clear", Common::Clear, 1, 1},
    {"ds_priority_copy", Common::Copy, 2, 1},
    {"ds_priority_size", Common::Size, 1, 1},
    {"ds_priority_empty", Common::Empty, 1, 1},
    {"ds_priority_add", F_Add, 3, 1},
    {"ds_priority_change_priority", F_ChangePriority, 3, 1},
    {"ds_priority_find_priority", F_FindPriority, 2, 1},
    {"ds_priority_delete_value", F_DeleteValue, 2, 1},
    {"ds_priority_delete_min", F_DeleteMin, 1, 1},
    {"ds_priority_find_min", F_FindMin, 1, 1},
    {"ds_priority_delete_max", F_DeleteMax, 1, 1},
    {"ds_priority_find_max", F_FindMax, 1, 1},
    {"ds_priority_write", F_Write, 1, 1},
    {"ds_priority_read", F_Read, 2, 1},
};

} // namespace

CDS_Priority::~CDS_Priority()
{
    Clear();
}

bool CDS_Priority::Add(const RValue* value, const RValue* priority)
{
    if (m_count >= m_capacity) {
        const int64_t wanted = int64_t(m_count) + kGrowth;
        // Both arrays keep the same capacity; a failure in the second leaves the first larger,
        // which only wastes slots.
        int32_t valueCapacity = m_capacity;
        if (!DsValues_Grow(&m_values, &valueCapacity, wanted) ||
            !DsValues_Grow(&m_priorities, &m_priorityCapacity, wanted))
            return false;
        m_capacity = valueCapacity;
    }
    Ds_StoreCopy(m_proxy, &m_values[m_count], value);
    Ds_StoreCopy(m_proxy, &m_priorities[m_count], priority);
    ++m_count;
    return true;
}

int32_t CDS_Priority::FindValue(const RValue* value) const
{
    const double precision = Ds_Precision();
    for (int32_t i = 0; i < m_count; ++i)
        if (PTCompareVal(&m_values[i], value, precision, false) == COMPARE_EQUAL) return i;
    return -1;
}

int32_t CDS_Priority::FindBest(int direction) const
{
    if (m_count == 0) return -1;
    const double precision = Ds_Precision();
    int32_t best = 0;
    for (int32_t i = 1; i < m_count; ++i)
        if (PTCompareVal(&m_priorities[i], &m_priorities[best], precision, false) == direction) best = i;
    return best;
}

void CDS_Priority::SetPriority(int32_t i, const RValue* priority)
{
    Ds_StoreCopy(m_proxy, &m_priorities[i], priority);
}

void CDS_Priority::DeleteAt(int32_t i, RValue* taken)
{
    if (taken) {
        RValue_Free(taken);
        *taken = m_values[i];
    } else {
        RValue_Free(&m_values[i]);
    }
    RValue_Free(&m_priorities[i]);
    const int32_t last = m_count - 1;
    m_values[i] = m_values[last];
    m_priorities[i] = m_priorities[last];
    RValue_MakeReal(&m_values[last], 0.0);
    RValue_MakeReal(&m_priorities[last], 0.0);
    --m_count;
}

void CDS_Priority::Clear()
{
    DsValues_Free(&m_values, &m_capacity);
    DsValues_Free(&m_priorities, &m_priorityCapacity);
    m_count = 0;
    m_proxy.Release();
}

bool CDS_Priority::Assign(const CDS_Priority* source)
{
    if (source == this) return true;
    if (!DsValues_Assign(&m_values, &m_capacity, m_proxy, source->m_values, source->m_capacity, source->m_proxy) ||
        !DsValues_Assign(&m_priorities, &m_priorityCapacity, m_proxy, source->m_priorities, source->m_priorityCapacity,
                         source->m_proxy)) {
        // Half a copy would pair values with the wrong priorities.
        Clear();
        return false;
    }
    m_count = source->m_count;
    return true;
}

void CDS_Priority::MarkValues(PTObjectBase* parent) const
{
    for (int32_t i = 0; i < m_count; ++i) {
        GC_MarkValue(&m_values[i], parent);
        GC_MarkValue(&m_priorities[i], parent);
    }
}

std::string CDS_Priority::WriteToString() const
{
    CDsTextWriter writer;
    writer.WriteInteger(DsText_CurrentVersion(DS_TEXT_PRIORITY));
    writer.WriteInteger(m_count);
    for (int32_t i = 0; i < m_count; ++i) writer.WriteValue(&m_priorities[i]);
    for (int32_t i = 0; i < m_count; ++i) writer.WriteValue(&m_values[i]);
    return writer.ToHexString();
}

bool CDS_Priority::ReadFromString(const char* text, bool legacy)
{
    CDsTextReader reader(text);
    if (!reader.ReadVersion(DS_TEXT_PRIORITY, legacy)) return false;
    int32_t count = 0;
    RValue* priorities = nullptr;
    RValue* values = nullptr;
    if (!reader.ReadValueCount(&count) || !reader.ReadValues(count, &priorities)) {
        DsText_ReportMalformed();
        return false;
    }
    if (!reader.ReadValues(count, &values)) {
        int32_t capacity = count;
        DsValues_Free(&priorities, &capacity);
        DsText_ReportMalformed();
        return false;
    }
    Clear();
    m_values = values;
    m_priorities = priorities;
    m_capacity = count;
    m_priorityCapacity = count;
    m_count = count;
    Ds_TakeValues(m_proxy, m_values, m_count);
    Ds_TakeValues(m_proxy, m_priorities, m_count);
    return true;
}

CDsTable<CDS_Priority>& DsPriority_Table()
{
    return s_priorities;
}

CDS_Priority* const* DsPriority_GetTable(int32_t* length)
{
    if (length) *length = s_priorities.Length();
    return s_priorities.Slots();
}

int32_t DsPriority_GetStats(int32_t* highest, int32_t* length)
{
    return s_priorities.Stats(highest, length);
}

void DsPriority_Register()
{
    Function_AddTable(kFunctions);
}
