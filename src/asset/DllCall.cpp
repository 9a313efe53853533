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

#include "asset/DllInternal.h"
#include "core/ArgumentGetters.h"
#include "core/RValue.h"
#include "runner/data/CommandLine.h"

namespace {

// An argument as the function receives it. Every value has both readings and the definition
// decides which one is passed: a real for the kinds with a number (0.0 for the others), a text for
// a string (its holder's text) or a plain pointer (the pointer itself; only the whole kind word,
// so a marked one is not taken for text), null for the others. The shapes read the values
// themselves: nothing is copied into argument arrays first.
double RealOf(const RValue* args, size_t i)
{
    const RValue& value = args[i];
    if (value.Kind() == VALUE_REAL) return value.AsReal();
    switch (value.Kind()) {
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        return PTGetReal(args, int(i));
    default:
        return 0.0;
    }
}

const char* TextOf(const RValue* args, size_t i)
{
    const RValue& value = args[i];
    if (value.kind == uint32_t(VALUE_PTR)) return static_cast<const char*>(value.AsPtr());
    if (value.Kind() != VALUE_STRING) return nullptr;
    const RefString* holder = value.AsRefString();
    return holder != nullptr ? holder->m_text : nullptr;
}

// ---- mixed shapes: bit i of Mask set when argument i is a text ----

template <uint32_t Mask, size_t I>
using MixedArgument = std::conditional_t<((Mask >> I) & 1u) != 0, const char*, double>;

template <uint32_t Mask, size_t I>
MixedArgument<Mask, I> PickArgument(const RValue* args)
{
    if constexpr (((Mask >> I) & 1u) != 0) {
        return TextOf(args, I);
    } else {
        return RealOf(args, I);
    }
}

template <class R, uint32_t Mask, size_t... I>
R CallMixed(void* address, [[maybe_unused]] const RValue* args, std::index_sequence<I...>)
{
    using Function = R (*)(MixedArgument<Mask, I>...);
    return reinterpret_cast<Function>(address)(PickArgument<Mask, I>(args)...);
}

// A shape returns what the function returns, so its call of the function can be its last step.
template <class R, size_t Count, uint32_t Mask>
R MixedShape(void* address, const RValue* args)
{
    return CallMixed<R, Mask>(address, args, std::make_index_sequence<Count>{});
}

// The shapes of Count arguments, by mask.
template <class R, size_t Count, uint32_t... Mask>
constexpr std::array<R (*)(void*, const RValue*), sizeof...(Mask)> ShapesOfCount(
    std::integer_sequence<uint32_t, Mask...>)
{
    return {&MixedShape<R, Count, Mask>...};
}

// The shapes of 0 to 4 arguments, those of count n from index 2^n - 1 on: 31 per result kind.
template <class R, size_t... Count>
constexpr std::array<R (*)(void*, const RValue*), 31> MixedTable(std::index_sequence<Count...>)
{
    std::array<R (*)(void*, const RValue*), 31> table{};
    size_t at = 0;
    (
        [&] {
            for (auto shape : ShapesOfCount<R, Count>(std::make_integer_sequence<uint32_t, (1u << Count)>{}))
                table[at++] = shape;
        }(),
        ...);
    return table;
}

constexpr auto kMixedRealResult = MixedTable<double>(std::make_index_sequence<DLL_MAX_MIXED_ARGUMENTS + 1>{});
constexpr auto kMixedTextResult = MixedTable<const char*>(std::make_index_sequence<DLL_MAX_MIXED_ARGUMENTS + 1>{});

// ---- all-doubles shapes ----

template <size_t>
using Real = double;

template <class R, size_t... I>
R CallReals(void* address, [[maybe_unused]] const RValue* args, std::index_sequence<I...>)
{
    using Function = R (*)(Real<I>...);
    return reinterpret_cast<Function>(address)(RealOf(args, I)...);
}

template <class R, size_t Count>
R RealsShape(void* address, const RValue* args)
{
    return CallReals<R>(address, args, std::make_index_sequence<Count>{});
}

// By argument count; below 5 the mixed shapes serve.
template <class R, size_t... Count>
constexpr std::array<R (*)(void*, const RValue*), DLL_MAX_ARGUMENTS + 1> RealsTable(std::index_sequence<Count...>)
{
    return {(Count > DLL_MAX_MIXED_ARGUMENTS ? &RealsShape<R, Count> : nullptr)...};
}

constexpr auto kRealsRealResult = RealsTable<double>(std::make_index_sequence<DLL_MAX_ARGUMENTS + 1>{});
constexpr auto kRealsTextResult = RealsTable<const char*>(std::make_index_sequence<DLL_MAX_ARGUMENTS + 1>{});

// The result of a call that calls nothing, and the start of one of the built-in shape.
void SetZero(RValue* result)
{
    RValue_Free(result);
    result->SetReal(0.0);
}

} // namespace

void DLL_ChooseShape(DllFunctionInfo* function)
{
    function->realShape = nullptr;
    function->textShape = nullptr;
    const int32_t count = function->argumentCount;
    if (count < 0 || count > DLL_MAX_ARGUMENTS) return;
    size_t at = size_t(count);
    if (count <= DLL_MAX_MIXED_ARGUMENTS) {
        uint32_t mask = 0;
        for (int32_t i = 0; i < count; ++i)
            if (function->argumentIsString[i]) mask |= 1u << i;
        at = (size_t(1) << count) - 1 + mask;
    }
    const bool mixed = count <= DLL_MAX_MIXED_ARGUMENTS;
    if (function->resultIsString)
        function->textShape = (mixed ? kMixedTextResult.data() : kRealsTextResult.data())[at];
    else
        function->realShape = (mixed ? kMixedRealResult.data() : kRealsRealResult.data())[at];
}

void DLL_Call(PTObjectBase* self, PTObjectBase* other, int32_t index, int argc, RValue* args, RValue* result)
{
    const auto& table = DllTable_Entries();
    const DllFunctionInfo* function = index >= 0 && size_t(index) < table.size() ? table[size_t(index)].get() : nullptr;
    if (function == nullptr || function->module == nullptr) return SetZero(result);
    // Copied before the call: the function may define others, which grows the table.
    void* const address = function->address;
    if (function->lookupKind == DLL_LOOKUP_BUILTIN) {
        SetZero(result);
        using Builtin = void (*)(RValue&, PTObjectBase*, PTObjectBase*, int, RValue*);
        reinterpret_cast<Builtin>(address)(*result, self, other, argc, args);
        return;
    }
    const bool textResult = function->resultIsString;
    const DllRealShape realShape = function->realShape;
    const DllTextShape textShape = function->textShape;
    if ((textResult ? textShape == nullptr : realShape == nullptr) ||
        (function->lookupKind != DLL_LOOKUP_PLAIN && function->lookupKind != DLL_LOOKUP_STDCALL) ||
        argc != function->argumentCount || !g_Switches.extensionCalls)
        return SetZero(result);

    if (!textResult) {
        const double real = realShape(address, args);
        RValue_Free(result);
        result->SetReal(real);
        return;
    }
    const char* const text = textShape(address, args);
    if (text == nullptr) {
        // A text result that is no text: a string without a holder.
        RValue_Free(result);
        result->SetRefString(nullptr);
        return;
    }
    // Copied before the result lets go of what it held: the function may have handed back the
    // text of an argument that the result's own value kept alive.
    RValue copy;
    RValue_MakeString(&copy, text);
    RValue_Free(result);
    *result = copy;
}
