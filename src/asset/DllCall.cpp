#include "asset/Dll.h"

// Calls into native functions. A defined function has one of 62 mixed shapes (a real or a text
// result, 0 to 4 arguments each a double or a text pointer) or one of the all-doubles shapes (5
// to 16 double arguments, either result); each shape is a function-pointer type made by the
// templates below, so the compiler puts every argument where the platform's calling convention
// wants it (x86-64 System V: doubles in the vector registers, then on the stack; pointers in the
// integer registers) and no hand-written trampoline is needed. A function of the built-in shape
// is called with the script values themselves.

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "core/ArgumentGetters.h"
#include "core/RValue.h"
#include "runner/data/CommandLine.h"

namespace {

// Every argument fills both slots; the definition decides which one the function receives.
struct CallSlots {
    double reals[DLL_MAX_ARGUMENTS] = {};
    const char* texts[DLL_MAX_ARGUMENTS] = {};
};

struct NativeResult {
    double real = 0.0;
    const char* text = nullptr;
};

using Shape = void (*)(void* address, const CallSlots& slots, NativeResult* out);

// ---- mixed shapes: bit i of Mask set when argument i is a text ----

template <uint32_t Mask, size_t I>
using MixedArgument = std::conditional_t<((Mask >> I) & 1u) != 0, const char*, double>;

template <uint32_t Mask, size_t I>
MixedArgument<Mask, I> PickArgument(const CallSlots& slots)
{
    if constexpr (((Mask >> I) & 1u) != 0) {
        return slots.texts[I];
    } else {
        return slots.reals[I];
    }
}

template <class R, uint32_t Mask, size_t... I>
R CallMixed(void* address, const CallSlots& slots, std::index_sequence<I...>)
{
    using Function = R (*)(MixedArgument<Mask, I>...);
    return reinterpret_cast<Function>(address)(PickArgument<Mask, I>(slots)...);
}

template <bool TextResult, size_t Count, uint32_t Mask>
void MixedShape(void* address, const CallSlots& slots, NativeResult* out)
{
    if constexpr (TextResult) {
        out->text = CallMixed<const char*, Mask>(address, slots, std::make_index_sequence<Count>{});
    } else {
        out->real = CallMixed<double, Mask>(address, slots, std::make_index_sequence<Count>{});
    }
}

// The shapes of Count arguments, by mask.
template <bool TextResult, size_t Count, uint32_t... Mask>
constexpr std::array<Shape, sizeof...(Mask)> ShapesOfCount(std::integer_sequence<uint32_t, Mask...>)
{
    return {&MixedShape<TextResult, Count, Mask>...};
}

// The shapes of 0 to 4 arguments, those of count n from index 2^n - 1 on: 31 per result kind.
template <bool TextResult, size_t... Count>
constexpr std::array<Shape, 31> MixedTable(std::index_sequence<Count...>)
{
    std::array<Shape, 31> table{};
    size_t at = 0;
    (
        [&] {
            for (Shape shape : ShapesOfCount<TextResult, Count>(std::make_integer_sequence<uint32_t, (1u << Count)>{}))
                table[at++] = shape;
        }(),
        ...);
    return table;
}

constexpr std::array<Shape, 31> kMixedRealResult = MixedTable<false>(std::make_index_sequence<DLL_MAX_MIXED_ARGUMENTS + 1>{});
constexpr std::array<Shape, 31> kMixedTextResult = MixedTable<true>(std::make_index_sequence<DLL_MAX_MIXED_ARGUMENTS + 1>{});

// ---- all-doubles shapes ----

template <size_t>
using Real = double;

template <class R, size_t... I>
R CallReals(void* address, const CallSlots& slots, std::index_sequence<I...>)
{
    using Function = R (*)(Real<I>...);
    return reinterpret_cast<Function>(address)(slots.reals[I]...);
}

template <bool TextResult, size_t Count>
void RealsShape(void* address, const CallSlots& slots, NativeResult* out)
{
    if constexpr (TextResult) {
        out->text = CallReals<const char*>(address, slots, std::make_index_sequence<Count>{});
    } else {
        out->real = CallReals<double>(address, slots, std::make_index_sequence<Count>{});
    }
}

// By argument count; below 5 the mixed shapes serve.
template <bool TextResult, size_t... Count>
constexpr std::array<Shape, DLL_MAX_ARGUMENTS + 1> RealsTable(std::index_sequence<Count...>)
{
    return {(Count > DLL_MAX_MIXED_ARGUMENTS ? &RealsShape<TextResult, Count> : nullptr)...};
}

constexpr auto kRealsRealResult = RealsTable<false>(std::make_index_sequence<DLL_MAX_ARGUMENTS + 1>{});
constexpr auto kRealsTextResult = RealsTable<true>(std::make_index_sequence<DLL_MAX_ARGUMENTS + 1>{});

void FillSlots(int argc, const RValue* args, CallSlots* slots)
{
    for (int i = 0; i < argc; ++i) {
        const RValue& value = args[i];
        switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF:
            slots->reals[i] = PTGetReal(args, i);
            break;
        default:
            break;
        }
        // Only a plain pointer: the whole kind word, so a marked one is not taken for text.
        if (value.kind == uint32_t(VALUE_PTR)) {
            slots->texts[i] = static_cast<const char*>(value.AsPtr());
        } else if (value.Kind() == VALUE_STRING) {
            const RefString* holder = value.AsRefString();
            slots->texts[i] = holder != nullptr ? holder->m_text : nullptr;
        }
    }
}

Shape ChooseShape(const DllFunctionInfo& function)
{
    const int32_t count = function.argumentCount;
    if (count > DLL_MAX_MIXED_ARGUMENTS)
        return (function.resultIsString ? kRealsTextResult : kRealsRealResult)[size_t(count)];
    uint32_t mask = 0;
    for (int32_t i = 0; i < count; ++i)
        if (function.argumentIsString[i]) mask |= 1u << i;
    return (function.resultIsString ? kMixedTextResult : kMixedRealResult)[(size_t(1) << count) - 1 + mask];
}

} // namespace

void DLL_Call(PTObjectBase* self, PTObjectBase* other, int32_t index, int argc, RValue* args, RValue* result)
{
    RValue_Free(result);
    result->SetReal(0.0);
    const DllFunctionInfo* function = DLL_GetFunction(index);
    if (function == nullptr || function->module == nullptr) return;
    // Copied before the call: the function may define others, which grows the table.
    void* const address = function->address;
    if (function->lookupKind == DLL_LOOKUP_BUILTIN) {
        using Builtin = void (*)(RValue&, PTObjectBase*, PTObjectBase*, int, RValue*);
        reinterpret_cast<Builtin>(address)(*result, self, other, argc, args);
        return;
    }
    if (function->lookupKind != DLL_LOOKUP_PLAIN && function->lookupKind != DLL_LOOKUP_STDCALL) return;
    if (argc != function->argumentCount || argc < 0 || argc > DLL_MAX_ARGUMENTS) return;
    if (!g_Switches.extensionCalls) return;

    CallSlots slots;
    FillSlots(argc, args, &slots);
    const bool textResult = function->resultIsString;
    const Shape shape = ChooseShape(*function);
    NativeResult native;
    shape(address, slots, &native);
    if (!textResult) {
        result->SetReal(native.real);
    } else if (native.text != nullptr) {
        RValue_SetString(result, native.text);
    } else {
        // A text result that is no text: a string without a holder.
        result->SetRefString(nullptr);
    }
}
