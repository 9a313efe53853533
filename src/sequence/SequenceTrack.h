#pragma once
// Sequence tracks (collected objects of kind 10): the track tree of a sequence, each track's tags
// (link, invisible, disable), its embedded curves and its keyframe store; the track-id hash
// through which links find their tracks.
//
// Invariants:
// - Every live track stands in the track-id hash under its id until it is finalised (or the hash
//   is emptied at shutdown); ids are handed out in construction order from 0.
// - A track's keyframe store is of its type's key kind, or null for the types without keys
//   (clip mask, mask, subject, group).
// - Track lists are doubly linked through m_next and m_previous; the owner keeps the first and
//   last. A sub-track's m_parent is the track whose list holds it.
// - A link chain is followed from a track to the first track without a link; a chain that comes
//   back to a track already on it counts as no link at all, so the track reads its own store.
// - Children (stores, sub-tracks, siblings, curves, the parent, the linked track) are held by raw
//   pointer, each stored through the write barrier; Mark queues them. The tag map and its tags
//   are the track's own storage.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "layer/IntHashMap.h"
#include "lib/SequenceBase.h"
#include "sequence/KeyData.h"

class CAnimCurve;
class CKeyframeStore;
class CSequenceBaseTrack;

// Track types (a track's m_type); 12, 15 and 16 have no class.
enum SequenceTrackType : int32_t {
    TRACK_GRAPHIC = 1,
    TRACK_AUDIO = 2,
    TRACK_REAL = 3,
    TRACK_COLOUR = 4,
    TRACK_BOOL = 5,
    TRACK_STRING = 6,
    TRACK_SEQUENCE = 7,
    TRACK_CLIPMASK = 8,
    TRACK_CLIPMASK_MASK = 9,
    TRACK_CLIPMASK_SUBJECT = 10,
    TRACK_GROUP = 11,
    TRACK_SPRITE_FRAMES = 13,
    TRACK_INSTANCE = 14,
    TRACK_TEXT = 17,
};

// Kinds of track tag: the tag map's keys.
enum TrackTagKind : int32_t {
    TagLink = 0,
    TagInvisible = 1,
    TagDisable = 2,
};

struct TrackTag {
    explicit TrackTag(int32_t kind) : m_kind(kind) {}
    virtual ~TrackTag() = default;
    int32_t m_kind;
};

struct TrackLinkTag final : TrackTag {
    explicit TrackLinkTag(int32_t linkedId) : TrackTag(TagLink), m_linkedId(linkedId) {}
    ~TrackLinkTag() override { m_linked = nullptr; }
    int32_t m_linkedId;
    // Found through the track-id hash on first use.
    CSequenceBaseTrack* m_linked = nullptr;
};

using TrackTagMap = IntHashMap<TrackTag>;

// The tag of that kind; null when absent (also for no map).
TrackTag* TrackTagMap_Find(const TrackTagMap* map, int32_t kind);
// Removes (and deletes) the tag of that kind when present.
void TrackTagMap_Remove(TrackTagMap* map, int32_t kind);

class CSequenceBaseTrack : public CSequenceBaseClass {
public:
    ~CSequenceBaseTrack() override;

    bool Mark(uint32_t* bitmap, int32_t capacity) override;
    void DropWeakRefs() override;

    // The track's own store, links not followed; null for the types without keys.
    CKeyframeStore* GetKeyframeStore() const { return m_store; }
    // The track this one's link tag names, found through the track-id hash (and then cached);
    // null without a link or while no track has that id.
    CSequenceBaseTrack* GetLinkedTrack();
    // The last track of the link chain: this track when it has no link, or when the chain
    // comes back to a track on it.
    CSequenceBaseTrack* LinkEnd();
    // The store the track reads: its link chain's last track's own store.
    CKeyframeStore* ResolveKeyframeStore() { return LinkEnd()->GetKeyframeStore(); }
    int32_t GetNumKeyframes();

    // False only while the track carries an invisible tag.
    bool IsVisible() const;
    bool IsEnabled() const;
    bool IsLinked() const;
    // The tag map, made on first use; a tag of a kind already held replaces it.
    void SetTag(std::unique_ptr<TrackTag> tag);
    // Removes the tag of that kind when the track holds one.
    void RemoveTag(int32_t kind) { TrackTagMap_Remove(m_tags.get(), kind); }
    const TrackTagMap* Tags() const { return m_tags.get(); }

    // Appends an embedded curve (stored through the write barrier).
    void AddEmbeddedCurve(CAnimCurve* curve);
    const std::vector<CAnimCurve*>& EmbeddedCurves() const { return m_curves; }
    // The first embedded curve whose table index is curveIndex.
    CAnimCurve* FindOwnedCurve(int32_t curveIndex) const;

    // Puts the track at the front of this track's sub-track list.
    void AddSubTrack(CSequenceBaseTrack* track);
    CSequenceBaseTrack* FirstSubTrack() const { return m_firstSub; }

    KeyDataKind KeyKind() const { return m_keyKind; }

    int32_t m_id = -1;
    int32_t m_type = 0;
    std::string m_name;
    bool m_hasName = false;
    int32_t m_subType = 0;
    int32_t m_traits = 0;
    bool m_claimsParameter = false;
    CSequenceBaseTrack* m_parent = nullptr;
    CSequenceBaseTrack* m_firstSub = nullptr;
    CSequenceBaseTrack* m_lastSub = nullptr;
    CSequenceBaseTrack* m_next = nullptr;
    CSequenceBaseTrack* m_previous = nullptr;

protected:
    // Takes the next track id and enters the track in the track-id hash; a type with keys gets
    // its store.
    explicit CSequenceBaseTrack(int32_t type);

private:
    // Finalisation's work on the runner's tables; idempotent.
    void LeaveTables();
    // The linked track, cached in the tag when cache is set (marking only reads).
    CSequenceBaseTrack* NextLink(bool cache) const;
    CSequenceBaseTrack* FollowLinks(bool cache) const;

    KeyDataKind m_keyKind = KeyDataKind::Graphic;
    CKeyframeStore* m_store = nullptr;
    std::vector<CAnimCurve*> m_curves;
    std::unique_ptr<TrackTagMap> m_tags;
};

// Graphic, audio, bool, string, sequence, sprite-frames, instance, text, group, mask and
// subject tracks.
class CSequencePlainTrack final : public CSequenceBaseTrack {
public:
    explicit CSequencePlainTrack(int32_t type);
};

class CSequenceClipMaskTrack final : public CSequenceBaseTrack {
public:
    CSequenceClipMaskTrack();
    bool Mark(uint32_t* bitmap, int32_t capacity) override;

    CSequenceBaseTrack* m_mask = nullptr;
    CSequenceBaseTrack* m_subject = nullptr;
};

// A track of that type, built as the loader and sequence_track_new build it; null for a type
// without a class.
CSequenceBaseTrack* SequenceTrack_Create(int32_t type);
// The key kind of a type's store; false for a type without keys or without a class.
bool SequenceTrack_KeyKindOf(int32_t type, KeyDataKind* out);

// Puts track at the front of the list first .. last (its previous cleared), as loaders and the
// tracks setters do; the caller records the owner as the track's parent for the collector.
void TrackList_AddFront(CSequenceBaseTrack** first, CSequenceBaseTrack** last, CSequenceBaseTrack* track);

// The track-id hash.
CSequenceBaseTrack* TrackIdHash_Get(int32_t id);
int32_t TrackIdHash_Count();
void TrackIdHash_Remove(int32_t id);
// Empties the hash and starts the ids from 0 again (a new run).
void TrackIdHash_Clear();
