/*
 * Implements the script list type, the ds_list_* built-ins over it and the calls that other
 * subsystems use. A built-in looks its list up by index in one shared table, s_lists, and hands
 * the work to a CDS_List method, which keeps the elements in one growable block of script values.
 * Creating and destroying through the built-ins, and clearing, hold DsMutex, and these calls nest:
 * destroying a list clears it, which takes the same mutex again on the same thread. Marked
 * elements tie lists to other containers, so a clear can reach further lists and even come back to
 * the one it started from.
 */
#include "lib/DsList.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/ArgumentGetters.h"
#include "core/Compare.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/GCMark.h"
#include "core/Random.h"
#include "lib/DsTableInternal.h"
#include "lib/DsText.h"
#include "platform/Mutex.h"

namespace {

constexpr int32_t kInsertGrowth = 16;
constexpr int32_t kSetGrowth = 16;
constexpr int32_t kAddGrowthMinimum = 16;
constexpr int32_t kShuffleRounds = 8;

CDsTable<CDS_List> s_lists;
using Common = CDsCommonBuiltins<CDS_List, s_lists>;

// Gives null when the lookup fails, so callers touch args up to needed only after testing the
// result.
CDS_List* ListArg(int argc, const RValue* args, int needed)
{
    return s_lists.FindArg(argc, args, needed);
}

TWL_BUILTIN(F_Create)
{
    RValue_MakeReal(result, double(DsListCreate()));
}

TWL_BUILTIN(F_Destroy)
{
    if (!Ds_HasArgs(argc, 1)) return;
    const int32_t index = PTGetInt32(args, 0);
    // A destroyed list inside the table is left alone; only an index never handed out is an error.
    if (index < 0 || index >= s_lists.Length()) {
        Ds_RaiseNoIndex();
        return;
    }
    MutexGuard lock(DsMutex_Get());
    DsList_DestroyIndex(index);
}

TWL_BUILTIN(F_Add)
{
    // A list with nothing to add is reported as a bad list, as scripts have always seen it.
    if (argc < 2) {
        Ds_RaiseNoIndex();
        return;
    }
    CDS_List* list = s_lists.Find(PTGetInt32(args, 0));
    // Values go in one by one; when one cannot be added the loop stops and those before it stay in
    // the list.
    for (int i = 1; list && i < argc; ++i)
        if (!list->Add(&args[i])) return;
}

TWL_BUILTIN(F_Insert)
{
    if (CDS_List* list = ListArg(argc, args, 3)) list->Insert(PTGetInt32(args, 1), &args[2]);
}

TWL_BUILTIN(F_Replace)
{
    if (CDS_List* list = ListArg(argc, args, 3)) list->Replace(PTGetInt32(args, 1), &args[2]);
}

TWL_BUILTIN(F_Delete)
{
    if (CDS_List* list = ListArg(argc, args, 2)) list->Delete(PTGetInt32(args, 1));
}

TWL_BUILTIN(F_FindIndex)
{
    if (const CDS_List* list = ListArg(argc, args, 2)) RValue_MakeReal(result, list->FindIndex(&args[1]));
}

TWL_BUILTIN(F_FindValue)
{
    const CDS_List* list = ListArg(argc, args, 2);
    if (!list) return;
    // A position outside the list leaves result as it came in.
    if (const RValue* element = list->GetPtr(PTGetInt32(args, 1))) Ds_CopyOut(result, element);
}

void IsMarked(RValue* result, int argc, const RValue* args, uint32_t mark)
{
    const CDS_List* list = ListArg(argc, args, 2);
    if (!list) return;
    // The marks are bits of the element's kind word beside its value kind, so a single AND
    // answers. Outside the list, result is not written.
    if (const RValue* element = list->GetPtr(PTGetInt32(args, 1))) RValue_MakeBool(result, (element->kind & mark) != 0);
}

TWL_BUILTIN(F_IsMap)
{
    IsMarked(result, argc, args, DS_MARK_MAP);
}

TWL_BUILTIN(F_IsList)
{
    IsMarked(result, argc, args, DS_MARK_LIST);
}

void MarkAs(RValue* result, int argc, const RValue* args, uint32_t mark)
{
    const CDS_List* list = ListArg(argc, args, 2);
    if (!list) return;
    RValue* element = list->GetPtr(PTGetInt32(args, 1));
    if (!element) {
        RValue_MakeReal(result, -1.0);
        return;
    }
    // From here on the list owns the container that this element names, and clearing the list
    // destroys it too.
    element->kind |= mark;
    Ds_CopyOut(result, element);
}

TWL_BUILTIN(F_MarkAsList)
{
    MarkAs(result, argc, args, DS_MARK_LIST);
}

TWL_BUILTIN(F_MarkAsMap)
{
    MarkAs(result, argc, args, DS_MARK_MAP);
}

TWL_BUILTIN(F_Sort)
{
    if (CDS_List* list = ListArg(argc, args, 2)) list->Sort(PTGetBool(args, 1));
}

TWL_BUILTIN(F_Shuffle)
{
    if (CDS_List* list = ListArg(argc, args, 1)) list->Shuffle();
}

TWL_BUILTIN(F_Write)
{
    if (const CDS_List* list = ListArg(argc, args, 1)) RValue_MakeString(result, list->WriteToString().c_str());
}

TWL_BUILTIN(F_Read)
{
    CDS_List* list = ListArg(argc, args, 1);
    if (!list || argc < 2) return;
    const char* text = PTGetString(args, 1);
    // The legacy form applies only with exactly three arguments and a third of 1 or more.
    const bool legacy = argc == 3 && PTGetInt32(args, 2) >= 1;
    list->ReadFromString(text, legacy);
}

// The three set built-ins: previous receives the old value when given.
void SetAt(int argc, const RValue* args, RValue* previous, bool raiseNegative)
{
    CDS_List* list = ListArg(argc, args, 3);
    if (!list) return;
    // Negative positions are stopped here because CDS_List::Set has no lower check of its own;
    // there is no upper check, since a set past the end extends the list.
    const int32_t position = PTGetInt32(args, 1);
    if (position < 0) {
        if (raiseNegative)
            PTError("DS_LIST index is negative (%d)\n", position);
        else
            g_ErrorConsole->Output("LIST %d index is negative (%d)\n", PTGetInt32(args, 0), position);
        return;
    }
    list->Set(position, &args[2], previous);
}

TWL_BUILTIN(F_Set)
{
    SetAt(argc, args, nullptr, false);
}

TWL_BUILTIN(F_SetPost)
{
    // The result is what the slot held before the write.
    SetAt(argc, args, result, true);
}

TWL_BUILTIN(F_SetPre)
{
    // The result is the new value, copied before the lookup, so it is set even when the write is
    // then turned down.
    if (argc >= 3) Ds_CopyOut(result, &args[2]);
    SetAt(argc, args, nullptr, true);
}

// ds_list_add has -1 in its third column because it takes as many values as the script passes.
constexpr BuiltinFunctionRow kFunctions[] = {
    {"ds_list_create", F_Create, 0, 1},
    {"ds_list_destroy", F_Destroy, 1, 1},
    {"ds_list_clear", Common::Clear, 1, 1},
    {"ds_list_copy", Common::Copy, 2, 1},
    {"ds_list_size", Common::Size, 1, 1},
    {"ds_list_empty", Common::Empty, 1, 1},
    {"ds_list_add", F_Add, -1, 1},
    {"ds_list_insert", F_Insert, 3, 1},
    {"ds_list_replace", F_Replace, 3, 1},
    {"ds_list_delete", F_Delete, 2, 1},
    {"ds_list_find_index", F_FindIndex, 2, 1},
    {"ds_list_find_value", F_FindValue, 2, 1},
    {"ds_list_is_map", F_IsMap, 2, 1},
    {"ds_list_is_list", F_IsList, 2, 1},
    {"ds_list_mark_as_list", F_MarkAsList, 2, 1},
    {"ds_list_mark_as_map", F_MarkAsMap, 2, 1},
    {"ds_list_sort", F_Sort, 2, 1},
    {"ds_list_shuffle", F_Shuffle, 1, 1},
    {"ds_list_write", F_Write, 1, 1},
    {"ds_list_read", F_Read, 2, 1},
    {"ds_list_set", F_Set, 3, 1},
    {"ds_list_set_post", F_SetPost, 3, 1},
    {"ds_list_set_pre", F_SetPre, 3, 1},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// CDS_List

CDS_List::~CDS_List()
{
    // Has to come before the block is freed, since it walks m_items to destroy nested containers.
    Clear();
    DsValues_Free(&m_items, &m_capacity);
}

RValue* CDS_List::GetPtr(int32_t i) const
{
    return i >= 0 && i < m_count ? &m_items[i] : nullptr;
}

bool CDS_List::Grow(int64_t needed, int64_t wanted)
{
    // Only needed can fail the size check. The roomier wanted is cut to DS_MAX_ELEMENTS, so a list
    // near the limit still grows as far as it can. Both are 64-bit so that count plus growth
    // cannot overflow.
    if (!Ds_CheckSize(needed)) return false;
    return DsValues_Grow(&m_items, &m_capacity, std::max(needed, std::min(wanted, DS_MAX_ELEMENTS)));
}

bool CDS_List::Add(const RValue* value)
{
    // Grows by an eighth, but by at least 16 slots: a full list of 160 asks for 180, a full list
    // of 40 for 56.
    if (m_count >= m_capacity &&
        !Grow(int64_t(m_count) + 1, int64_t(m_count) + std::max(m_capacity / 8, kAddGrowthMinimum)))
        return false;
    Ds_StoreCopy(m_proxy, &m_items[m_count], value);
    ++m_count;
    return true;
}

void CDS_List::Insert(int32_t position, const RValue* value)
{
    if (position < 0 || position > m_count) return;
    if (m_count >= m_capacity && !Grow(int64_t(m_count) + 1, int64_t(m_count) + kInsertGrowth)) return;
    // The check above leaves at least one spare slot, which takes the last element. With position
    // equal to the count, zero bytes move and the insert is an append.
    std::memmove(&m_items[position + 1], &m_items[position], sizeof(RValue) * size_t(m_count - position));
    // The slot's old bits now live one place up: it is emptied, not released.
    RValue_MakeUndefined(&m_items[position]);
    Ds_StoreCopy(m_proxy, &m_items[position], value);
    ++m_count;
}

bool CDS_List::Set(int32_t position, const RValue* value, RValue* previous)
{
    // Widened before adding 1, so the largest int32 position does not wrap. With 3 elements,
    // position 6 gives a count of 7, and position 1 leaves it at 3.
    const int64_t count = std::max<int64_t>(m_count, int64_t(position) + 1);
    // Unlike Add, this also grows when the resulting count just equals the capacity, even for a
    // write to an existing element. The first set at position 0 of a new list asks for 17 slots.
    if (count >= m_capacity && !Grow(count, count + kSetGrowth)) return false;
    // Raised only once the room exists, so a failed growth leaves the old count.
    m_count = int32_t(count);
    // Must precede the store, which overwrites the old value.
    if (previous) Ds_CopyOut(previous, &m_items[position]);
    Ds_StoreCopy(m_proxy, &m_items[position], value);
    return true;
}

void CDS_List::Replace(int32_t position, const RValue* value)
{
    if (RValue* element = GetPtr(position)) Ds_StoreCopy(m_proxy, element, value);
}

void CDS_List::Delete(int32_t position)
{
    if (!GetPtr(position)) return;
    RValue_Free(&m_items[position]);
    std::memmove(&m_items[position], &m_items[position + 1], sizeof(RValue) * size_t(m_count - position - 1));
    // After the move the last slot still has the same bits as the one below it, or the freed value
    // if the last element was deleted. Overwriting it without a release leaves each reference with
    // one holder.
    RValue_MakeReal(&m_items[m_count - 1], 0.0);
    --m_count;
}

int32_t CDS_List::FindIndex(const RValue* value) const
{
    const double precision = Ds_Precision();
    // A linear search from the front, so with duplicates the lowest position wins.
    for (int32_t i = 0; i < m_count; ++i)
        if (PTCompareVal(&m_items[i], value, precision, false) == COMPARE_EQUAL) return i;
    return -1;
}

void CDS_List::Sort(bool ascending)
{
    // order[i] is the old position of the element that ends up at i: 30, 10, 20 sorted ascending
    // gives 1, 2, 0.
    const std::vector<int32_t> order = Ds_SortOrder(m_count, ascending, [this](int32_t i) { return &m_items[i]; });
    // Elements move whole, marks and references included: a permutation of the bits.
    std::vector<RValue> sorted(order.size());
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = m_items[order[i]];
    // An empty list may have no block at all, so memcpy is not called with a null pointer.
    if (!sorted.empty()) std::memcpy(m_items, sorted.data(), sizeof(RValue) * sorted.size());
}

void CDS_List::Shuffle()
{
    // Eight random swaps per element, so 10 elements take 80. An empty list gets no rounds, and
    // Random_Int is never asked for a range of 0.
    const int64_t rounds = int64_t(m_count) * kShuffleRounds;
    for (int64_t r = 0; r < rounds; ++r) {
        const uint32_t a = Random_Int(m_count);
        const uint32_t b = Random_Int(m_count);
        std::swap(m_items[a], m_items[b]);
    }
}

bool CDS_List::Assign(const CDS_List* source)
{
    if (source == this) return true;
    // The source's capacity is passed rather than its count, so spare slots are copied along; the
    // count follows only on success.
    if (!DsValues_Assign(&m_items, &m_capacity, m_proxy, source->m_items, source->m_capacity, source->m_proxy))
        return false;
    m_count = source->m_count;
    return true;
}

void CDS_List::Clear()
{
    MutexGuard lock(DsMutex_Get());
    // A list can be reached again through its own nested containers, directly or in a cycle. The
    // inner call returns here and the outer loop finishes the work.
    if (m_clearing) return;
    m_clearing = true;
    for (int32_t i = 0; i < m_count; ++i) {
        // Needs the mark to tell what to destroy, so the mark is stripped only afterwards, ahead
        // of the release by plain kind.
        Ds_DestroyNested(&m_items[i]);
        m_items[i].kind &= KIND_MASK;
        RValue_Free(&m_items[i]);
        // A later set beyond the end may turn this slot into an element again, so it must not keep
        // released bits.
        RValue_MakeUndefined(&m_items[i]);
    }
    m_count = 0;
    m_proxy.Release();
    m_clearing = false;
}

void CDS_List::MarkValues(PTObjectBase* parent) const
{
    for (int32_t i = 0; i < m_count; ++i) GC_MarkValue(&m_items[i], parent);
}

std::string CDS_List::WriteToString() const
{
    return DsText_WriteValueRun(DS_TEXT_LIST, m_items, m_count);
}

bool CDS_List::ReadFromString(const char* text, bool legacy)
{
    int32_t count = 0;
    RValue* values = nullptr;
    // The text is parsed into a separate block first, so refused text costs the list nothing.
    if (!DsText_ReadValueRun(text, legacy, DS_TEXT_LIST, &values, &count)) return false;
    Clear();
    DsValues_Free(&m_items, &m_capacity);
    // The list takes over the parsed block itself, without copying. Capacity equals count, so the
    // next Add has to grow.
    m_items = values;
    m_capacity = count;
    m_count = count;
    // Comes after Clear, which releases the proxy and would undo this.
    Ds_TakeValues(m_proxy, m_items, m_count);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The table

CDsTable<CDS_List>& DsList_Table()
{
    return s_lists;
}

CDS_List* const* DsList_GetTable(int32_t* length)
{
    // Entries of the returned array can be null, as for an index given back.
    if (length) *length = s_lists.Length();
    return s_lists.Slots();
}

int32_t DsList_GetStats(int32_t* highest, int32_t* length)
{
    return s_lists.Stats(highest, length);
}

CDS_List* GetDsList(int32_t index)
{
    return s_lists.Find(index);
}

int32_t DsListReserveIndex()
{
    return s_lists.Reserve();
}

CDS_List* DsList_CreateAtReserved(int32_t index)
{
    CDS_List* list = Ds_New<CDS_List>();
    if (list) s_lists.Store(index, list);
    return list;
}

void DsList_CancelReserved(int32_t index)
{
    // If a list has already been stored at the index, it stays; only an index still without one is
    // given back.
    if (!s_lists.Get(index)) s_lists.Store(index, nullptr);
}

void DsList_DestroyIndex(int32_t index)
{
    CDS_List* list = s_lists.Get(index);
    // A list that is being cleared is still in use further up the call stack, so deleting it here
    // would pull it from under that loop.
    if (!list || list->IsClearing()) return;
    Ds_Delete(s_lists.Take(index));
}

void DsList_Register()
{
    Function_AddTable(kFunctions);
}

// ---------------------------------------------------------------------------------------------
// The extension interface

int32_t DsListCreate()
{
    MutexGuard lock(DsMutex_Get());
    return s_lists.Create();
}

void DsListAddInt64(int32_t list, int64_t value)
{
    RValue number;
    RValue_MakeInt64(&number, value);
    if (CDS_List* target = s_lists.Find(list)) target->Add(&number);
}

void DsListAddMap(int32_t list, int32_t map)
{
    MutexGuard lock(DsMutex_Get());
    CDS_List* target = s_lists.Find(list);
    RValue index;
    RValue_MakeReal(&index, map);
    // The new element is the last one, and is marked only if the append succeeded. The map index
    // is not checked here.
    if (target && target->Add(&index)) target->m_items[target->Size() - 1].kind |= DS_MARK_MAP;
}

void DsListClear(int32_t list)
{
    MutexGuard lock(DsMutex_Get());
    if (CDS_List* target = s_lists.Find(list)) target->Clear();
}
