#pragma once
// Test support for buffers and the JSON built-ins: owning values, byte views of buffers, raised
// texts, captured console output, and calls of built-ins by name through the function table.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "lib/Buffer.h"

// A value that releases what it holds.
class Value {
public:
    Value() { RValue_MakeUndefined(&m_value); }
    Value(const Value& other) : Value() { RValue_Copy(&m_value, &other.m_value); }
    Value& operator=(const Value& other)
    {
        RValue_Assign(&m_value, &other.m_value);
        return *this;
    }
    ~Value() { RValue_Free(&m_value); }

    static Value Real(double d)
    {
        Value v;
        RValue_MakeReal(&v.m_value, d);
        return v;
    }
    static Value Int32(int32_t n)
    {
        Value v;
        RValue_MakeInt32(&v.m_value, n);
        return v;
    }
    static Value Int64(int64_t n)
    {
        Value v;
        RValue_MakeInt64(&v.m_value, n);
        return v;
    }
    static Value Bool(bool b)
    {
        Value v;
        RValue_MakeBool(&v.m_value, b);
        return v;
    }
    static Value String(const char* text)
    {
        Value v;
        RValue_MakeString(&v.m_value, text);
        return v;
    }
    static Value Undefined() { return Value(); }

    RValue* get() { return &m_value; }
    const RValue* get() const { return &m_value; }
    RValueKind Kind() const { return m_value.Kind(); }
    double Real() const { return m_value.val; }
    std::string Text() const
    {
        return m_value.Kind() == VALUE_STRING && m_value.pRefString && m_value.pRefString->m_text
                   ? m_value.pRefString->m_text
                   : std::string("(not a string)");
    }

private:
    RValue m_value;
};

// The bytes of a buffer, its whole size.
inline std::vector<uint8_t> BytesOf(const Buffer_Standard& buffer)
{
    return std::vector<uint8_t>(buffer.m_data, buffer.m_data + buffer.m_size);
}

inline std::vector<uint8_t> BytesOf(const char* text, size_t n)
{
    return std::vector<uint8_t>(text, text + n);
}

inline void SetBytes(Buffer_Standard& buffer, std::initializer_list<uint8_t> bytes)
{
    size_t i = 0;
    for (uint8_t b : bytes) buffer.m_data[i++] = b;
}

// Runs f and gives the text of the runtime error it raised, or "(no error)".
template <class F>
std::string RaisedText(F&& f)
{
    try {
        f();
    } catch (const RuntimeError& error) {
        return error.what();
    }
    return "(no error)";
}

// Collects what the debug console is given while it lives.
class DebugCapture {
public:
    DebugCapture() : m_redirect(g_DebugConsole, &m_console) {}
    std::string Text() const { return m_console.GetText(); }

private:
    TErrStreamConsole m_console;
    ConsoleRedirect m_redirect;
};

// A fresh built-in function table for a test; built-ins are called by name as the table would
// call them, with the entry set as the running built-in.
class BuiltinTable {
public:
    explicit BuiltinTable(void (*registerFunctions)())
    {
        Code_Function_Free();
        registerFunctions();
    }
    ~BuiltinTable() { Code_Function_Free(); }
    BuiltinTable(const BuiltinTable&) = delete;
    BuiltinTable& operator=(const BuiltinTable&) = delete;

    Value Call(const char* name, std::initializer_list<Value> arguments) const
    {
        std::vector<RValue> args;
        for (const Value& a : arguments) args.push_back(*a.get()); // borrowed
        return CallWith(name, int(args.size()), args.data());
    }

    Value CallWith(const char* name, int argc, RValue* args) const
    {
        FunctionEntry* entry = nullptr;
        EXPECT_TRUE(Code_Function_GetEntry(Function_FindBuiltin(name), &entry)) << name;
        Value result;
        if (!entry) return result;
        CurrentBuiltinScope running(entry);
        entry->function(result.get(), nullptr, nullptr, argc, args);
        return result;
    }

    std::string Raised(const char* name, std::initializer_list<Value> arguments) const
    {
        return RaisedText([&] { Call(name, arguments); });
    }
};
