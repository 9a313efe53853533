/*
 * Builds the text form of an object by walking its prototype chain, and sets up objects whose
 * properties are answered by native getters and setters. The two parts meet in a shared prototype:
 * InitAccessorClass makes it once per holder, installs ClassToString on it as "toString" and links
 * each object to it. The text then covers the object's own members first and the prototype's
 * accessors after them, with AppendMemberValue turning each member into text.
 */
#include "core/ClassText.h"

#include <string>

#include "core/Array.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/ScriptRef.h"
#include "core/ValueText.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"

namespace {

// Members are read as a script would read them, so an accessor's getter supplies the value.
void AppendMemberValue(std::string& out, PTObjectBase* self, RValue* member)
{
    if (member->Kind() == VALUE_UNDEFINED) {
        out += "undefined";
        return;
    }
    // An object whose conversion is already under way gets this fixed text, quotes included;
    // converting it again would never end.
    if (member->Kind() == VALUE_OBJECT && VisitedSet_Contains(member->AsObject())) {
        out += "\"Warning: recursive struct found\"";
        return;
    }
    RValue read;
    RValue_MakeUndefined(&read);
    RValue_GetElement(&read, member, self, ARRAY_INDEX_NONE, false, false);
    // The text is copied into out before read is released, so the order holds even if the text
    // belongs to read.
    out += ValueText_Get(&read);
    RValue_Free(&read);
}

} // namespace

RValue* ClassToString(PTObjectBase* self, PTObjectBase* /*other*/, RValue* result, int /*argc*/, RValue** /*args*/)
{
    // One conversion level for the whole text: member conversions keep the guard entries of
    // the conversion that asked for this text, so a struct holding itself is caught.
    ValueTextConversionScope conversion;
    std::string text = "{ ";
    for (PTObjectBase* object = self; object; object = object->m_prototype) {
        if (object != self) text += ", ";
        bool first = true;
        VariableMap_ForEach(object->m_variables, [&](int32_t id, RValue* member) {
            // Unset slots are skipped before first changes, so they leave no stray comma.
            if (member->Kind() == VALUE_UNSET) return;
            if (!first) text += ", ";
            first = false;
            if (const char* name = Code_Variable_GetName(object, id)) text += name;
            text += " : ";
            // self is passed even when member came from a prototype, so a getter there reads the
            // instance's data.
            AppendMemberValue(text, self, member);
        });
        // The depth is handed on before the loop steps to the prototype, so the whole chain
        // carries self's depth.
        if (object->m_prototype) object->m_prototype->m_textDepth = object->m_textDepth;
    }
    text += " }";
    RValue_SetString(result, text.c_str());
    return result;
}

void PTObjectBase::InitAccessorClass(PTObjectBase** prototypeHolder, const char* className,
                                     const char* prototypeClassName, const AccessorClassRow* rows, int rowCount)
{
    const ObjectModelHooks& hooks = ObjectModel_Hooks();
    m_flags |= OBJECT_FLAG_EXTENSIBLE;
    m_getOwnProperty = hooks.getOwnProperty.get();
    m_deleteProperty = hooks.deleteProperty.get();
    m_put = hooks.put.get();
    m_className = className;
    // Only a call that finds the holder empty uses prototypeClassName and rows. Later calls with
    // that holder share the prototype already made.
    if (!*prototypeHolder) {
        PTObjectBase* prototype = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        prototype->m_className = prototypeClassName;
        auto* toString = new CScriptRef();
        toString->m_callCompiled = ClassToString;
        toString->m_functionName = "toString";
        prototype->AddObject("toString", toString, 6);
        prototype->m_getOwnProperty = hooks.getOwnProperty.get();
        for (int i = 0; i < rowCount; ++i)
            prototype->AddObject(rows[i].name, MakePropertyObject(nullptr, rows[i].getter, rows[i].setter), 0);
        ObjectContainer_Add(prototype);
        *prototypeHolder = prototype;
    }
    m_prototype = *prototypeHolder;
    // The barrier follows the store, so the collector learns of the new reference.
    GCWriteBarrier(this, m_prototype);
}
