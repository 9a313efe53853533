// Writes of a member named by a value (variable_instance_set, variable_struct_set and its pre
// and post forms, the kit's SetByName) on objects whose class prototype holds accessors: the
// write runs the accessor's setter, as a compiled member write does, so every reader of the
// property sees it and no own member shadows it. A plain struct keeps its own rules: a write
// of a member its prototype holds gives the struct its own member.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SequenceTestSupport.h"
#include "script/Links.h"
#include "script/Value.h"
#include "script/Variables.h"
#include "sequence/SequenceInstance.h"
#include "sequence/TrackEvalNode.h"

namespace {

class ByNameWrites : public SequenceFixture {
protected:
    void SetUp() override
    {
        SequenceFixture::SetUp();
        // The function table was made anew: the kit's links resolve again against it.
        twl::Links_Forget();
    }
    void TearDown() override
    {
        SequenceFixture::TearDown();
        twl::Links_Forget();
    }

    static int32_t OwnMemberCount(const PTObjectBase* object)
    {
        return object->m_variables ? object->m_variables->count : 0;
    }
};

// One object to write to: the property, what its C++ side holds now, and two values to write.
struct Subject {
    const char* label;
    std::function<PTObjectBase*()> make;
    const char* name;
    double first, second;
    std::function<double(PTObjectBase*)> held;
};

std::vector<Subject> AccessorSubjects()
{
    return {
        {"sequence instance",
         [] {
             CSequence* sequence = Sequence_Create();
             sequence->m_length = 60;
             CSequenceInstance* instance = SequenceInstance_Create();
             instance->m_sequence = sequence->m_index;
             return static_cast<PTObjectBase*>(instance);
         },
         "headPosition", 12.5, 1000,
         [](PTObjectBase* o) { return double(static_cast<CSequenceInstance*>(o)->m_headPosition); }},
        {"eval node", [] { return static_cast<PTObjectBase*>(new TrackEvalNode()); }, "posx", 10, -3.5,
         [](PTObjectBase* o) { return double(static_cast<TrackEvalNode*>(o)->m_positionX); }},
        {"curve point",
         [] {
             CAnimCurve* curve = MakeCurve({{{0.0f, 1.0f}}}, true);
             return static_cast<PTObjectBase*>(curve->Channels()[0]->Points()[0]);
         },
         "posx", 0.25, 0.75, [](PTObjectBase* o) { return double(static_cast<CCurvePoint*>(o)->m_posx); }},
    };
}

// The setter's own limit: the instance's head stays inside its sequence's length.
double Expected(const Subject& s, double written)
{
    return std::string(s.name) == "headPosition" && written > 60 ? 60 : written;
}

} // namespace

TEST_F(ByNameWrites, EveryByNameWriteRunsTheAccessorsSetter)
{
    const struct {
        const char* form;
        std::function<TV(PTObjectBase*, const char*, double)> write;
        // What the form gives: 0 nothing, 1 the value written, 2 the value before.
        int result;
    } forms[] = {
        {"variable_instance_set",
         [](PTObjectBase* o, const char* n, double v) {
             return Call("variable_instance_set", {TV::Object(o), Str(n), TV::Real(v)});
         },
         0},
        {"variable_struct_set",
         [](PTObjectBase* o, const char* n, double v) {
             return Call("variable_struct_set", {TV::Object(o), Str(n), TV::Real(v)});
         },
         0},
        {"variable_struct_set_pre",
         [](PTObjectBase* o, const char* n, double v) {
             return Call("variable_struct_set_pre", {TV::Object(o), Str(n), TV::Real(v)});
         },
         1},
        {"variable_struct_set_post",
         [](PTObjectBase* o, const char* n, double v) {
             return Call("variable_struct_set_post", {TV::Object(o), Str(n), TV::Real(v)});
         },
         2},
        {"SetByName",
         [](PTObjectBase* o, const char* n, double v) {
             twl::SetByName(twl::Target(o), twl::String(n), twl::Real(v));
             return TV::Undefined();
         },
         0},
    };
    for (const auto& form : forms) {
        for (const Subject& subject : AccessorSubjects()) {
            SCOPED_TRACE(std::string(form.form) + " on " + subject.label);
            PTObjectBase* object = subject.make();
            const int32_t members = OwnMemberCount(object);
            for (double value : {subject.first, subject.second}) {
                const double before = subject.held(object);
                const TV result = form.write(object, subject.name, value);
                EXPECT_EQ(subject.held(object), Expected(subject, value)) << "the setter took the write";
                EXPECT_EQ(OwnMemberCount(object), members) << "no own member beside the accessor";
                if (form.result == 1) {
                    EXPECT_EQ(Real(result), value);
                } else if (form.result == 2) {
                    EXPECT_EQ(Real(result), before) << "the accessor's reading before";
                }
                EXPECT_EQ(Real(Call("variable_struct_get", {TV::Object(object), Str(subject.name)})),
                          Expected(subject, value));
                EXPECT_EQ(twl::GetByName(twl::Target(object), twl::String(subject.name)).ToReal(),
                          Expected(subject, value));
            }
        }
    }
}

TEST_F(ByNameWrites, APlainStructGainsItsOwnMemberOverItsPrototypes)
{
    const char* forms[] = {"variable_instance_set", "variable_struct_set", "variable_struct_set_pre",
                           "variable_struct_set_post", "SetByName"};
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        PTObjectBase* prototype = NewStruct();
        PTObjectBase* object = NewStruct();
        object->m_prototype = prototype;
        Call("variable_struct_set", {TV::Object(prototype), Str("shared"), TV::Real(7)});
        TV result = TV::Undefined();
        if (std::string(form) == "SetByName")
            twl::SetByName(twl::Target(object), twl::String("shared"), twl::Real(8));
        else
            result = Call(form, {TV::Object(object), Str("shared"), TV::Real(8)});
        EXPECT_EQ(Real(Call("variable_struct_get", {TV::Object(object), Str("shared")})), 8.0);
        EXPECT_EQ(Real(Call("variable_struct_get", {TV::Object(prototype), Str("shared")})), 7.0);
        EXPECT_EQ(OwnMemberCount(object), 1);
        if (std::string(form) == "variable_struct_set_post") {
            EXPECT_EQ(result.get()->Kind(), VALUE_UNDEFINED) << "the struct held nothing of its own";
        }
    }
}
