#pragma once
// Fields of hook tables: the calls a lower layer makes into a higher one, filled in one place per
// program (the shell's wiring, runner/shell/Wiring.cpp). A field is Required (the program is not
// wired without it: start-up in test builds reports it when empty) or Optional (empty means
// "nothing to do here", usually a subsystem that does not exist yet).
//
// A table lists its fields once for the start-up check:
//
//     struct FrameServices {
//         Optional<void()> audioTick;
//         Required<bool()> applyPendingRoomRequest;
//         TWL_HOOK_FIELDS(audioTick, applyPendingRoomRequest)
//     };
//
// Calling an empty Optional does nothing and gives the result type's zero value; calling an empty
// Required is a broken contract, asserted in test builds and otherwise treated as Optional.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "core/Assert.h"

enum class HookUse { Required, Optional };

template <HookUse Use, typename Signature>
class Hook;

template <HookUse Use, typename R, typename... Args>
class Hook<Use, R(Args...)> {
public:
    using Function = R (*)(Args...);
    static constexpr HookUse kUse = Use;

    constexpr Hook() = default;
    constexpr Hook(Function function) : m_function(function) {} // NOLINT: filled like a pointer
    constexpr Hook& operator=(Function function)
    {
        m_function = function;
        return *this;
    }
    constexpr Hook& operator=(std::nullptr_t)
    {
        m_function = nullptr;
        return *this;
    }

    R operator()(Args... args) const
    {
        if (m_function == nullptr) {
            TWL_ASSERT(Use == HookUse::Optional, "a required hook was called before the wiring filled it");
            if constexpr (!std::is_void_v<R>)
                return R{};
            else
                return;
        }
        return m_function(std::forward<Args>(args)...);
    }

    explicit constexpr operator bool() const { return m_function != nullptr; }
    constexpr bool operator==(std::nullptr_t) const { return m_function == nullptr; }
    constexpr Function get() const { return m_function; }

private:
    Function m_function = nullptr;
};

template <typename Signature>
using Required = Hook<HookUse::Required, Signature>;
template <typename Signature>
using Optional = Hook<HookUse::Optional, Signature>;

// One field of a table as the start-up check sees it.
struct HookField {
    const char* name;
    HookUse use;
    bool filled;
};

#define TWL_HOOK_VISIT_(field) visit(HookField{#field, decltype(field)::kUse, bool(field)});
#define TWL_HOOK_EACH_1_(m, a) m(a)
#define TWL_HOOK_EACH_2_(m, a, ...) m(a) TWL_HOOK_EACH_1_(m, __VA_ARGS__)
#define TWL_HOOK_EACH_3_(m, a, ...) m(a) TWL_HOOK_EACH_2_(m, __VA_ARGS__)
#define TWL_HOOK_EACH_4_(m, a, ...) m(a) TWL_HOOK_EACH_3_(m, __VA_ARGS__)
#define TWL_HOOK_EACH_5_(m, a, ...) m(a) TWL_HOOK_EACH_4_(m, __VA_ARGS__)
#define TWL_HOOK_EACH_6_(m, a, ...) m(a) TWL_HOOK_EACH_5_(m, __VA_ARGS__)
#define TWL_HOOK_EACH_7_(m, a, ...) m(a) TWL_HOOK_EACH_6_(m, __VA_ARGS__)
#define TWL_HOOK_EACH_8_(m, a, ...) m(a) TWL_HOOK_EACH_7_(m, __VA_ARGS__)
#define TWL_HOOK_EACH_9_(m, a, ...) m(a) TWL_HOOK_EACH_8_(m, __VA_ARGS__)
#define TWL_HOOK_EACH_10_(m, a, ...) m(a) TWL_HOOK_EACH_9_(m, __VA_ARGS__)
#define TWL_HOOK_EACH_11_(m, a, ...) m(a) TWL_HOOK_EACH_10_(m, __VA_ARGS__)
#define TWL_HOOK_EACH_12_(m, a, ...) m(a) TWL_HOOK_EACH_11_(m, __VA_ARGS__)
#define TWL_HOOK_EACH_13_(m, a, ...) m(a) TWL_HOOK_EACH_12_(m, __VA_ARGS__)
#define TWL_HOOK_EACH_14_(m, a, ...) m(a) TWL_HOOK_EACH_13_(m, __VA_ARGS__)
#define TWL_HOOK_EACH_15_(m, a, ...) m(a) TWL_HOOK_EACH_14_(m, __VA_ARGS__)
#define TWL_HOOK_EACH_16_(m, a, ...) m(a) TWL_HOOK_EACH_15_(m, __VA_ARGS__)
#define TWL_HOOK_PICK_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, name, ...) name
#define TWL_HOOK_EACH_(m, ...)                                                                                         \
    TWL_HOOK_PICK_(__VA_ARGS__, TWL_HOOK_EACH_16_, TWL_HOOK_EACH_15_, TWL_HOOK_EACH_14_, TWL_HOOK_EACH_13_,            \
                   TWL_HOOK_EACH_12_, TWL_HOOK_EACH_11_, TWL_HOOK_EACH_10_, TWL_HOOK_EACH_9_, TWL_HOOK_EACH_8_,        \
                   TWL_HOOK_EACH_7_, TWL_HOOK_EACH_6_, TWL_HOOK_EACH_5_, TWL_HOOK_EACH_4_, TWL_HOOK_EACH_3_,           \
                   TWL_HOOK_EACH_2_, TWL_HOOK_EACH_1_)                                                                 \
    (m, __VA_ARGS__)

// Lists a table's fields (up to 16) for the start-up check; every field must be listed, which
// the check confirms from the table's size.
#define TWL_HOOK_FIELDS(...)                                                                                           \
    template <typename Visitor>                                                                                        \
    void ForEachHook(Visitor&& visit) const                                                                            \
    {                                                                                                                  \
        TWL_HOOK_EACH_(TWL_HOOK_VISIT_, __VA_ARGS__)                                                                   \
    }
