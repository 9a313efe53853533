/*
 * Implements the al* and alc* calls on sources, buffers and the listener by editing records that
 * hang off one current context. An entry point that works on those records takes an ALContextLock,
 * resolves ids to records, checks its arguments and then writes plain fields; nothing here
 * produces sound. The state is therefore what a mixer holding the same lock would find between two
 * calls. A typical stream generates a source and buffers, fills the buffers, queues and plays
 * them, then unqueues as many as buffersProcessed allows and refills them. Failures go into a
 * per-thread error slot that alGetError empties.
 */
#include "audio/PTOpenAL.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "audio/AudioMain.h"
#include "audio/PTOpenALInternal.h"

// Design notes.
//
// Buffer lookups walk the list by id: the runner keeps a few hundred buffers, and a walk keeps
// list order with no second structure to keep in step. Sources are looked up through an index
// by id instead: the front end asks each of its (up to 1,024) voices' sources for its state on
// every play and every tick, and a walk per question made the tick quadratic in the voices.
// The lists still decide mixing order and free-list reuse.
//
// Deleted sources are kept on a free list and handed out again unchanged, id included: the
// front end recycles its pool of sources and sets every property it relies on before a play.
//
// A buffer's samples are borrowed, so the only thing that can make the mixer read freed memory
// is a source still pointing at a deleted buffer. Deletion therefore detaches the buffer from
// every source first (current slot and queue, active and deleted sources alike), and a buffer
// can be queued on one source only, because its queue links live in the buffer.

namespace {

// Atomic because it is read before any lock is held: the mutex lives inside the context, so the
// pointer must be fetched first.
std::atomic<ALCcontext*> s_currentContext{nullptr};
// Per thread: the device thread, the streaming threads and the game thread each see the
// failures of their own calls, and no thread can clear another's error before it is read.
thread_local ALenum t_lastError = AL_NO_ERROR;

// Comparisons with NaN are false, so NaN is refused without a test of its own, and infinities fall
// outside the finite bounds the callers pass.
bool IsFiniteInRange(float value, float low, float high)
{
    return value >= low && value <= high;
}

// Refuses NaN and negatives but lets positive infinity through; -0.0 compares equal to zero and
// passes too.
bool IsNonNegative(float value)
{
    return value >= 0.0f;
}

// The context's source and buffer lists and a source's queue are intrusive doubly linked lists;
// one pair of routines serves all three through the node's link members.
template <class Node>
void ListAppend(Node*& head, Node*& tail, Node* Node::*next, Node* Node::*prev, Node* node)
{
    // The node must not be in this list already: its links are overwritten, which would cut off
    // whatever followed it.
    node->*next = nullptr;
    node->*prev = tail;
    if (tail)
        tail->*next = node;
    else
        head = node;
    tail = node;
}

// The node must be in the list that head and tail describe. A node in no list has two null links
// and would look like the sole member, so both head and tail would be set to null.
template <class Node>
void ListUnlink(Node*& head, Node*& tail, Node* Node::*next, Node* Node::*prev, Node* node)
{
    if (node->*prev)
        (node->*prev)->*next = node->*next;
    else
        head = node->*next;
    if (node->*next)
        (node->*next)->*prev = node->*prev;
    else
        tail = node->*prev;
    // Cleared links let the node be appended again later, but also mean that a caller walking the
    // list has to read the successor before unlinking.
    node->*next = nullptr;
    node->*prev = nullptr;
}

void AppendSource(ALCcontext* context, ALsource* source)
{
    ListAppend(context->sourceHead, context->sourceTail, &ALsource::next, &ALsource::prev, source);
}

void UnlinkSource(ALCcontext* context, ALsource* source)
{
    ListUnlink(context->sourceHead, context->sourceTail, &ALsource::next, &ALsource::prev, source);
}

void AppendBuffer(ALCcontext* context, ALbuffer* buffer)
{
    ListAppend(context->bufferHead, context->bufferTail, &ALbuffer::next, &ALbuffer::prev, buffer);
}

void UnlinkBuffer(ALCcontext* context, ALbuffer* buffer)
{
    ListUnlink(context->bufferHead, context->bufferTail, &ALbuffer::next, &ALbuffer::prev, buffer);
}

// Queue links are separate from next and prev, so a buffer stays in the context's list while it is
// queued. Setting queuedOn is what later makes alSourceQueueBuffers refuse the buffer.
void QueueAppend(ALsource* source, ALbuffer* buffer)
{
    ListAppend(source->queueHead, source->queueTail, &ALbuffer::queueNext, &ALbuffer::queuePrev, buffer);
    buffer->queuedOn = source;
    ++source->buffersQueued;
}

void QueueUnlink(ALsource* source, ALbuffer* buffer)
{
    ListUnlink(source->queueHead, source->queueTail, &ALbuffer::queueNext, &ALbuffer::queuePrev, buffer);
    buffer->queuedOn = nullptr;
    // The count is unsigned, so decrementing it at zero would wrap to 4294967295.
    if (source->buffersQueued > 0) --source->buffersQueued;
}

// Covers deleted sources as well, since they keep their buffer pointers and queues while on the
// free list. The visitor must not change a source's next link, which is read after the visit.
template <typename Visit>
void ForEachSource(ALCcontext* context, Visit visit)
{
    for (ALsource* s = context->sourceHead; s; s = s->next) visit(s);
    for (ALsource* s = context->freeSources; s; s = s->next) visit(s);
}

// Leaves no source pointing at the buffer. A source that loses the buffer it was playing moves
// on to its queue successor, or stops when there is none.
void DetachBuffer(ALCcontext* context, ALbuffer* buffer)
{
    ForEachSource(context, [buffer](ALsource* source) {
        ALbuffer* successor = nullptr;
        if (buffer->queuedOn == source) {
            // Read before QueueUnlink, which nulls queueNext.
            successor = buffer->queueNext;
            uint32_t index = 0;
            // Finds the buffer's place in the queue, because the first buffersProcessed entries
            // are the processed ones. With A, B, C queued and 2 processed, removing B (index 1)
            // lowers the count to 1, while removing C (index 2) leaves it at 2.
            for (ALbuffer* b = source->queueHead; b && b != buffer; b = b->queueNext) ++index;
            if (index < source->buffersProcessed) --source->buffersProcessed;
            QueueUnlink(source, buffer);
        }
        // Tested apart from the queue, as a buffer set through AL_BUFFER can be current without
        // being queued; it then has no successor and the source stops.
        if (source->currentBuffer == buffer) {
            source->currentBuffer = successor;
            // The old offset counted frames of the removed buffer, so the successor begins at its
            // own loop start.
            source->sampleOffset = successor ? successor->loopStart : 0;
            source->positionFraction = 0;
            if (!successor && (source->state == AL_PLAYING || source->state == AL_PAUSED)) {
                source->state = AL_STOPPED;
            }
        }
    });
}

// Frees the samples only when the buffer owns them; borrowed ones stay with the caller. The buffer
// must already be out of the context's list and unused by sources, because the record itself goes
// too.
void FreeBuffer(ALbuffer* buffer)
{
    if ((buffer->flags & kBufferOwnsData) && buffer->data) {
        MemoryManager::Free(const_cast<uint8_t*>(buffer->data));
    }
    MemoryManager::Free(buffer->debugName);
    AL_FreeRecord(buffer);
}

// Linear search over the first n ids. With n of 0 the range is empty and the answer is false,
// which the duplicate check in alSourceQueueBuffers uses for its first entry.
bool Contains(const ALuint* ids, ALsizei n, ALuint id)
{
    return std::find(ids, ids + n, id) != ids + n;
}

// Narrower than the header's list of formats: the quad, 5.1, 6.1 and 7.1 ones are refused, so
// alBufferData takes mono and stereo only.
bool IsBufferFormat(ALenum format)
{
    switch (format) {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_STEREO16:
    case AL_FORMAT_MONO_FLOAT32:
    case AL_FORMAT_STEREO_FLOAT32:
    case AL_FORMAT_MONO_DOUBLE:
    case AL_FORMAT_STEREO_DOUBLE:
        return true;
    default:
        return false;
    }
}

bool IsPlayingOrPaused(const ALsource* source)
{
    return source->state == AL_PLAYING || source->state == AL_PAUSED;
}

float SecondsOffset(const ALsource* source)
{
    // Without a buffer (or with one never filled) there is no rate to measure by.
    const ALbuffer* buffer = source->currentBuffer;
    if (!IsPlayingOrPaused(source) || !buffer || buffer->frequency == 0) return 0.0f;
    // Frames divided by frames per second: 22050 at 44100 Hz gives 0.5.
    return float(source->sampleOffset) / float(buffer->frequency);
}

// Reads 0 for an initial or stopped source even when an offset is stored, so one set before a play
// reads back only once the source is playing or paused.
uint32_t SampleOffset(const ALsource* source)
{
    return IsPlayingOrPaused(source) ? source->sampleOffset : 0;
}

// Gives a new record the next id and its place in the index; false when the index cannot grow.
bool IndexSource(ALCcontext* context, ALsource* source)
{
    // Pushing comes before the id is taken, so a failed push uses up no id. Ids and slots must
    // advance together: AL_FindSource expects the source with id 5 in slot 4.
    try {
        context->sourcesById.push_back(source);
    } catch (const std::bad_alloc&) {
        return false;
    }
    source->id = context->nextSourceId++;
    return true;
}

void SetVector(float (&target)[3], float x, float y, float z)
{
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

} // namespace

// Overwrites an earlier unread error, so a thread sees only its latest failure. It returns void,
// which lets void functions end with "return AL_SetError(...)".
void AL_SetError(ALenum error)
{
    t_lastError = error;
}

// The current context is read once and kept, so the destructor unlocks the same mutex even if
// another context is made current meanwhile. With no current context nothing is locked, and
// callers must test Get() for null.
ALContextLock::ALContextLock() : m_context(s_currentContext.load())
{
    if (m_context) m_context->criticalSection.Lock();
}

ALContextLock::~ALContextLock()
{
    if (m_context) m_context->criticalSection.Unlock();
}

// Id 0 and ids past the end find nothing. A deleted source keeps its slot in the index, and the
// flag hides it until alGenSources hands it out again. Callers hold the context's lock, since the
// index can reallocate while it grows.
ALsource* AL_FindSource(const ALCcontext* context, ALuint id)
{
    if (id == 0 || id > context->sourcesById.size()) return nullptr;
    ALsource* source = context->sourcesById[id - 1];
    return source->deleted ? nullptr : source;
}

// Returns null for id 0, the value that alGenBuffers writes for buffers it could not create.
ALbuffer* AL_FindBuffer(const ALCcontext* context, ALuint id)
{
    if (id == 0) return nullptr;
    for (ALbuffer* b = context->bufferHead; b; b = b->next) {
        if (b->id == id) return b;
    }
    return nullptr;
}

// Converting a float outside the target's range is undefined in C++, so the edges are handled
// first. The negated test catches NaN along with zero and negatives: -3.7 gives 0, 2.9 gives 2,
// and 4294967296 or more gives UINT32_MAX.
uint32_t AL_TruncToU32(float value)
{
    if (!(value > 0.0f)) return 0;
    if (value >= 4294967296.0f) return UINT32_MAX;
    return uint32_t(value);
}

// Truncates toward zero and clamps at both ends: -2.9 gives -2 and 3e9 gives INT32_MAX. NaN needs
// its own test here, because it would fail both range comparisons and reach the cast.
int32_t AL_TruncToI32(float value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return int32_t(value);
}

// --- Context ---

ALCcontext* alcCreateContext(ALCdevice* device)
{
    // The new context is not made current; until alcMakeContextCurrent is called, the al* calls do
    // not see it. Returns null when the record cannot be allocated.
    ALCcontext* context = AL_NewRecord<ALCcontext>();
    if (context) context->device = device;
    return context;
}

void alcDestroyContext(ALCcontext* context)
{
    if (!context) return;
    // A destroyed context must not stay reachable through the current-context pointer.
    ALCcontext* expected = context;
    // The exchange takes effect only if this context is the current one; destroying another
    // context leaves the current one in place.
    s_currentContext.compare_exchange_strong(expected, nullptr);
    {
        // The guard has a block of its own so that the mutex is unlocked before the context
        // holding it is freed.
        MutexGuard guard(context->criticalSection);
        for (ALsource* s = context->sourceHead; s;) {
            // Taken before the record is freed, as the link lives in the record.
            ALsource* next = s->next;
            AL_FreeRecord(s);
            s = next;
        }
        for (ALsource* s = context->freeSources; s;) {
            ALsource* next = s->next;
            AL_FreeRecord(s);
            s = next;
        }
        // No detaching is needed here, because the sources that could point at these buffers,
        // active and deleted, are already gone.
        for (ALbuffer* b = context->bufferHead; b;) {
            ALbuffer* next = b->next;
            FreeBuffer(b);
            b = next;
        }
        context->sourceHead = context->sourceTail = context->freeSources = nullptr;
        context->sourcesById.clear();
        context->bufferHead = context->bufferTail = nullptr;
    }
    AL_FreeRecord(context);
}

ALCboolean alcMakeContextCurrent(ALCcontext* context)
{
    // Affects calls that start later; a call already holding an ALContextLock finishes on the
    // context it read.
    s_currentContext.store(context);
    return AL_TRUE;
}

ALCcontext* alcGetCurrentContext()
{
    return s_currentContext.load();
}

ALenum alGetError()
{
    ALenum error = t_lastError;
    t_lastError = AL_NO_ERROR;
    return error;
}

// --- Sources ---

void alGenSources(ALsizei n, ALuint* ids)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context || n < 1) return;
    if (!ids) return AL_SetError(AL_INVALID_VALUE);
    for (ALsizei i = 0; i < n; ++i) {
        ALsource* source = context->freeSources;
        if (source) {
            context->freeSources = source->next;
        } else {
            source = AL_NewRecord<ALsource>();
            if (!source || !IndexSource(context, source)) {
                AL_FreeRecord(source);
                // Sources made before the failure stay valid. With n = 4 and a failure at i = 2,
                // ids[0] and ids[1] are live, while ids[2] and ids[3] become 0, which
                // AL_FindSource never resolves.
                std::fill(ids + i, ids + n, 0u);
                return AL_SetError(AL_INVALID_VALUE);
            }
        }
        // Makes a recycled record visible to AL_FindSource again; its index slot was kept all
        // along.
        source->deleted = 0;
        AppendSource(context, source);
        ids[i] = source->id;
    }
}

// Scans the list rather than the ids, so unknown or repeated ids do no harm and raise no error.
void alDeleteSources(ALsizei n, const ALuint* ids)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context || n < 1) return;
    if (!ids) return AL_SetError(AL_INVALID_VALUE);
    // Removing in list order is what restarting the scan at the head after each removal
    // amounts to; it decides the order in which the free list hands the records out again.
    for (ALsource* source = context->sourceHead; source;) {
        // Saved first, since a removed source's next link is reused for the free list.
        ALsource* next = source->next;
        if (Contains(ids, n, source->id)) {
            UnlinkSource(context, source);
            source->deleted = 1;
            // Pushed at the front, so reuse is last in, first out: deleting sources 1 and 2, in
            // that list order, makes the next two generated sources 2 and then 1.
            source->next = context->freeSources;
            context->freeSources = source;
        }
        source = next;
    }
}

// Leaves currentBuffer and sampleOffset alone, so a paused source goes on from its stored place
// and an offset set beforehand is kept.
void alSourcePlay(ALuint id)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    ALsource* source = AL_FindSource(context, id);
    if (!source) return;
    source->state = AL_PLAYING;
    // Replaces whatever mask the source had, so alSourceListenerMask has to follow the play to
    // have an effect on it.
    source->listenerMask = context->playListenerMask;
    source->playTime = Audio_GetTickTime();
    source->justStarted = 1;
    source->framesMixedLastBlock = 0;
}

void alSourcePause(ALuint id)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    if (ALsource* source = AL_FindSource(context, id)) source->state = AL_PAUSED;
}

void alSourceStop(ALuint id)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    ALsource* source = AL_FindSource(context, id);
    if (!source) return;
    // Counts the whole queue as processed, which lets alSourceUnqueueBuffers take back the buffers
    // that were never reached.
    source->buffersProcessed = source->buffersQueued;
    source->state = AL_STOPPED;
}

void alSourceQueueBuffers(ALuint id, ALsizei n, const ALuint* buffers)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    ALsource* source = AL_FindSource(context, id);
    if (!source || n < 1) return;
    if (!buffers) return AL_SetError(AL_INVALID_VALUE);
    // Checked before anything is linked, so a refused call leaves the queue as it was.
    for (ALsizei i = 0; i < n; ++i) {
        ALbuffer* buffer = AL_FindBuffer(context, buffers[i]);
        if (!buffer) continue;
        // The flag queuedOn cannot reveal a repeat within this call, as nothing is linked yet, so
        // earlier entries are searched too: for 5, 7, 5 the third entry is found among the first
        // two and the call is refused.
        if (buffer->queuedOn || Contains(buffers, i, buffers[i])) {
            return AL_SetError(AL_INVALID_OPERATION);
        }
    }
    for (ALsizei i = 0; i < n; ++i) {
        // Unknown ids are skipped without an error, as in the first pass; the others are queued in
        // the order given.
        if (ALbuffer* buffer = AL_FindBuffer(context, buffers[i])) QueueAppend(source, buffer);
    }
    // A source that already has a current buffer keeps it, and the new ones wait behind it in the
    // queue.
    if (!source->currentBuffer) source->currentBuffer = source->queueHead;
}

void alSourceUnqueueBuffers(ALuint id, ALsizei n, ALuint* buffers)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    ALsource* source = AL_FindSource(context, id);
    if (!source) return;
    // All or nothing: asking for 3 when 2 are processed removes none. The test against
    // buffersQueued also guarantees that queueHead is not null in the loop below.
    if (n < 0 || uint32_t(n) > source->buffersProcessed || uint32_t(n) > source->buffersQueued) {
        return AL_SetError(AL_INVALID_VALUE);
    }
    // A count of zero is allowed with a null array, since nothing would be written.
    if (n > 0 && !buffers) return AL_SetError(AL_INVALID_VALUE);
    for (ALsizei i = 0; i < n; ++i) {
        ALbuffer* buffer = source->queueHead;
        buffers[i] = buffer->id;
        QueueUnlink(source, buffer);
        // The caller may refill or delete the buffer from here on, so the source must not keep
        // pointing at it.
        if (source->currentBuffer == buffer) source->currentBuffer = nullptr;
        // Removed from the front, where the processed ones are: with 3 queued and 2 processed,
        // taking 2 leaves 1 queued and 0 processed.
        --source->buffersProcessed;
    }
}

// Only sources played after this call take the mask; those already playing keep theirs.
void alContextListenerMask(ALuint mask)
{
    ALContextLock lock;
    if (ALCcontext* context = lock.Get()) context->playListenerMask = mask;
}

void alSourceListenerMask(ALuint id, ALuint mask)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    if (ALsource* source = AL_FindSource(context, id)) source->listenerMask = mask;
}

// An unknown source id is ignored without an error, unlike in the getters. A refused value leaves
// the field as it was.
void alSourcef(ALuint id, ALenum param, ALfloat value)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    ALsource* source = AL_FindSource(context, id);
    if (!source) return;

    // Each check is written so that NaN fails it.
    auto set = [value](bool valid, float& field) {
        if (!valid) return AL_SetError(AL_INVALID_VALUE);
        field = value;
    };
    switch (param) {
    case AL_CONE_INNER_ANGLE:
        return set(IsFiniteInRange(value, 0.0f, 360.0f), source->coneInnerAngle);
    case AL_CONE_OUTER_ANGLE:
        return set(IsFiniteInRange(value, 0.0f, 360.0f), source->coneOuterAngle);
    case AL_GAIN:
        return set(IsNonNegative(value), source->gain);
    case AL_MIN_GAIN:
        return set(IsFiniteInRange(value, 0.0f, 1.0f), source->minGain);
    case AL_MAX_GAIN:
        return set(IsFiniteInRange(value, 0.0f, 1.0f), source->maxGain);
    case AL_REFERENCE_DISTANCE:
        return set(IsNonNegative(value), source->referenceDistance);
    case AL_ROLLOFF_FACTOR:
        return set(IsNonNegative(value), source->rolloffFactor);
    case AL_CONE_OUTER_GAIN:
        return set(IsFiniteInRange(value, 0.0f, 1.0f), source->coneOuterGain);
    case AL_MAX_DISTANCE:
        return set(IsNonNegative(value), source->maxDistance);
    case AL_DOPPLER_FACTOR:
        return set(IsFiniteInRange(value, 0.0f, 1.0f), source->dopplerFactor);
    case AL_PITCH:
        if (!IsNonNegative(value)) return AL_SetError(AL_INVALID_VALUE);
        // A pitch of 0 is accepted but stored as 0.001, so the stored pitch is always above zero.
        source->pitch = std::max(value, 0.001f);
        return;
    case AL_SEC_OFFSET:
        if (!IsNonNegative(value)) return AL_SetError(AL_INVALID_VALUE);
        // Seconds can be turned into frames only through a buffer's rate: 0.5 s at 44100 Hz
        // becomes frame 22050. AL_SAMPLE_OFFSET below needs no rate and so no buffer.
        if (!source->currentBuffer) return AL_SetError(AL_INVALID_OPERATION);
        source->sampleOffset = AL_TruncToU32(value * float(source->currentBuffer->frequency));
        return;
    case AL_SAMPLE_OFFSET:
        if (!IsNonNegative(value)) return AL_SetError(AL_INVALID_VALUE);
        source->sampleOffset = AL_TruncToU32(value);
        return;
    case AL_BYTE_OFFSET:
        if (!IsNonNegative(value)) return AL_SetError(AL_INVALID_VALUE);
        return;
    default:
        return AL_SetError(AL_INVALID_ENUM);
    }
}

void alSourcei(ALuint id, ALenum param, ALint value)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    ALsource* source = AL_FindSource(context, id);
    if (!source) return;

    switch (param) {
    case AL_SOURCE_RELATIVE:
        if (value != 0 && value != 1) return AL_SetError(AL_INVALID_VALUE);
        source->sourceRelative = uint8_t(value);
        return;
    case AL_LOOPING:
        if (value != 0 && value != 1) return AL_SetError(AL_INVALID_VALUE);
        source->looping = uint8_t(value);
        return;
    case AL_BUFFER: {
        // The buffer can be exchanged only while the source is initial or stopped; a paused source
        // counts as in use and is refused as well.
        if (source->state != AL_INITIAL && source->state != AL_STOPPED) {
            return AL_SetError(AL_INVALID_VALUE);
        }
        // Id 0 and an unknown id both give null here, so either one clears the source's buffer
        // without an error.
        ALbuffer* buffer = AL_FindBuffer(context, ALuint(value));
        source->currentBuffer = buffer;
        if (buffer) {
            source->sampleOffset = buffer->loopStart;
        } else {
            source->buffersProcessed = 0;
            source->sampleOffset = 0;
        }
        return;
    }
    case AL_DISTANCE_MODEL:
        source->distanceModel = uint32_t(value);
        return;
    case AL_SOURCE_NON_SPATIAL:
        // Any non-zero value switches this on, while AL_LOOPING and AL_SOURCE_RELATIVE accept just
        // 0 and 1.
        source->nonSpatial = value != 0;
        return;
    default:
        return AL_SetError(AL_INVALID_ENUM);
    }
}

void alSource3f(ALuint id, ALenum param, ALfloat x, ALfloat y, ALfloat z)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    ALsource* source = AL_FindSource(context, id);
    if (!source) return;
    switch (param) {
    case AL_POSITION:
        return SetVector(source->position, x, y, z);
    case AL_DIRECTION:
        return SetVector(source->direction, x, y, z);
    case AL_VELOCITY:
        return SetVector(source->velocity, x, y, z);
    default:
        return AL_SetError(AL_INVALID_ENUM);
    }
}

// On any error the caller's variable is left untouched, so it should be initialised or alGetError
// consulted. An unknown source is reported as AL_INVALID_NAME.
void alGetSourcef(ALuint id, ALenum param, ALfloat* value)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    if (!value) return AL_SetError(AL_INVALID_VALUE);
    const ALsource* source = AL_FindSource(context, id);
    if (!source) return AL_SetError(AL_INVALID_NAME);

    switch (param) {
    case AL_CONE_INNER_ANGLE:
        *value = source->coneInnerAngle;
        return;
    case AL_CONE_OUTER_ANGLE:
        *value = source->coneOuterAngle;
        return;
    case AL_PITCH:
        *value = source->pitch;
        return;
    // Reads appliedGain, a different field from the gain that alSourcef stores, so the value read
    // may differ from the one set.
    case AL_GAIN:
        *value = source->appliedGain;
        return;
    case AL_MIN_GAIN:
        *value = source->minGain;
        return;
    case AL_MAX_GAIN:
        *value = source->maxGain;
        return;
    case AL_REFERENCE_DISTANCE:
        *value = source->referenceDistance;
        return;
    case AL_MAX_DISTANCE:
        *value = source->maxDistance;
        return;
    case AL_ROLLOFF_FACTOR:
        *value = source->rolloffFactor;
        return;
    case AL_CONE_OUTER_GAIN:
        *value = source->coneOuterGain;
        return;
    case AL_DOPPLER_FACTOR:
        *value = source->dopplerFactor;
        return;
    case AL_SEC_OFFSET:
        *value = SecondsOffset(source);
        return;
    case AL_SAMPLE_OFFSET:
        *value = float(SampleOffset(source));
        return;
    case AL_BYTE_OFFSET:
        *value = 0.0f;
        return;
    default:
        return AL_SetError(AL_INVALID_ENUM);
    }
}

void alGetSourcei(ALuint id, ALenum param, ALint* value)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    if (!value) return AL_SetError(AL_INVALID_VALUE);
    const ALsource* source = AL_FindSource(context, id);
    if (!source) return AL_SetError(AL_INVALID_NAME);

    switch (param) {
    case AL_SOURCE_RELATIVE:
        *value = source->sourceRelative;
        return;
    case AL_LOOPING:
        *value = source->looping;
        return;
    // Tells only whether a buffer is attached, as 1 or 0; the result is not a buffer id.
    case AL_BUFFER:
        *value = source->currentBuffer ? 1 : 0;
        return;
    case AL_SOURCE_STATE:
        *value = ALint(source->state);
        return;
    case AL_BUFFERS_QUEUED:
        *value = ALint(source->buffersQueued);
        return;
    case AL_BUFFERS_PROCESSED:
        *value = ALint(source->buffersProcessed);
        return;
    case AL_SOURCE_TYPE:
        *value = ALint(source->sourceType);
        return;
    case AL_DISTANCE_MODEL:
        *value = ALint(source->distanceModel);
        return;
    // The float properties from here on lose their fraction: a doppler factor of 0.75 reads as 0,
    // so alGetSourcef is the call for exact values.
    case AL_CONE_INNER_ANGLE:
        *value = AL_TruncToI32(source->coneInnerAngle);
        return;
    case AL_CONE_OUTER_ANGLE:
        *value = AL_TruncToI32(source->coneOuterAngle);
        return;
    case AL_REFERENCE_DISTANCE:
        *value = AL_TruncToI32(source->referenceDistance);
        return;
    case AL_MAX_DISTANCE:
        *value = AL_TruncToI32(source->maxDistance);
        return;
    case AL_ROLLOFF_FACTOR:
        *value = AL_TruncToI32(source->rolloffFactor);
        return;
    case AL_DOPPLER_FACTOR:
        *value = AL_TruncToI32(source->dopplerFactor);
        return;
    case AL_SEC_OFFSET:
        *value = AL_TruncToI32(SecondsOffset(source));
        return;
    case AL_SAMPLE_OFFSET:
        *value = ALint(SampleOffset(source));
        return;
    case AL_BYTE_OFFSET:
        *value = 0;
        return;
    default:
        return AL_SetError(AL_INVALID_ENUM);
    }
}

// --- Buffers ---

void alGenBuffers(ALsizei n, ALuint* ids)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context || n < 1) return;
    if (!ids) return AL_SetError(AL_INVALID_VALUE);
    for (ALsizei i = 0; i < n; ++i) {
        ALbuffer* buffer = AL_NewRecord<ALbuffer>();
        if (!buffer) {
            std::fill(ids + i, ids + n, 0u);
            return AL_SetError(AL_INVALID_VALUE);
        }
        // Each buffer takes a new number from the counter; unlike source records, deleted buffers
        // are not recycled, so an old id does not come to mean a newer buffer unless the counter
        // wraps.
        buffer->id = context->nextBufferId++;
        AppendBuffer(context, buffer);
        ids[i] = buffer->id;
    }
}

void alDeleteBuffers(ALsizei n, const ALuint* ids)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context || n < 1) return;
    if (!ids) return AL_SetError(AL_INVALID_VALUE);
    for (ALbuffer* buffer = context->bufferHead; buffer;) {
        ALbuffer* next = buffer->next;
        // A buffer with a non-zero refCount is passed over and stays in the list, with no error
        // raised.
        if (buffer->refCount == 0 && Contains(ids, n, buffer->id)) {
            // The order matters: detaching reads the buffer's queue links and must come before the
            // record is freed.
            DetachBuffer(context, buffer);
            UnlinkBuffer(context, buffer);
            FreeBuffer(buffer);
        }
        buffer = next;
    }
}

void alBufferData(ALuint id, ALenum format, const ALvoid* data, ALsizei size, ALsizei frequency)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    ALbuffer* buffer = AL_FindBuffer(context, id);
    if (!buffer) return AL_SetError(AL_INVALID_NAME);
    if (size < 1 || buffer->refCount != 0) return AL_SetError(AL_INVALID_VALUE);
    // Must come before the frame size is used: an unknown format has 0 bytes per sample, and the
    // remainder below would divide by zero.
    if (!IsBufferFormat(format)) return AL_SetError(AL_INVALID_ENUM);
    // One frame holds a sample for each channel: 16-bit stereo is 2 * 2 = 4 bytes, so 4096 bytes
    // make 1024 frames, while 4098 bytes are refused as a broken frame.
    uint32_t frameSize = aluBytesFromFormat(format) * aluChannelsFromFormat(format);
    if (uint32_t(size) % frameSize != 0 || !data) return AL_SetError(AL_INVALID_VALUE);

    // A block the buffer owned would otherwise leak, and the caller's new block would later be
    // freed as if it were the buffer's.
    if ((buffer->flags & kBufferOwnsData) && buffer->data != data) {
        MemoryManager::Free(const_cast<uint8_t*>(buffer->data));
        buffer->flags &= ~kBufferOwnsData;
    }
    // Only the pointer is kept. After a change of block the samples are borrowed until
    // alBufferOwnData is called again; passing the same owned block leaves the ownership in place.
    buffer->data = static_cast<const uint8_t*>(data);
    buffer->size = uint32_t(size);
    buffer->format = uint32_t(format);
    buffer->frequency = uint32_t(frequency);
    buffer->originalFormat = uint32_t(format);
    buffer->originalSize = uint32_t(size);
    buffer->frameSize = frameSize;
    buffer->sampleFrames = uint32_t(size) / frameSize;
    buffer->loopStart = 0;
}

// Call it after alBufferData: filling the buffer with a different block clears the flag again.
// From then on, deleting the buffer, giving it another block or destroying the context frees the
// samples.
void alBufferOwnData(ALuint id)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    if (ALbuffer* buffer = AL_FindBuffer(context, id)) buffer->flags |= kBufferOwnsData;
}

void alBufferName(ALuint id, const char* name)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    ALbuffer* buffer = AL_FindBuffer(context, id);
    if (!buffer) return;
    // The buffer owns its name, so the old one is released before the new one is stored; a null
    // name just removes it.
    MemoryManager::Free(buffer->debugName);
    buffer->debugName = name ? MemoryManager_strdup(name) : nullptr;
}

ALboolean alIsBuffer(ALuint id)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    return context && AL_FindBuffer(context, id) ? AL_TRUE : AL_FALSE;
}

void alGetBufferi(ALuint id, ALenum param, ALint* value)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    if (!value) return AL_SetError(AL_INVALID_VALUE);
    const ALbuffer* buffer = AL_FindBuffer(context, id);
    if (!buffer) return AL_SetError(AL_INVALID_NAME);
    switch (param) {
    case AL_FREQUENCY:
        *value = ALint(buffer->frequency);
        return;
    // Bytes per sample times 8, so a 16-bit format reads as 16 whatever its channel count.
    case AL_BITS:
        *value = ALint(aluBytesFromFormat(ALenum(buffer->format)) * 8);
        return;
    case AL_CHANNELS:
        *value = ALint(aluChannelsFromFormat(ALenum(buffer->format)));
        return;
    case AL_SIZE:
        *value = ALint(buffer->size);
        return;
    default:
        return AL_SetError(AL_INVALID_ENUM);
    }
}

// --- Listener ---

void alListener3f(ALenum param, ALfloat x, ALfloat y, ALfloat z)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    switch (param) {
    case AL_POSITION:
        return SetVector(context->listenerPosition, x, y, z);
    case AL_VELOCITY:
        return SetVector(context->listenerVelocity, x, y, z);
    default:
        return AL_SetError(AL_INVALID_ENUM);
    }
}

void alListenerf(ALenum param, ALfloat value)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    if (param != AL_GAIN) return AL_SetError(AL_INVALID_ENUM);
    if (!IsNonNegative(value)) return AL_SetError(AL_INVALID_VALUE);
    // There is no upper limit, so a gain above 1 is stored as given.
    context->listenerGain = value;
}

void alListenerfv(ALenum param, const ALfloat* values)
{
    // Held across the nested calls so the whole vector lands between two mixes.
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    if (!values) return AL_SetError(AL_INVALID_VALUE);
    switch (param) {
    case AL_POSITION:
    case AL_VELOCITY:
        // The nested call locks the same mutex again on this thread, so criticalSection has to
        // allow recursive locking.
        return alListener3f(param, values[0], values[1], values[2]);
    case AL_GAIN:
        return alListenerf(param, values[0]);
    // Needs six floats, the forward vector and then the up vector. Position and velocity read
    // three and gain reads one, so the array's length depends on param.
    case AL_ORIENTATION:
        SetVector(context->listenerForward, values[0], values[1], values[2]);
        SetVector(context->listenerUp, values[3], values[4], values[5]);
        return;
    default:
        return AL_SetError(AL_INVALID_ENUM);
    }
}

void alDistanceModel(ALenum model)
{
    ALContextLock lock;
    ALCcontext* context = lock.Get();
    if (!context) return;
    // The range test relies on the eight model values being consecutive, 0xD001 to 0xD008; a model
    // added outside that run would be refused until this line knows it.
    bool known = model == AL_NONE || (model >= AL_INVERSE_DISTANCE && model <= AL_EXPONENT_DISTANCE_FADED);
    if (!known) return AL_SetError(AL_INVALID_VALUE);
    context->distanceModel = uint32_t(model);
}
