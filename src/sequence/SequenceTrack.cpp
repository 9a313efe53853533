/*
 * Builds a track for each type that has a row in the type table, enters it in one shared id hash,
 * and answers questions about its tags, links and keyframe store. A link tag holds only an id.
 * NextLink turns that id into a track through the hash, and FollowLinks walks on to the track
 * whose store is really read. Marking walks the same links without writing the cache. DropWeakRefs
 * takes the track out of the tables, which leaves only the tags for the destructor.
 */
#include "sequence/SequenceTrack.h"

#include <algorithm>

#include "core/GC.h"
#include "core/GCMark.h"
#include "lib/AnimCurve.h"
#include "sequence/KeyframeStore.h"
#include "sequence/SequenceScriptClass.h"

namespace {

constexpr int32_t kTagMapCapacity = 8;
constexpr int32_t kTrackIdHashCapacity = 128;

// Main thread only, as every track's construction and finalisation is.
struct TrackIds {
    IntHashMap<CSequenceBaseTrack> hash{kTrackIdHashCapacity};
    int32_t next = 0;
};

// The static is built on the first call, so a track constructed during static initialisation still
// finds a ready hash.
TrackIds& Ids()
{
    static TrackIds ids;
    return ids;
}

struct TypeRow {
    int32_t type;
    // When this is false, kind is only a filler, so readers test keyed before they use kind.
    bool keyed;
    KeyDataKind kind;
};

const TypeRow kTypes[] = {
    {TRACK_GRAPHIC, true, KeyDataKind::Graphic},
    {TRACK_AUDIO, true, KeyDataKind::Audio},
    {TRACK_REAL, true, KeyDataKind::Real},
    {TRACK_COLOUR, true, KeyDataKind::Colour},
    {TRACK_BOOL, true, KeyDataKind::Bool},
    {TRACK_STRING, true, KeyDataKind::String},
    {TRACK_SEQUENCE, true, KeyDataKind::Sequence},
    {TRACK_CLIPMASK, false, KeyDataKind::Graphic},
    {TRACK_CLIPMASK_MASK, false, KeyDataKind::Graphic},
    {TRACK_CLIPMASK_SUBJECT, false, KeyDataKind::Graphic},
    {TRACK_GROUP, false, KeyDataKind::Graphic},
    {TRACK_SPRITE_FRAMES, true, KeyDataKind::SpriteFrames},
    {TRACK_INSTANCE, true, KeyDataKind::Instance},
    {TRACK_TEXT, true, KeyDataKind::Text},
};

const TypeRow* RowOf(int32_t type)
{
    for (const TypeRow& row : kTypes)
        if (row.type == type) return &row;
    return nullptr;
}

} // namespace

// Defined with the parameter tracks.
CSequenceBaseTrack* ParameterTrack_Create(int32_t type);

TrackTag* TrackTagMap_Find(const TrackTagMap* map, int32_t kind)
{
    return map ? map->Find(kind) : nullptr;
}

void TrackTagMap_Remove(TrackTagMap* map, int32_t kind)
{
    if (!map) return;
    // The pointer is fetched before the key is removed, so the tag can still be deleted once the
    // map no longer refers to it.
    TrackTag* tag = map->Find(kind);
    if (!tag) return;
    map->Remove(kind);
    delete tag;
}

// ---------------------------------------------------------------------------------------------
// The base track

CSequenceBaseTrack::CSequenceBaseTrack(int32_t type) : CSequenceBaseClass(OBJECT_KIND_SEQUENCE_TRACK), m_type(type)
{
    TrackIds& ids = Ids();
    m_id = ids.next++;
    ids.hash.Insert(m_id, this);
    const TypeRow* row = RowOf(type);
    // Without a keyed row m_store stays null and m_keyKind keeps its default of Graphic, so
    // KeyKind alone does not tell whether a track has keys.
    if (row && row->keyed) {
        m_keyKind = row->kind;
        m_store = new CKeyframeStore(row->kind);
        GCWriteBarrier(this, m_store);
    }
    SequenceScriptClass_Apply(this, SequenceScriptClass::Track);
}

CSequenceBaseTrack::~CSequenceBaseTrack()
{
    // Own storage only: this may run on the collector's thread.
    if (m_tags) m_tags->ForEach([](int32_t, TrackTag* tag) { delete tag; });
}

bool CSequenceBaseTrack::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!CSequenceBaseClass::Mark(bitmap, capacity)) return false;
    for (CAnimCurve* curve : m_curves) GC_MarkObject(curve, false, this);
    if (m_parent) GC_MarkObject(m_parent, false, this);
    for (CSequenceBaseTrack* sub = m_firstSub; sub; sub = sub->m_next) GC_MarkObject(sub, false, this);
    for (CSequenceBaseTrack* next = m_next; next; next = next->m_next) GC_MarkObject(next, false, this);
    const CSequenceBaseTrack* end = FollowLinks(false);
    // Only the next track of the chain is queued here; its own Mark queues the one after it.
    if (CSequenceBaseTrack* linked = NextLink(false)) GC_MarkObject(linked, false, this);
    if (CKeyframeStore* store = end->GetKeyframeStore()) GC_MarkObject(store, false, this);
    // A linked track's own store is read too (the sprite-frame lookup does not follow links).
    if (m_store) GC_MarkObject(m_store, false, this);
    return true;
}

void CSequenceBaseTrack::LeaveTables()
{
    for (CAnimCurve* curve : m_curves) AnimCurve_Destroy(curve);
    // Ids restart at 0 after TrackIdHash_Clear, so a newer track may hold this id by now. Without
    // the comparison, an old track 0 finalised late would remove the new track 0.
    if (TrackIdHash_Get(m_id) == this) TrackIdHash_Remove(m_id);
}

void CSequenceBaseTrack::DropWeakRefs()
{
    LeaveTables();
    CSequenceBaseClass::DropWeakRefs();
}

CSequenceBaseTrack* CSequenceBaseTrack::NextLink(bool cache) const
{
    auto* link = static_cast<TrackLinkTag*>(TrackTagMap_Find(m_tags.get(), TagLink));
    if (!link) return nullptr;
    // Once cached, the pointer wins and the id is not looked up again.
    if (link->m_linked) return link->m_linked;
    CSequenceBaseTrack* linked = TrackIdHash_Get(link->m_linkedId);
    // Caching a null changes nothing, so a link to an id that is not yet in the hash is tried
    // again on the next call.
    if (cache) link->m_linked = linked;
    return linked;
}

CSequenceBaseTrack* CSequenceBaseTrack::FollowLinks(bool cache) const
{
    auto* self = const_cast<CSequenceBaseTrack*>(this);
    // Most tracks link nowhere: every evaluation and draw of one asks, so that answer comes
    // before any list is made.
    CSequenceBaseTrack* first = NextLink(cache);
    if (!first || first == self) return self;
    // Chains are short; a list of the tracks met is enough to notice one that comes back.
    std::vector<const CSequenceBaseTrack*> met{this, first};
    CSequenceBaseTrack* track = first;
    while (CSequenceBaseTrack* next = track->NextLink(cache)) {
        // The whole chain is dropped, not just the repeated part: for A to B to C and back to B,
        // the answer for A is A itself, not C.
        if (std::find(met.begin(), met.end(), next) != met.end()) return self;
        met.push_back(next);
        track = next;
    }
    return track;
}

CSequenceBaseTrack* CSequenceBaseTrack::GetLinkedTrack()
{
    return NextLink(true);
}

CSequenceBaseTrack* CSequenceBaseTrack::LinkEnd()
{
    return FollowLinks(true);
}

int32_t CSequenceBaseTrack::GetNumKeyframes()
{
    const CKeyframeStore* store = ResolveKeyframeStore();
    return store ? store->GetNumKeyframes() : 0;
}

bool CSequenceBaseTrack::IsVisible() const
{
    return TrackTagMap_Find(m_tags.get(), TagInvisible) == nullptr;
}

bool CSequenceBaseTrack::IsEnabled() const
{
    return TrackTagMap_Find(m_tags.get(), TagDisable) == nullptr;
}

bool CSequenceBaseTrack::IsLinked() const
{
    return TrackTagMap_Find(m_tags.get(), TagLink) != nullptr;
}

void CSequenceBaseTrack::SetTag(std::unique_ptr<TrackTag> tag)
{
    if (!m_tags) m_tags = std::make_unique<TrackTagMap>(kTagMapCapacity);
    TrackTagMap_Remove(m_tags.get(), tag->m_kind);
    // The kind is copied first because the order in which call arguments are evaluated is not
    // fixed: release() could empty tag before tag->m_kind was read.
    const int32_t kind = tag->m_kind;
    m_tags->Insert(kind, tag.release());
}

void CSequenceBaseTrack::AddEmbeddedCurve(CAnimCurve* curve)
{
    m_curves.push_back(curve);
    GCWriteBarrier(this, curve);
}

CAnimCurve* CSequenceBaseTrack::FindOwnedCurve(int32_t curveIndex) const
{
    for (CAnimCurve* curve : m_curves)
        if (curve->m_slotIndex == curveIndex) return curve;
    return nullptr;
}

void CSequenceBaseTrack::AddSubTrack(CSequenceBaseTrack* track)
{
    TrackList_AddFront(&m_firstSub, &m_lastSub, track);
    track->m_parent = this;
    // The two objects now point at each other, so each direction needs its own barrier.
    GCWriteBarrier(track, this);
    GCWriteBarrier(this, track);
}

// ---------------------------------------------------------------------------------------------
// Concrete tracks

CSequencePlainTrack::CSequencePlainTrack(int32_t type) : CSequenceBaseTrack(type)
{}

CSequenceClipMaskTrack::CSequenceClipMaskTrack() : CSequenceBaseTrack(TRACK_CLIPMASK)
{
    // The base constructor has already applied the Track class, so this call must come after it
    // for the clip-mask class to be the one that stays.
    SequenceScriptClass_Apply(this, SequenceScriptClass::ClipMaskTrack);
}

bool CSequenceClipMaskTrack::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!CSequenceBaseTrack::Mark(bitmap, capacity)) return false;
    if (IsLinked()) return true;
    if (m_mask) GC_MarkObject(m_mask, false, this);
    if (m_subject) GC_MarkObject(m_subject, false, this);
    return true;
}

CSequenceBaseTrack* SequenceTrack_Create(int32_t type)
{
    switch (type) {
    case TRACK_REAL:
    case TRACK_COLOUR:
        return ParameterTrack_Create(type);
    case TRACK_CLIPMASK:
        return new CSequenceClipMaskTrack();
    default:
        // A type without a row, such as 12, gives null instead of a plain track with no known key
        // kind.
        return RowOf(type) ? new CSequencePlainTrack(type) : nullptr;
    }
}

bool SequenceTrack_KeyKindOf(int32_t type, KeyDataKind* out)
{
    const TypeRow* row = RowOf(type);
    // On false, out is left untouched.
    if (!row || !row->keyed) return false;
    *out = row->kind;
    return true;
}

// The track must not be in a list already, since its links are overwritten without being unhooked.
// Adding A, B and C in turn gives C, B, A, with last still at A.
void TrackList_AddFront(CSequenceBaseTrack** first, CSequenceBaseTrack** last, CSequenceBaseTrack* track)
{
    if (!*first) {
        *first = track;
        *last = track;
        track->m_next = nullptr;
    } else {
        track->m_next = *first;
        (*first)->m_previous = track;
        GCWriteBarrier(track, *first);
        GCWriteBarrier(*first, track);
        *first = track;
    }
    track->m_previous = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The track-id hash

CSequenceBaseTrack* TrackIdHash_Get(int32_t id)
{
    return Ids().hash.Find(id);
}

int32_t TrackIdHash_Count()
{
    return Ids().hash.Count();
}

void TrackIdHash_Remove(int32_t id)
{
    Ids().hash.Remove(id);
}

void TrackIdHash_Clear()
{
    TrackIds& ids = Ids();
    // Tracks still alive are no longer found by id, though a link tag that has cached its track
    // keeps that pointer.
    ids.hash = IntHashMap<CSequenceBaseTrack>(kTrackIdHashCapacity);
    ids.next = 0;
}
