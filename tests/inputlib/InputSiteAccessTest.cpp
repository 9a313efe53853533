// The per-frame paths' member access through a site's own guesses answers as the kit's Get, Set
// and GetByName do: one guess met on structs of two shapes, names the structs lack, the global
// object, a name no variable has and a value that is no name; a method's members found once a call
// while one of them was removed (the kit's Set makes it again).

#include "VerbsTestSupport.h"

#include "inputlib/InputSiteAccess.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(site_first);
TWL_NAME(site_second);
TWL_NAME(site_shared);
TWL_NAME(site_global);

class SiteAccess : public VerbsTest {};

TEST_F(SiteAccess, MembersThroughASiteGuessAgreeWithTheKit)
{
    // The shared name lies in a different slot of each shape.
    const Value narrow = Struct({{n_site_shared, Real(1)}});
    const Value wide = Struct({{n_site_first, Real(2)}, {n_site_second, Real(3)}, {n_site_shared, Real(4)}});
    uint32_t hint = 0;
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(GetAt(narrow, n_site_shared, hint).ToReal(), 1 + round * 10);
        EXPECT_EQ(GetAt(wide, n_site_shared, hint).ToReal(), 4 + round * 10);
        SetAt(narrow, n_site_shared, hint, Real(1 + (round + 1) * 10));
        SetAt(wide, n_site_shared, hint, Real(4 + (round + 1) * 10));
        EXPECT_EQ(Get(narrow, n_site_shared).ToReal(), 1 + (round + 1) * 10);
        EXPECT_EQ(Get(wide, n_site_shared).ToReal(), 4 + (round + 1) * 10);
    }
    // A member the struct lacks is made, as Set makes it.
    uint32_t other = 0;
    SetAt(narrow, n_site_first, other, "made"_s);
    EXPECT_EQ(Get(narrow, n_site_first).ToText(), "made");
    EXPECT_EQ(GetAt(narrow, n_site_first, other).ToText(), "made");
    // The global object takes the kit's path.
    uint32_t global = 0;
    SetAt(Target(GlobalObject), n_site_global, global, Real(7));
    EXPECT_EQ(GetGlobal(n_site_global).ToReal(), 7);
    EXPECT_EQ(GetAt(Target(GlobalObject), n_site_global, global).ToReal(), 7);
    SetGlobal(n_site_global, Undefined());
}

TEST_F(SiteAccess, ByNameSiteAgreesWithGetByName)
{
    const Value narrow = Struct({{n_site_shared, Real(1)}});
    const Value wide = Struct({{n_site_first, Real(2)}, {n_site_shared, Real(4)}});
    ByNameSite site;
    const struct {
        Value target;
        Value name;
    } cases[] = {
        {narrow, "site_shared"_s}, {wide, "site_shared"_s}, {narrow, "site_shared"_s},
        {wide, "site_first"_s},    {narrow, "site_first"_s}, {wide, "a name no variable has"_s},
        {wide, ""_s},
    };
    for (const auto& c : cases) {
        const Value expected = GetByName(c.target, c.name);
        const Value found = site.Get(c.target, c.name);
        EXPECT_EQ(found.IsUndefined(), expected.IsUndefined()) << c.name.ToText();
        if (!expected.IsUndefined()) {
            EXPECT_EQ(found.ToReal(), expected.ToReal()) << c.name.ToText();
        }
    }
}

TEST_F(SiteAccess, AMethodsMembersFoundOnceACallFallBackToTheKit)
{
    static const StructMembers<2>::Names kNames = {&n_site_first, &n_site_second};
    static StructMembers<2>::Hints hints = {};
    const Value full = Struct({{n_site_first, Real(1)}, {n_site_second, Real(2)}});
    const Value lacking = Struct({{n_site_second, Real(5)}});
    for (const Value& target : {full, lacking, full}) {
        StructMembers<2> members(target.Raw()->AsObject(), kNames, hints);
        members.Set(0, members.Get(1));
        members.Set(1, Real(9));
        EXPECT_EQ(members.Get(1).ToReal(), 9);
    }
    EXPECT_EQ(Get(full, n_site_first).ToReal(), 9);
    EXPECT_EQ(Get(lacking, n_site_first).ToReal(), 5);
    EXPECT_EQ(Get(lacking, n_site_second).ToReal(), 9);
}

} // namespace
