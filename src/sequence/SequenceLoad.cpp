/*
 * Turns stored sequence records into CSequence objects in two passes. ChunkParser first walks a
 * DataReader and fills plain Read structs, in which lists refer to each other by index; the Build
 * and Add functions then allocate tracks, keys and curves from those structs. Sequence_LoadChunk
 * replaces the global table with the result, while Sequence_LoadRecords hands its objects to the
 * caller through a vector; both go through ParseRecord for every record before either builds one.
 * Real and colour keyframes have a fast path through both passes, ending in a store's pool of
 * PooledKeyframe values rather than in separate key objects.
 */
#include "sequence/SequenceLoad.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/FunctionTable.h"
#include "lib/AnimCurve.h"
#include "runner/data/LayoutReader.h"
#include "runner/data/format/SequenceFormat.h"
#include "sequence/KeyframeStore.h"
#include "sequence/ParameterTrack.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceManager.h"
#include "sequence/SequenceTrack.h"

namespace {

// ---------------------------------------------------------------------------------------------
// What the chunk says, read and checked before anything is built

struct ReadCurveChannel {
    CurveChannelRecord record;
    // Stays empty when the record's pointCount is 0 or less.
    std::vector<CurvePointRecord> points;
};

struct ReadCurve {
    std::vector<ReadCurveChannel> channels;
};

// A key's fields; the rarer parts (a message key's texts, an embedded curve) sit in its list's
// side tables, so that a chunk of many keys is read into few allocations.
struct ReadKey {
    // Which of the fields below are filled depends on the key kind given to ChunkParser::Key, and
    // BuildKey has to read back the same ones. The defaults matter too: a key built for a linked
    // store of another kind takes whatever its own kind left untouched.
    int32_t channel = 0;
    // Audio uses all three (sound, emitter, playback mode); the other kinds that use this array
    // put a single index in the first: an asset, a font or a curve.
    int32_t ints[3] = {0, 0, 0};
    float value = 0.0f;
    // A colour key keeps its colour in the first word, real and colour keys keep the curve flag in
    // the second, and a text key holds its wrap and alignment words here.
    uint32_t words[2] = {0, 0};
    const char* text = nullptr;
    // This and curve are indices rather than pointers because the side tables grow, and may move,
    // while later keys are read. -1 means the key has no entry.
    int32_t texts = -1; // in ReadKeys::texts
    int32_t curve = -1; // in ReadKeys::curves
};

struct ReadKeyframe {
    KeyframeRecord record;
    // Its keys: keyCount of its list's keys from firstKey.
    size_t firstKey = 0;
    // Stays 0 for a keyframe whose channelCount is 0 or less, so loops over its keys do nothing.
    size_t keyCount = 0;
};

// The keyframes of one store and all their keys; or, for a real or colour list of one-key
// keyframes without embedded curves (the common case), those keyframes as the pool holds them.
struct ReadKeys {
    // Filled only when keyframes and keys are empty, and the other way round: the fast path clears
    // this list before the general path runs.
    std::vector<PooledKeyframe> plain;
    // Each plain keyframe's frame above the one before it.
    bool plainAscending = false;
    std::vector<ReadKeyframe> keyframes;
    std::vector<ReadKey> keys;
    // One entry for each message key, even one that carries no texts.
    std::vector<std::vector<const char*>> texts;
    std::vector<ReadCurve> curves;
};

// One track with its children nested by value, so a whole track tree is released with its
// ReadSequence.
struct ReadTrack {
    TrackRecord record;
    int32_t type = 0;
    std::vector<std::pair<int32_t, int32_t>> tags; // kind, linked id
    std::vector<ReadCurve> curves;
    std::vector<ReadTrack> subTracks;
    // Read from the file for real and colour tracks only; 0 for the rest.
    uint32_t interpolation = 0;
    ReadKeys keyframes;
};

struct ReadSequence {
    SequenceRecord record;
    ReadKeys messages;
    std::vector<ReadTrack> tracks;
    std::vector<std::pair<int32_t, const char*>> events;
    ReadKeys moments;
};

// The smallest number of bytes each element of a list takes, which a count must fit.
constexpr size_t kWord = 4;

// A forward-only reader of one record. Its methods must consume exactly the words of their part,
// since the next part is found only by where the last one ended.
class ChunkParser {
public:
    explicit ChunkParser(DataReader& reader) : m_r(reader) {}

    bool Sequence(ReadSequence* out)
    {
        if (!Layout_Read(m_r, out->record)) return false;
        if (!Keyframes(&out->messages, KeyDataKind::MessageEvent)) return false;
        // Checked against the size of a bare track record, the least a track can take; the tags,
        // curves and keys that follow are checked as they are reached.
        const int32_t tracks = Count(Layout_Size<TrackRecord>(), "track");
        out->tracks.resize(size_t(tracks));
        for (ReadTrack& track : out->tracks)
            if (!Track(&track, 1)) return false;
        // An event is two words, an id and a name offset, so a count of 10 needs at least 80 bytes
        // left.
        const int32_t events = Count(2 * kWord, "event-function");
        out->events.resize(size_t(events));
        for (auto& [id, name] : out->events) {
            id = m_r.I32();
            name = String();
        }
        return !m_r.Failed() && Keyframes(&out->moments, KeyDataKind::MomentEvent);
    }

private:
    // A count of 0 or less is none; a larger one must fit what is left.
    int32_t Count(size_t elementSize, const char* what)
    {
        const int32_t count = m_r.I32();
        if (m_r.Failed() || count <= 0) return 0;
        if (!m_r.CountFits(uint64_t(count), elementSize)) {
            m_r.Fail("%d %s records do not fit the chunk", count, what);
            return 0;
        }
        return count;
    }

    // Reads one word, the offset of a text, and lets the reader resolve it. The text stays where
    // it is; SetText and BuildKey copy it later.
    const char* String()
    {
        const uint32_t offset = m_r.U32();
        return m_r.Failed() ? nullptr : m_r.StringAt(offset);
    }

    bool Curve(ReadCurve* out)
    {
        EmbeddedCurveRecord header;
        if (!Layout_Read(m_r, header)) return false;
        if (header.channelCount > 0) {
            // Checked before the resize, so that a wild count cannot ask for more channels than
            // the remaining bytes could hold.
            if (!m_r.CountFits(uint64_t(header.channelCount), Layout_Size<CurveChannelRecord>())) return false;
            out->channels.resize(size_t(header.channelCount));
        }
        for (ReadCurveChannel& channel : out->channels) {
            if (!Layout_Read(m_r, channel.record)) return false;
            const int32_t points = channel.record.pointCount;
            if (points <= 0) continue;
            if (!m_r.CountFits(uint64_t(points), Layout_Size<CurvePointRecord>())) return false;
            channel.points.resize(size_t(points));
            for (CurvePointRecord& point : channel.points)
                if (!Layout_Read(m_r, point)) return false;
        }
        return true;
    }

    // Reads one key's channel and then the words of its kind. It appends to the list's texts and
    // curves but never to its keys, which is what keeps the key pointer valid during the call.
    bool Key(ReadKey* key, ReadKeys* list, KeyDataKind kind)
    {
        key->channel = m_r.I32();
        switch (kind) {
        case KeyDataKind::Graphic:
        case KeyDataKind::Sequence:
        case KeyDataKind::SpriteFrames:
        case KeyDataKind::Instance:
            key->ints[0] = m_r.I32();
            break;
        case KeyDataKind::Audio:
            // The order is sound, emitter, playback mode, as BuildKey takes them out again.
            for (int32_t& word : key->ints) word = m_r.I32();
            break;
        case KeyDataKind::Real:
        case KeyDataKind::Colour:
            if (kind == KeyDataKind::Real)
                key->value = m_r.F32();
            else
                key->words[0] = m_r.U32();
            key->words[1] = m_r.U32(); // the curve flag
            key->ints[0] = m_r.I32();  // the curve index
            if (!m_r.Failed() && key->words[1] != 0) {
                // Taken before the append, so it is the new curve's own index: with two curves
                // already in the list, this key gets 2.
                key->curve = int32_t(list->curves.size());
                if (!Curve(&list->curves.emplace_back())) return false;
            }
            break;
        case KeyDataKind::Bool:
            key->words[0] = m_r.U32();
            break;
        case KeyDataKind::String:
            key->text = String();
            break;
        case KeyDataKind::Text:
            key->text = String();
            key->words[0] = m_r.U32(); // wrap
            key->words[1] = m_r.U32(); // alignment
            key->ints[0] = m_r.I32();  // font
            break;
        case KeyDataKind::MessageEvent: {
            const int32_t n = Count(kWord, "message");
            // Set even when the count is 0, so a message key always has an entry, perhaps an empty
            // one.
            key->texts = int32_t(list->texts.size());
            std::vector<const char*>& texts = list->texts.emplace_back(size_t(n));
            for (const char*& text : texts) text = String();
            break;
        }
        case KeyDataKind::MomentEvent:
            // One name whatever the count says, and none for a count of 0 or less.
            if (m_r.I32() > 0) key->text = String();
            break;
        }
        return !m_r.Failed();
    }

    // A real or colour list whose keyframes all have one channel without an embedded curve,
    // read in one bounds check; false, with nothing read, for any other list (the general path
    // reads it).
    bool PlainCurveKeyframes(ReadKeys* out, int32_t count, bool real)
    {
        // Nine words make 36 bytes, so 100 such keyframes need 3600 bytes left in the reader.
        constexpr size_t kWords = 9; // the keyframe record's five, the channel's four
        constexpr size_t kBytes = kWords * kWord;
        // Dividing what is left, rather than multiplying the count, leaves no product to overflow.
        if (m_r.Failed() || m_r.Remaining() / kBytes < size_t(count)) return false;
        // Reads straight from the image without moving the reader. Only the Skip at the end moves
        // it, so after a false return the general path starts at the same first keyframe.
        const uint8_t* at = m_r.Image().base + m_r.Position();
        // The room a store's doubling would have made for them, as the list may become its pool.
        size_t room = 1;
        while (room < size_t(count)) room *= 2;
        // For a count of 5, room goes 1, 2, 4, 8 and eight are reserved. The reserve comes first
        // so that the resize does not pick a capacity of its own.
        out->plain.reserve(room);
        out->plain.resize(size_t(count));
        // Told while the words are at hand, so that building need not read the list again.
        bool ascending = true;
        float last = 0.0f;
        for (PooledKeyframe& keyframe : out->plain) {
            // Words 0 to 4 are frame, length, stretch, disabled and channel count; 5 to 8 are
            // channel, value or colour, curve flag and curve index. They are copied out because
            // the position need not be aligned for direct access.
            uint32_t w[kWords];
            std::memcpy(w, at, kBytes);
            at += kBytes;
            // One keyframe with another channel count or an embedded curve sends the whole list to
            // the general path. With a different channel count the nine-word stride would no
            // longer match the data.
            if (int32_t(w[4]) != 1 || w[7] != 0) {
                // The clear is needed: AddKeyframes takes a non-empty plain list as the sign that
                // this path succeeded.
                out->plain.clear();
                return false;
            }
            // Copies the bits, since the word already holds a float; an assignment would convert
            // its integer value instead.
            std::memcpy(&keyframe.frame, &w[0], 4);
            std::memcpy(&keyframe.length, &w[1], 4);
            keyframe.stretch = w[2] != 0;
            keyframe.disabled = w[3] != 0;
            keyframe.channel = int32_t(w[5]);
            if (real)
                std::memcpy(&keyframe.value, &w[6], 4);
            else
                keyframe.colour = w[6];
            keyframe.curveIndex = int32_t(w[8]);
            // Strictly ascending: frames 0, 10, 10 fail at the third, as 10 < 10 is false. Written
            // as a negated comparison, it also fails when either neighbour is NaN. The first
            // keyframe has none before it and is not compared.
            if (&keyframe != out->plain.data() && !(last < keyframe.frame)) ascending = false;
            last = keyframe.frame;
        }
        out->plainAscending = ascending;
        m_r.Skip(size_t(count) * kBytes);
        return true;
    }

    // Reads a count and its keyframes, each a record followed directly by its keys. Real and
    // colour lists try the fast path first and fall through to this loop when it declines.
    bool Keyframes(ReadKeys* out, KeyDataKind kind)
    {
        const int32_t count = Count(Layout_Size<KeyframeRecord>(), "keyframe");
        const bool curveKeys = kind == KeyDataKind::Real || kind == KeyDataKind::Colour;
        if (count > 0 && curveKeys && PlainCurveKeyframes(out, count, kind == KeyDataKind::Real)) return true;
        out->keyframes.resize(size_t(count));
        for (ReadKeyframe& keyframe : out->keyframes) {
            if (!Layout_Read(m_r, keyframe.record)) return false;
            const int32_t channels = keyframe.record.channelCount;
            // Recorded before the keys are appended. Keyframes with 2, 0 and 3 channels get
            // firstKey 0, 2, 2 and keyCount 2, 0, 3.
            keyframe.firstKey = out->keys.size();
            if (channels <= 0) continue;
            // Two words is the least a key takes in any kind: its channel and one word of data.
            if (!m_r.CountFits(uint64_t(channels), 2 * kWord)) return false;
            keyframe.keyCount = size_t(channels);
            out->keys.resize(out->keys.size() + size_t(channels));
            // All of this keyframe's keys were added by the resize above, so the addresses passed
            // to Key hold for the whole loop.
            for (size_t k = keyframe.firstKey; k < out->keys.size(); ++k)
                if (!Key(&out->keys[k], out, kind)) return false;
        }
        return true;
    }

    // Reads a track in file order: record, tags, curves, sub-tracks, then its own keyframes. The
    // sub-tracks come before the keyframes, so the recursion has to finish before the position of
    // the keyframe block is known.
    bool Track(ReadTrack* out, int32_t depth)
    {
        // Top-level tracks come in with depth 1, so exactly SEQUENCE_MAX_TRACK_DEPTH levels are
        // accepted. This bounds the recursion here and also that of BuildTrack, which follows the
        // same tree.
        if (depth > SEQUENCE_MAX_TRACK_DEPTH) {
            m_r.Fail("tracks nest deeper than %d", SEQUENCE_MAX_TRACK_DEPTH);
            return false;
        }
        if (!Layout_Read(m_r, out->record)) return false;
        out->type = ModelType(out->record.model);
        if (out->type == 0) {
            m_r.Fail("a track of unknown model \"%s\" at offset %zu", out->record.model ? out->record.model : "",
                     m_r.Position());
            return false;
        }
        // Only a link tag is followed by a further word, the linked track's id. An unknown kind is
        // dropped after its one word.
        for (int32_t i = 0; i < out->record.tagCount && !m_r.Failed(); ++i) {
            const int32_t kind = m_r.I32();
            if (kind == SEQUENCE_TAG_LINK)
                out->tags.emplace_back(kind, m_r.I32());
            else if (kind == SEQUENCE_TAG_INVISIBLE || kind == SEQUENCE_TAG_DISABLE)
                out->tags.emplace_back(kind, 0);
        }
        // Each entry starts with a model name. One that is null or not the curve model takes up
        // just that word, and nothing is stored for it.
        for (int32_t i = 0; i < out->record.curveCount && !m_r.Failed(); ++i) {
            const char* model = String();
            if (model && std::strcmp(model, SEQUENCE_CURVE_MODEL) == 0 && !Curve(&out->curves.emplace_back()))
                return false;
        }
        // The two loops above merely stop when the reader fails, so the failure is turned into a
        // return value here.
        if (m_r.Failed()) return false;
        if (out->record.subTrackCount > 0) {
            if (!m_r.CountFits(uint64_t(out->record.subTrackCount), Layout_Size<TrackRecord>())) return false;
            out->subTracks.resize(size_t(out->record.subTrackCount));
        }
        for (ReadTrack& sub : out->subTracks)
            if (!Track(&sub, depth + 1)) return false;
        KeyDataKind kind;
        // A type without a key kind has no keyframe block, so the track ends here with neither
        // padding nor a count.
        if (!SequenceTrack_KeyKindOf(out->type, &kind)) return true;
        // The block starts on a word of the file.
        const size_t at = m_r.Position();
        // At position 10 the remainder is 2, so 2 bytes are skipped and the block starts at 12.
        if (at % 4 != 0) m_r.Skip(4 - at % 4);
        if (out->type == TRACK_REAL || out->type == TRACK_COLOUR) out->interpolation = m_r.U32();
        return !m_r.Failed() && Keyframes(&out->keyframes, kind);
    }

    // Matches the name after its first two characters against the model table; 0 stands for
    // unknown. The length check keeps model + 2 inside the text.
    static int32_t ModelType(const char* model)
    {
        if (!model || std::strlen(model) < 2) return 0;
        for (const SequenceTrackModel& row : kSequenceTrackModels)
            if (std::strcmp(model + 2, row.name) == 0) return row.type;
        return 0;
    }

    // Borrowed, so the reader must outlive the parser.
    DataReader& m_r;
};

// ---------------------------------------------------------------------------------------------
// Building the objects

CAnimCurve* BuildCurve(const ReadCurve& read, bool asAsset)
{
    // A track's own curves are made with AnimCurve_Create; the curves embedded in keys are plain
    // objects that only their key or pooled keyframe refers to.
    CAnimCurve* curve = asAsset ? AnimCurve_Create() : new CAnimCurve();
    std::vector<CAnimCurveChannel*> channels;
    for (const ReadCurveChannel& readChannel : read.channels) {
        auto* channel = new CAnimCurveChannel();
        // Kept apart from the name itself, so that no name and an empty name stay different.
        channel->m_hasName = readChannel.record.name != nullptr;
        if (channel->m_hasName) channel->m_name = readChannel.record.name;
        channel->m_type = readChannel.record.type;
        channel->m_iterations = int32_t(readChannel.record.iterations);
        std::vector<CCurvePoint*> points;
        for (const CurvePointRecord& record : readChannel.points) {
            auto* point = new CCurvePoint();
            point->m_posx = record.posx;
            point->m_value = record.value;
            point->m_inX = record.inX;
            point->m_inY = record.inY;
            point->m_outX = record.outX;
            point->m_outY = record.outY;
            point->MarkChanged();
            points.push_back(point);
        }
        channel->SetPoints(std::move(points));
        channel->MarkChanged();
        channels.push_back(channel);
    }
    curve->SetChannels(std::move(channels));
    curve->MarkChanged();
    return curve;
}

// Copies the text and records whether there was one. A null text leaves the string as it was, so
// only the flag tells it from an empty text.
void SetText(const char* text, std::string* out, bool* has)
{
    *has = text != nullptr;
    if (text) *out = text;
}

// Creates the key object for a kind and fills it from the read fields. The kind is that of the
// receiving store, which for a linked track may differ from the kind the key was read as; the
// casts below rely on KeyData_Create being given this same kind.
CTrackKeyBase* BuildKey(const ReadKey& read, const ReadKeys& list, KeyDataKind kind)
{
    CTrackKeyBase* key = KeyData_Create(kind);
    key->m_channel = read.channel;
    switch (kind) {
    case KeyDataKind::Graphic:
        static_cast<CGraphicTrackKey*>(key)->m_spriteIndex = read.ints[0];
        break;
    case KeyDataKind::Sequence:
        static_cast<CSequenceTrackKey*>(key)->m_sequenceIndex = read.ints[0];
        break;
    case KeyDataKind::SpriteFrames:
        static_cast<CSpriteFramesTrackKey*>(key)->m_imageIndex = read.ints[0];
        break;
    case KeyDataKind::Instance:
        static_cast<CInstanceTrackKey*>(key)->m_objectIndex = read.ints[0];
        break;
    case KeyDataKind::Audio: {
        auto* audio = static_cast<CAudioTrackKey*>(key);
        audio->m_soundIndex = read.ints[0];
        audio->m_emitterIndex = read.ints[1];
        audio->m_playbackMode = read.ints[2];
        break;
    }
    case KeyDataKind::Real:
    case KeyDataKind::Colour: {
        auto* curveKey = static_cast<CCurveTrackKey*>(key);
        if (kind == KeyDataKind::Real)
            static_cast<CRealTrackKey*>(key)->m_value = read.value;
        else
            static_cast<CColorTrackKey*>(key)->m_colour = read.words[0];
        curveKey->m_curveEmbedded = read.words[1] != 0;
        curveKey->m_curveIndex = read.ints[0];
        // Without an index the key gets no curve object, even if its embedded flag is set.
        if (read.curve >= 0) curveKey->SetEmbeddedCurve(BuildCurve(list.curves[size_t(read.curve)], false));
        break;
    }
    case KeyDataKind::Bool:
        // Only the low byte counts: 0x01 gives true, 0x100 gives false.
        static_cast<CBoolTrackKey*>(key)->m_value = (read.words[0] & 0xFF) != 0;
        break;
    case KeyDataKind::String: {
        auto* string = static_cast<CStringTrackKey*>(key);
        SetText(read.text, &string->m_value, &string->m_hasValue);
        break;
    }
    case KeyDataKind::Text: {
        auto* text = static_cast<CTextTrackKey*>(key);
        SetText(read.text, &text->m_text, &text->m_hasText);
        text->m_wrap = read.words[0] == 1;
        const int32_t alignment = int32_t(read.words[1]);
        // Keeps the two low bytes, each in its place, and drops the rest: 0x12345 becomes 0x2345.
        // The clip flag is therefore tested on the word as read, not on this value.
        text->m_alignment = (alignment & 0xFF) | (((alignment >> 8) & 0xFF) << 8);
        text->m_clip = (read.words[1] & SEQUENCE_TEXT_CLIP) != 0;
        text->m_fontIndex = read.ints[0];
        break;
    }
    case KeyDataKind::MessageEvent: {
        auto* message = static_cast<CMessageEventKey*>(key);
        // The index is -1 when the key was read as another kind, and then the message stays empty.
        // A null text still adds an empty string, so the number of messages is kept.
        if (read.texts >= 0)
            for (const char* text : list.texts[size_t(read.texts)]) message->m_events.emplace_back(text ? text : "");
        break;
    }
    case KeyDataKind::MomentEvent: {
        auto* moment = static_cast<CMomentEventKey*>(key);
        SetText(read.text, &moment->m_function, &moment->m_hasFunction);
        break;
    }
    }
    return key;
}

// The plain list in the general form, for a store that does not take it pooled.
ReadKeys Expanded(const ReadKeys& read)
{
    ReadKeys out;
    out.keyframes.resize(read.plain.size());
    out.keys.resize(read.plain.size());
    // Keyframe i owns exactly key i, which is why firstKey is i and keyCount 1.
    for (size_t i = 0; i < read.plain.size(); ++i) {
        const PooledKeyframe& plain = read.plain[i];
        ReadKeyframe& keyframe = out.keyframes[i];
        keyframe.record.frame = plain.frame;
        keyframe.record.length = plain.length;
        keyframe.record.stretch = plain.stretch;
        keyframe.record.disabled = plain.disabled;
        keyframe.record.channelCount = 1;
        keyframe.firstKey = i;
        keyframe.keyCount = 1;
        ReadKey& key = out.keys[i];
        // Both as read (the one the list's kind did not read is 0): a linked store of another
        // kind reads its keys from these words as they stand.
        key.channel = plain.channel;
        key.value = plain.value;
        // The second word, the curve flag, is left at 0: a list with any embedded curve never
        // becomes plain.
        key.words[0] = plain.colour;
        key.ints[0] = plain.curveIndex;
    }
    return out;
}

// A new real or colour store takes one-key keyframes pooled.
bool Poolable(const CKeyframeStore* store, const ReadKeys& read, bool own)
{
    // A store that already holds keyframes, or belongs to another track, must go through the
    // general path.
    if (!own || store->GetNumKeyframes() != 0) return false;
    if (store->Kind() != KeyDataKind::Real && store->Kind() != KeyDataKind::Colour) return false;
    // A plain list passes without a test, as its keyframes vector is empty and each entry has one
    // key by construction.
    for (const ReadKeyframe& keyframe : read.keyframes)
        if (keyframe.keyCount != 1) return false;
    return true;
}

// Fills a store's pool from whichever of the two forms was read. Poolable must have accepted the
// list before this is called.
void AddPooledKeyframes(CKeyframeStore* store, ReadKeys& read)
{
    // A plain list in order becomes the pool as it is.
    if (read.keyframes.empty() && read.plainAscending && store->AdoptPool(read.plain)) return;
    // One of the two sizes is 0, so the sum is just the length of the form in use.
    store->ReservePool(read.plain.size() + read.keyframes.size());
    for (const PooledKeyframe& plain : read.plain) store->AddPooledKeyframe(plain);
    const bool real = store->Kind() == KeyDataKind::Real;
    for (const ReadKeyframe& keyframe : read.keyframes) {
        // Poolable made sure there is exactly one key, so the first is the whole keyframe.
        const ReadKey& key = read.keys[keyframe.firstKey];
        PooledKeyframe pooled;
        pooled.frame = keyframe.record.frame;
        pooled.length = keyframe.record.length;
        pooled.stretch = keyframe.record.stretch;
        pooled.disabled = keyframe.record.disabled;
        pooled.channel = key.channel;
        if (real)
            pooled.value = key.value;
        else
            pooled.colour = key.words[0];
        pooled.curveEmbedded = key.words[1] != 0;
        pooled.curveIndex = key.ints[0];
        // A refused keyframe's curve is the collector's.
        if (key.curve >= 0) pooled.embeddedCurve = BuildCurve(read.curves[size_t(key.curve)], false);
        store->AddPooledKeyframe(pooled);
    }
    store->SettlePool();
}

// A keyframe refused for its frame is dropped with its key data (the collector takes them). own:
// the store is new, this load's alone; another (a link's end) may hold what scripts moved. A
// plain list may be moved into the store.
void AddKeyframes(CKeyframeStore* store, ReadKeys& read, bool own, bool sequenceLevel, float length)
{
    if (!sequenceLevel && Poolable(store, read, own)) {
        AddPooledKeyframes(store, read);
        return;
    }
    if (!read.plain.empty()) {
        // The expanded copy has an empty plain list, so the call below cannot come back here and
        // the recursion is one level deep.
        ReadKeys expanded = Expanded(read);
        AddKeyframes(store, expanded, own, sequenceLevel, length);
        return;
    }
    for (const ReadKeyframe& keyframe : read.keyframes) {
        KeyChannelMap map(1);
        for (size_t k = keyframe.firstKey; k < keyframe.firstKey + keyframe.keyCount; ++k)
            map.Insert(read.keys[k].channel, BuildKey(read.keys[k], read, store->Kind()));
        float frame = keyframe.record.frame;
        // An event that falls just short of the end is moved onto it: with length 60, frame
        // 59.9999 becomes 60 while 59.9997 stays.
        if (sequenceLevel && length - 0.0002f < frame && frame < length) frame = length;
        // Message and moment keyframes get a span of 0 whatever length the record gives.
        const float span = sequenceLevel ? 0.0f : keyframe.record.length;
        if (own) {
            store->AddLoadedKeyframe(frame, span, keyframe.record.stretch, keyframe.record.disabled, std::move(map));
        } else {
            // The pointer stays with this block, so a map that the store does not take out of it
            // is freed at the closing brace.
            auto moved = std::make_unique<KeyChannelMap>(std::move(map));
            store->AddKeyframe(frame, span, keyframe.record.stretch, keyframe.record.disabled, moved);
        }
    }
}

// Builds a track and, through itself, its sub-tracks. Tags are set before the keyframes are
// placed, so that a link tag is there when the linked track is asked for below.
CSequenceBaseTrack* BuildTrack(ReadTrack& read)
{
    CSequenceBaseTrack* track = SequenceTrack_Create(read.type);
    SetText(read.record.name, &track->m_name, &track->m_hasName);
    track->m_subType = read.record.subType;
    track->m_traits = read.record.traits;
    track->m_claimsParameter = read.record.claimsParameter;
    for (const auto& [kind, linked] : read.tags) {
        if (kind == SEQUENCE_TAG_LINK)
            track->SetTag(std::make_unique<TrackLinkTag>(linked));
        else
            track->SetTag(std::make_unique<TrackTag>(kind));
    }
    for (const ReadCurve& curve : read.curves) track->AddEmbeddedCurve(BuildCurve(curve, true));
    for (ReadTrack& sub : read.subTracks) track->AddSubTrack(BuildTrack(sub));
    // The cast holds for these two types only, the same two for which an interpolation word was
    // read.
    if (read.type == TRACK_REAL || read.type == TRACK_COLOUR)
        static_cast<CSequenceParameterTrack*>(track)->m_interpolation = int32_t(read.interpolation);
    if (CKeyframeStore* own = track->GetKeyframeStore()) {
        // A linked track's keys go to the store at its chain's end once that track exists.
        CSequenceBaseTrack* linked = track->GetLinkedTrack();
        CKeyframeStore* store = linked ? linked->ResolveKeyframeStore() : own;
        // The track's own store is the fallback, both when there is no linked track and when the
        // chain leads to no store.
        if (!store) store = own;
        // The comparison tells AddKeyframes whether it may use the paths for a new store; a linked
        // store may already hold keyframes of its own.
        AddKeyframes(store, read.keyframes, store == own, false, 0.0f);
    }
    return track;
}

// Fills a new, empty sequence from its read form. The lists are consumed on the way, as a plain
// keyframe list may be moved into its store.
void BuildSequence(CSequence* sequence, ReadSequence& read)
{
    const SequenceRecord& r = read.record;
    SetText(r.name, &sequence->m_name, &sequence->m_hasName);
    sequence->m_loopMode = r.loopMode;
    sequence->m_playbackSpeed = r.playbackSpeed;
    sequence->m_playbackSpeedType = r.playbackSpeedType;
    sequence->m_length = r.length;
    sequence->m_xorigin = float(r.xorigin);
    sequence->m_yorigin = float(r.yorigin);
    sequence->m_volume = r.volume;
    AddKeyframes(sequence->m_messageEvents, read.messages, true, true, r.length);
    for (ReadTrack& track : read.tracks) sequence->AddTrack(BuildTrack(track));
    sequence->m_eventFunctionCount = 0;
    for (const auto& [id, name] : read.events) {
        // An event without a name is not counted, but one whose function is not found is. With one
        // empty, one unknown and one known name, the count ends at 2 and one function is stored.
        if (!name || !*name) continue;
        ++sequence->m_eventFunctionCount;
        int32_t function = -1;
        // An id of -1 is counted yet never stored. If an id comes twice, the later function found
        // replaces the earlier.
        if (id != -1 && Code_Function_Find(name, &function)) sequence->m_eventFunctions[id] = function;
    }
    AddKeyframes(sequence->m_momentEvents, read.moments, true, true, r.length);
}

// Parses the record at an offset within the chunk. It uses a reader of its own, so the caller's
// position in its offset list does not move, and copies an error back with the offset added.
bool ParseRecord(DataReader& chunk, uint32_t offset, ReadSequence* out)
{
    // The end is exclusive: an offset equal to End() has no byte to read.
    if (offset < chunk.Begin() || offset >= chunk.End()) {
        chunk.Fail("a sequence record at %u lies outside the chunk", offset);
        return false;
    }
    DataReader record(chunk.Image(), offset, chunk.End());
    ChunkParser parser(record);
    if (!parser.Sequence(out)) {
        chunk.Fail("the sequence at %u: %s", offset, record.Error().c_str());
        return false;
    }
    return true;
}

} // namespace

bool Sequence_LoadChunk(DataReader& chunk)
{
    chunk.U32(); // the format word
    const int32_t count = chunk.I32();
    // An entry stays empty for an offset of 0, which marks an index without a record.
    std::vector<std::optional<ReadSequence>> read;
    if (count > 0) {
        if (!chunk.CountFits(uint64_t(count), kWord)) return false;
        read.resize(size_t(count));
    }
    for (size_t i = 0; i < read.size(); ++i) {
        const uint32_t offset = chunk.U32();
        if (chunk.Failed()) return false;
        if (offset == 0) continue;
        if (!ParseRecord(chunk, offset, &read[i].emplace())) return false;
    }
    // A count of 0 or less returns here, before the free, and so leaves the present table as it
    // is.
    if (read.empty()) return true;
    // Runs only after every record has parsed, so a record that is refused leaves the old
    // sequences in place. It also empties the table, so the registrations below start at slot 0.
    Sequence_FreeAll();
    for (size_t i = 0; i < read.size(); ++i) {
        CSequence* sequence = new CSequence();
        Sequence_Register(sequence);
        // An index without a record still gets a default sequence. With offsets A, 0, B the last
        // one is found at index 2, as other data refers to it, not at 1.
        if (read[i]) BuildSequence(sequence, *read[i]);
        sequence->m_index = int32_t(i);
        sequence->m_fromGameData = true;
    }
    return true;
}

bool Sequence_LoadRecords(DataReader& chunk, const std::vector<uint32_t>& offsets, std::vector<CSequence*>* out)
{
    std::vector<ReadSequence> read(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
        // A skipped word comes before the record.
        if (offsets[i] > UINT32_MAX - 4) {
            // Adding 4 to a larger offset would wrap: 0xFFFFFFFC would become 0.
            chunk.Fail("a sequence record at %u lies outside the chunk", offsets[i]);
            return false;
        }
        if (!ParseRecord(chunk, offsets[i] + 4, &read[i])) return false;
    }
    // Cleared only once all records have parsed, so on failure the caller's list is unchanged.
    out->clear();
    for (ReadSequence& sequence : read) {
        // Not registered, so Sequence_Get will not find it; the caller reaches it through out, at
        // the same position as its offset.
        auto* built = new CSequence();
        BuildSequence(built, sequence);
        out->push_back(built);
    }
    return true;
}
