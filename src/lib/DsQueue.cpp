#include "lib/DsQueue.h"

#include <cstring>

#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"
#include "core/GCMark.h"
#include "lib/DsTableInternal.h"
#include "lib/DsText.h"

namespace {

constexpr int32_t kGrowth = 16;
// Dequeuing compacts the queue once its head reaches this and passes half the tail.
constexpr int32_t kCompactHead = 17;

CDsTable<CDS_Queue> s_queues;
using Common = CDsCommonBuiltins<CDS_Queue, s_queues>;

CDS_Queue* QueueArg(int argc, const RValue* args, int needed)
{
    return s_queues.FindArg(argc, args, needed);
}

TWL_BUILTIN(F_Create)
{
    RValue_MakeReal(result, s_queues.Create());
}

TWL_BUILTIN(F_Destroy)
{
    s_queues.DestroyArg(argc, args);
}

TWL_BUILTIN(F_Enqueue)
{
    // Unlike a push, an enqueue of nothing does nothing at all.
    if (argc < 2) return;
    CDS_Queue* queue = s_queues.Find(PTGetInt32(args, 0));
    for (int i = 1; queue && i < argc; ++i)
        if (!queue->Enqueue(&args[i])) return;
}

TWL_BUILTIN(F_Dequeue)
{
    if (CDS_Queue* queue = QueueArg(argc, args, 1)) queue->Dequeue(result);
}

TWL_BUILTIN(F_Head)
{
    const CDS_Queue* queue = QueueArg(argc, args, 1);
    if (queue && queue->Head()) Ds_CopyOut(result, queue->Head());
}

TWL_BUILTIN(F_Tail)
{
    const CDS_Queue* queue = QueueArg(argc, args, 1);
    if (queue && queue->Tail()) Ds_CopyOut(result, queue->Tail());
}

TWL_BUILTIN(F_Write)
{
    if (const CDS_Queue* queue = QueueArg(argc, args, 1)) RValue_MakeString(result, queue->WriteToString().c_str());
}

TWL_BUILTIN(F_Read)
{
    CDS_Queue* queue = QueueArg(argc, args, 2);
    if (!queue) return;
    const char* text = PTGetString(args, 1);
    queue->ReadFromString(text, argc == 3 && PTGetInt32(args, 2) >= 1);
}

constexpr BuiltinFunctionRow kFunctions[] = {
    {"ds_queue_create", F_Create, 0, 1},     {"ds_queue_destroy", F_Destroy, 1, 1},
    {"ds_queue_clear", Common::Clear, 1, 1}, {"ds_queue_copy", Common::Copy, 2, 1},
    {"ds_queue_size", Common::Size, 1, 1},   {"ds_queue_empty", Common::Empty, 1, 1},
    {"ds_queue_enqueue", F_Enqueue, -1, 1},  {"ds_queue_dequeue", F_Dequeue, 1, 1},
    {"ds_queue_head", F_Head, 1, 1},         {"ds_queue_tail", F_Tail, 1, 1},
    {"ds_queue_write", F_Write, 1, 1},       {"ds_queue_read", F_Read, 2, 1},
};

} // namespace

CDS_Queue::~CDS_Queue()
{
    Clear();
}

bool CDS_Queue::Enqueue(const RValue* value)
{
    if (m_tail >= m_capacity && !DsValues_Grow(&m_items, &m_capacity, int64_t(m_tail) + kGrowth)) return false;
    Ds_StoreCopy(m_proxy, &m_items[m_tail], value);
    ++m_tail;
    return true;
}

void CDS_Queue::Dequeue(RValue* result)
{
    RValue_Free(result);
    RValue_MakeUndefined(result);
    if (m_head == m_tail) return;
    *result = m_items[m_head];
    RValue_MakeReal(&m_items[m_head], 0.0);
    ++m_head;
    if (m_head < kCompactHead || m_head <= m_tail / 2) return;
    // Bits move: the slots left behind hold copies that own nothing of their own.
    const int32_t size = m_tail - m_head;
    std::memmove(m_items, &m_items[m_head], sizeof(RValue) * size_t(size));
    for (int32_t i = size; i < m_tail; ++i) RValue_MakeReal(&m_items[i], 0.0);
    m_tail = size;
    m_head = 0;
}

void CDS_Queue::Clear()
{
    DsValues_Free(&m_items, &m_capacity);
    m_head = 0;
    m_tail = 0;
    m_proxy.Release();
}

bool CDS_Queue::Assign(const CDS_Queue* source)
{
    if (source == this) return true;
    if (!DsValues_Assign(&m_items, &m_capacity, m_proxy, source->m_items, source->m_capacity, source->m_proxy))
        return false;
    m_tail = source->m_tail;
    m_head = source->m_head;
    return true;
}

void CDS_Queue::MarkValues(PTObjectBase* parent) const
{
    // Every slot, not just head..tail: a text may leave values before the head or past the tail,
    // and the queue releases them later, so they must stay alive as long as it holds them.
    for (int32_t i = 0; i < m_capacity; ++i) GC_MarkValue(&m_items[i], parent);
}

std::string CDS_Queue::WriteToString() const
{
    CDsTextWriter writer;
    writer.WriteInteger(DsText_CurrentVersion(DS_TEXT_QUEUE));
    writer.WriteInteger(m_tail);
    writer.WriteInteger(m_head);
    writer.WriteInteger(m_capacity);
    for (int32_t i = 0; i < m_capacity; ++i) writer.WriteValue(&m_items[i]);
    return writer.ToHexString();
}

bool CDS_Queue::ReadFromString(const char* text, bool legacy)
{
    CDsTextReader reader(text);
    if (!reader.ReadVersion(DS_TEXT_QUEUE, legacy)) return false;
    int32_t tail = 0;
    int32_t head = 0;
    int32_t capacity = 0;
    RValue* values = nullptr;
    // The head and tail index the item array, so they must lie within it before anything is read.
    const bool fits = reader.ReadInteger(&tail) && reader.ReadInteger(&head) && reader.ReadValueCount(&capacity) &&
                      head >= 0 && head <= tail && tail <= capacity;
    if (!fits || !reader.ReadValues(capacity, &values)) {
        DsText_ReportMalformed();
        return false;
    }
    Clear();
    m_items = values;
    m_capacity = capacity;
    m_tail = tail;
    m_head = head;
    Ds_TakeValues(m_proxy, m_items, m_capacity);
    return true;
}

CDsTable<CDS_Queue>& DsQueue_Table()
{
    return s_queues;
}

CDS_Queue* const* DsQueue_GetTable(int32_t* length)
{
    if (length) *length = s_queues.Length();
    return s_queues.Slots();
}

int32_t DsQueue_GetStats(int32_t* highest, int32_t* length)
{
    return s_queues.Stats(highest, length);
}

void DsQueue_Register()
{
    Function_AddTable(kFunctions);
}
