/*
 * Writes a sequence as indented text: its settings, event functions, message and moment keys, then
 * its whole track tree. SequenceDump writes the head and walks the top-level tracks; DumpTrack
 * calls itself for sub-tracks and hands keyframes to DumpStore, which has DumpKey write each
 * channel's key. All of them append to one stream, so the order of calls is the order of the text
 * and a number format changed on the way must be put back. Floats print with the stream's default
 * six significant digits, so values closer than that look alike.
 */
#include "SequenceDump.h"

#include <algorithm>
#include <sstream>

#include "lib/AnimCurve.h"
#include "sequence/KeyframeStore.h"
#include "sequence/ParameterTrack.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceTrack.h"

namespace {

// Two spaces per level. The depth must not be negative, as the cast would turn it into a huge
// length.
void Indent(std::ostringstream& out, int depth)
{
    out << std::string(size_t(depth) * 2, ' ');
}

// Writes no line break, because the text goes inside a key's braces as well as on a line of its
// own under a track.
void DumpCurve(std::ostringstream& out, const CAnimCurve* curve)
{
    out << "curve(slot " << curve->m_slotIndex;
    for (const CAnimCurveChannel* channel : curve->Channels()) {
        out << "; " << (channel->m_hasName ? channel->m_name : "-") << " type " << channel->m_type << " it "
            << channel->m_iterations << ":";
        for (const CCurvePoint* p : channel->Points())
            out << " [" << p->m_posx << " " << p->m_value << " " << p->m_inX << " " << p->m_inY << " " << p->m_outX
                << " " << p->m_outY << "]";
    }
    out << ")";
}

void DumpKey(std::ostringstream& out, const CTrackKeyBase* key)
{
    out << "ch" << key->m_channel << " ";
    // Kind() alone picks the class to cast to, and nothing checks the cast, so each case must name
    // the class that reports that kind. A kind with no case prints only its channel.
    switch (key->Kind()) {
    case KeyDataKind::Audio: {
        const auto* k = static_cast<const CAudioTrackKey*>(key);
        out << "audio " << k->m_soundIndex << " " << k->m_emitterIndex << " " << k->m_playbackMode;
        break;
    }
    case KeyDataKind::Bool:
        out << "bool " << static_cast<const CBoolTrackKey*>(key)->m_value;
        break;
    case KeyDataKind::Colour:
    case KeyDataKind::Real: {
        const auto* k = static_cast<const CCurveTrackKey*>(key);
        if (key->Kind() == KeyDataKind::Real)
            out << "real " << static_cast<const CRealTrackKey*>(key)->m_value;
        else
            out << "colour " << std::hex << static_cast<const CColorTrackKey*>(key)->m_colour << std::dec;
        // std::hex stays on a stream until it is undone, which is why the colour branch ends with
        // std::dec: without it a curve index of 16 would print as 10.
        out << " curve " << k->m_curveIndex << " embedded " << k->m_curveEmbedded;
        // The pointer decides whether the curve's points follow, while the embedded flag is
        // printed as it stands, so a disagreement between the two is visible.
        if (k->m_embeddedCurve) {
            out << " ";
            DumpCurve(out, k->m_embeddedCurve);
        }
        break;
    }
    case KeyDataKind::Graphic:
        out << "graphic " << static_cast<const CGraphicTrackKey*>(key)->m_spriteIndex;
        break;
    case KeyDataKind::Instance:
        out << "instance " << static_cast<const CInstanceTrackKey*>(key)->m_objectIndex;
        break;
    case KeyDataKind::MessageEvent:
        out << "messages";
        for (const std::string& m : static_cast<const CMessageEventKey*>(key)->m_events) out << " \"" << m << "\"";
        break;
    case KeyDataKind::MomentEvent: {
        const auto* k = static_cast<const CMomentEventKey*>(key);
        // A missing name is a bare dash and a present one is quoted, so an empty name or one that
        // is itself a dash still reads differently from none.
        out << "moment " << (k->m_hasFunction ? "\"" + k->m_function + "\"" : "-");
        break;
    }
    case KeyDataKind::Sequence:
        out << "sequence " << static_cast<const CSequenceTrackKey*>(key)->m_sequenceIndex;
        break;
    case KeyDataKind::SpriteFrames:
        out << "image " << static_cast<const CSpriteFramesTrackKey*>(key)->m_imageIndex;
        break;
    case KeyDataKind::String: {
        const auto* k = static_cast<const CStringTrackKey*>(key);
        out << "string " << (k->m_hasValue ? "\"" + k->m_value + "\"" : "-");
        break;
    }
    case KeyDataKind::Text: {
        // The alignment is split into its low byte and the rest: 0x0201 prints as 1,2.
        const auto* k = static_cast<const CTextTrackKey*>(key);
        out << "text " << (k->m_hasText ? "\"" + k->m_text + "\"" : "-") << " wrap " << k->m_wrap << " align "
            << (k->m_alignment & 0xFF) << "," << (k->m_alignment >> 8) << " font " << k->m_fontIndex
            << (k->m_clip ? " clip" : "");
        break;
    }
    }
}

void DumpStore(std::ostringstream& out, const CKeyframeStore* store, int depth)
{
    for (const CKeyframe* keyframe : store->Keyframes()) {
        Indent(out, depth);
        out << "key " << keyframe->m_frame << " len " << keyframe->m_length << (keyframe->m_stretch ? " stretch" : "")
            << (keyframe->m_disabled ? " disabled" : "") << ":";
        // Channels by number, whatever the map's table order.
        std::vector<std::pair<int32_t, CTrackKeyBase*>> keys;
        // Each key becomes a braced group on the keyframe's line, such as {ch0 graphic 3}. A
        // keyframe without channels still gets its line, ending at the colon.
        keyframe->Channels().ForEach([&](int32_t channel, CTrackKeyBase* key) { keys.emplace_back(channel, key); });
        std::sort(keys.begin(), keys.end());
        for (const auto& [channel, key] : keys) {
            out << " {";
            DumpKey(out, key);
            out << "}";
        }
        out << "\n";
    }
}

// The track's own line comes first, then its embedded curves and keyframes one level deeper, then
// its sub-tracks at that same level, each written in full before the next.
void DumpTrack(std::ostringstream& out, const CSequenceBaseTrack* track, int depth)
{
    Indent(out, depth);
    out << "track " << track->m_id << " type " << track->m_type << " " << (track->m_hasName ? track->m_name : "-")
        << " sub " << track->m_subType << " traits " << track->m_traits << (track->m_claimsParameter ? " claims" : "");
    if (!track->IsVisible()) out << " invisible";
    if (!track->IsEnabled()) out << " disabled";
    // The cast leaves a null result null, so a track without the tag prints no link.
    if (const auto* link = static_cast<const TrackLinkTag*>(TrackTagMap_Find(track->Tags(), TagLink)))
        out << " link " << link->m_linkedId;
    // Only tracks of these two types are cast to the parameter track; the test has to come before
    // the cast.
    if (track->m_type == TRACK_REAL || track->m_type == TRACK_COLOUR)
        out << " interpolation " << static_cast<const CSequenceParameterTrack*>(track)->m_interpolation;
    out << "\n";
    for (const CAnimCurve* curve : track->EmbeddedCurves()) {
        Indent(out, depth + 1);
        DumpCurve(out, curve);
        out << "\n";
    }
    if (const CKeyframeStore* store = track->GetKeyframeStore()) DumpStore(out, store, depth + 1);
    for (const CSequenceBaseTrack* sub = track->FirstSubTrack(); sub; sub = sub->m_next) DumpTrack(out, sub, depth + 1);
}

} // namespace

// The sequence must not be null.
std::string SequenceDump(const CSequence* s)
{
    std::ostringstream out;
    out << "sequence " << s->m_index << " " << (s->m_hasName ? s->m_name : "-") << " loop " << s->m_loopMode
        << " speed " << s->m_playbackSpeed << " per " << s->m_playbackSpeedType << " length " << s->m_length
        << " origin " << s->m_xorigin << "," << s->m_yorigin << " volume " << s->m_volume
        << (s->m_fromGameData ? " game" : "") << "\n";
    // The stored count is printed beside the entries themselves, so a count that does not match
    // the list shows in the text.
    out << "  events " << s->m_eventFunctionCount << ":";
    // Only whether a function is bound is written, not its index, so sequences that differ in
    // nothing but those indices give the same text.
    for (const auto& [id, function] : s->m_eventFunctions) out << " " << id << "->" << (function >= 0 ? "fn" : "none");
    out << "\n  messages\n";
    // DumpStore reads its store without a null check, so both event stores must exist; a track's
    // store may be null and is tested before the call.
    DumpStore(out, s->m_messageEvents, 2);
    out << "  moments\n";
    DumpStore(out, s->m_momentEvents, 2);
    for (const CSequenceBaseTrack* track = s->m_firstTrack; track; track = track->m_next) DumpTrack(out, track, 1);
    return out.str();
}
