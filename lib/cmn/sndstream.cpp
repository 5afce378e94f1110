// The audio streamer: parses the CD streamer's chunks as they arrive, keeps the data
// chunks in place in its ring and hands them to the mixer's streaming channel one fetch at
// a time, queues further files, restarts its voice on a change of sample format and
// answers the file I/O coordinator's top-up requests.
#include "sndstream.h"

#include "drawwindow.h"
#include "fatal.h"
#include "iocoord.h"
#include "sndmix.h"
#include "systask.h"
#include "timer.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *FILE_STREAM = "cmn\\sstream";
constexpr int LISTROOM = 4096; // data chunks the list holds; the service waits when it is full

// What a header says of its sample; a change between files restarts the voice.
struct SUMMARY {
    // These values stand for whatever a header leaves out, so a header that spells out a default
    // compares equal to one that omits it.
    int32_t send = 0, bits = 16, compression = 0, channels = 1, rate = 22050;
    bool operator==(const SUMMARY &) const = default;
};

// All streamer state, held in the single instance S. The chunks in list and held are pointers into
// the reader's ring, not copies, so each must be given back through releasestreamchunk or the
// reader cannot reuse its room.
struct SNDSTREAM {
    int32_t queuemode = 0;
    CDSTREAM *cd = nullptr;
    uint8_t state = SNDSTREAM_IDLE;
    SNDHANDLE handle = -1;
    int32_t voice = -1;
    int8_t volume = 127, pan = 64, bend = 64, fxlevel = 127;
    alignas(4) uint8_t header[SNDSTREAM_HEADERROOM] = {};
    int32_t headerbytes = 0;
    // The data list: linked chunks, oldest first; the last one may mark the end.
    STREAMCHUNK *list[LISTROOM] = {};
    // The list is a ring: the oldest chunk is at listhead and a new one goes to (listhead +
    // listcount) % LISTROOM.
    int32_t listhead = 0, listcount = 0;
    bool tailend = false;
    STREAMCHUNK *held = nullptr; // handed out by the last fetch, released by the next
    // loaded counts data chunks parsed since the last reset; buffered counts those still in the
    // list.
    int32_t loaded = 0, buffered = 0, bufferedbytes = 0, fetched = 0, endcount = 0;
    int32_t countring[SNDSTREAM_COUNTRING] = {};
    // countread is the slot being counted down by the fetch, countwrite the slot the latest count
    // chunk was put in.
    int32_t countread = 0, countwrite = 0;
    int32_t queued = 0, started = 0;
    int32_t preload = SNDSTREAM_QUEUEPRELOAD;
    int32_t keepgoing = 1;
    SUMMARY current, previous;
    bool headerseen = false;
    // 0 while chunks follow each other, 1 once the last chunk was handed out with none behind it,
    // 2 while it is repeated as silence.
    uint8_t underrun = 0;
    // Data chunks a second, taken from the voice; it turns a chunk count into milliseconds.
    uint8_t cps = 0;
    int32_t silences = 0;
    int32_t buftarget = 0;
    char name[SNDSTREAM_NAMESIZE] = {};
    int32_t buffersize = 0;
    bool setup = false;
};
SNDSTREAM S;

// Holds the sound lock for a scope, so every early return unlocks. Copying is deleted because a
// copy would unlock a second time.
struct SOUNDLOCK {
    SOUNDLOCK() { iSNDlock(); }
    ~SOUNDLOCK() { iSNDunlock(); }
    SOUNDLOCK(const SOUNDLOCK &) = delete;
    SOUNDLOCK &operator=(const SOUNDLOCK &) = delete;
};

uint32_t le32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool tagis(const STREAMCHUNK *c, const char *tag) { return std::memcmp(c->tag, tag, 4) == 0; }

int32_t payload(const STREAMCHUNK *c) {
    return static_cast<int32_t>(streamchunklength(c)) - STREAMCHUNK_HEAD;
}

// The sample a tagged patch describes: its first section's effects send and the sample
// description's bits, channels, compression and rate, read within the bytes given.
SUMMARY summarise(const uint8_t *p, int32_t bytes) {
    SUMMARY s;
    if (bytes < 4) return s;
    // The tags begin after 4 bytes, or after 8 when bit 1 of the fourth byte is set.
    const uint8_t *at = p + ((p[3] & 2) ? 8 : 4), *end = p + bytes;
    bool sent = false;
    while (at < end) {
        const uint8_t b = *at++;
        // Tag 255 ends the walk at once, 254 only after a send has been read. The other tags from
        // 252 up have no length byte and are stepped over.
        if (b == 255 || (b == 254 && sent)) break;
        if (b >= 252) continue;
        if (at >= end) break;
        int64_t len = *at++;
        // A length byte of 255 says that the real length follows as four bytes, high byte first.
        if (len == 255) {
            if (end - at < 4) break;
            len = static_cast<int64_t>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
            at += 4;
        }
        // A value running past the end stops the walk; the fields read so far are kept.
        if (len > end - at) break;
        int32_t v = 0;
        if (len > 0 && len <= 4) {
            uint32_t u = 0;
            for (int64_t i = 0; i < len; i++) u = u << 8 | at[i];
            // Values are signed with the high byte first, so a short one is sign-extended: the
            // single byte 0xFF becomes -1, while 0x56 0x22 is 22050.
            if (len < 4 && (at[0] & 0x80)) u |= ~0u << (8 * len);
            v = static_cast<int32_t>(u);
        }
        switch (b) {
            case 19: s.send = v, sent = true; break;
            case 129: s.bits = v; break;
            case 130: s.channels = v; break;
            case 131: s.compression = v; break;
            case 132: s.rate = v; break;
            default: break;
        }
        at += len;
    }
    return s;
}

// Bytes a data chunk of frames needs in the format; -1 when the format cannot tell.
int64_t needbytes(const SUMMARY &f, int64_t frames) {
    const int64_t ch = f.channels == 2 ? 2 : 1;
    switch (f.compression) {
        case SNDCOMP_NONE: return frames * ch * (f.bits == 8 ? 1 : 2);
        // Eight bytes come first, then half a byte for each sample: 101 mono frames need 8 + 51 =
        // 59 bytes.
        case SNDCOMP_IMA: return 8 + (ch == 2 ? frames : (frames + 1) / 2);
        // Each started group of 28 frames takes 15 bytes a channel: 100 mono frames make 4 groups,
        // so 8 + 60 = 68 bytes.
        case SNDCOMP_XA: return 8 + (frames + 27) / 28 * 15 * ch;
        // In parse, -1 is never more than the bytes present, so an unknown format passes the size
        // check.
        default: return -1;
    }
}

// Accepts null, so callers can pass S.held when nothing has been handed out.
void releasechunk(STREAMCHUNK *c) {
    if (c && S.cd) releasestreamchunk(S.cd, c);
}

// Releases the chunk the mixer holds and every linked one.
void releaseall() {
    releasechunk(S.held);
    S.held = nullptr;
    for (int32_t i = 0; i < S.listcount; i++) releasechunk(S.list[(S.listhead + i) % LISTROOM]);
    S.listhead = S.listcount = 0;
    S.tailend = false;
}

// Clears the playing state and connects the mixer's fetch and the service task. It leaves cd,
// queuemode, the queue counts, the header and its summary alone, because the draining state
// carries them over to the next voice.
void reset() {
    iSNDmixsetfetch(iSNDstreamfetch);
    iSNDsetshutdown(SNDSHUT_STREAM, [] { SNDstreamrestore(); });
    S.setup = true;
    S.loaded = S.buffered = S.fetched = S.bufferedbytes = 0;
    // Forgets the chunks without giving them back, so releaseall must run first when any are
    // linked.
    S.listhead = S.listcount = 0;
    S.tailend = false;
    S.handle = -1;
    S.voice = -1;
    S.state = SNDSTREAM_IDLE;
    S.countread = S.countwrite = 0;
    // -1 means no count has arrived. The fetch counts it further down, so it does not reach 0 and
    // end a file by mistake.
    S.countring[0] = -1;
    S.keepgoing = 1;
    S.underrun = 0;
    addsystemtask(iSNDstreamservice, 0, 1);
}

void stopstream() {
    // The voice stops before releaseall gives back the chunk it may still be reading, and the
    // reader is purged after that. setup and cd stay, so SNDstreamplay can start again without a
    // new setup.
    if (S.handle >= 0) SNDstop(S.handle);
    releaseall();
    if (S.cd) purgestream(S.cd);
    S.queued = S.started = 0;
    S.state = SNDSTREAM_IDLE;
    S.name[0] = 0;
    S.buftarget = 0;
    settopuphook(nullptr);
    removesystemtask(iSNDstreamservice);
}

// A stream the streamer cannot play: it stops, with a log line naming its file.
void refuse(const char *why) {
    // Logs first, because stopstream clears the name.
    std::fprintf(stderr, "[sound] stream %s: %s; stopped\n", S.name[0] ? S.name : "(unnamed)", why);
    stopstream();
}

int32_t startvoice() {
    if (S.handle >= 0 && !SNDfinished(S.handle)) return SND_ENONE;
    SNDPLAY play;
    SNDplaysetdef(&play);
    play.volume = S.volume;
    play.pan = S.pan;
    play.bend = S.bend;
    play.fxlevel = S.fxlevel;
    const SNDHANDLE h = iSNDplayheaderpatch(S.header, S.headerbytes, &play);
    if (h == SND_ETAG) {
        refuse("its header is not a playable patch");
        return h;
    }
    // Other errors leave the state as it is, so a queued stream that is still priming tries again
    // on a later service pass.
    if (h < 0) return h;
    const int32_t idx = iSNDvoiceindex(h);
    if (idx < 0) return SND_ENONE;
    if (SND_voices[idx].playtype != SNDPLAY_STREAM) {
        // S.handle is not set yet, so stopstream would not reach this voice; it is stopped here
        // first.
        SNDstop(h);
        refuse("its header does not play as a stream");
        return SND_ETAG;
    }
    // The rate becomes cps, the divisor of the buffer time sums, and so must not be 0.
    if (SND_voices[idx].streamrate == 0) {
        SNDstop(h);
        refuse("its header gives 0 data chunks a second");
        return SND_ETAG;
    }
    S.handle = h;
    S.voice = idx;
    S.cps = SND_voices[idx].streamrate;
    S.state = SNDSTREAM_PLAYING;
    settopuphook(SNDstreamsetbuftime);
    return h;
}

// Counted in chunks. The chunk being repeated as silence is left out, so a stream that has run dry
// gives 0, which is what the draining state waits for.
int32_t streamtime() { return S.buffered - (S.underrun == 2 ? 1 : 0); }

constexpr int32_t PARSE_BAD = -16; // a stream that cannot be played on

// One chunk; under the sound lock. 1 header, 2 count, 3 data, 4 loop, 5 end, -15 unknown
// tag, PARSE_BAD (with S.name's log line) for a stream that cannot go on.
int32_t parse(STREAMCHUNK *c, const char **why) {
    // Data chunks stay linked in the list until the fetch is done with them. Chunks with other
    // tags are used or copied here and released at once. The caller must have checked that the
    // list has room.
    if (!iSNDstartup()) return SND_ESTOPPED;
    const int32_t bytes = payload(c);
    if (tagis(c, "SCDl")) {
        if (bytes < 4) {
            *why = "a data chunk without its frame count";
            releasechunk(c);
            return PARSE_BAD;
        }
        const uint32_t frames = le32(streamchunkdata(c));
        const int64_t need = needbytes(S.current, frames);
        // Checked against the format of the latest header, so the mixer is not handed a frame
        // count that its data cannot fill.
        if (frames > 0x7FFFFFFF || need > bytes - 4) {
            *why = "a data chunk holds fewer bytes than its frames need";
            releasechunk(c);
            return PARSE_BAD;
        }
        S.loaded++;
        S.buffered++;
        S.bufferedbytes += bytes + STREAMCHUNK_HEAD;
        S.list[(S.listhead + S.listcount) % LISTROOM] = c;
        S.listcount++;
        // More data has come, so the end marked earlier no longer belongs to the last chunk in the
        // list.
        S.tailend = false;
        return 3;
    }
    if (tagis(c, "SCHl")) {
        if (bytes > SNDSTREAM_HEADERROOM) {
            *why = "its header is longer than 92 bytes";
            releasechunk(c);
            return PARSE_BAD;
        }
        const SUMMARY next = summarise(streamchunkdata(c), bytes);
        if (S.queuemode) {
            S.started++;
            if (S.queued > 0) S.queued--;
            S.previous = S.current;
            S.current = next;
            if (S.headerseen && !(S.previous == S.current)) {
                // A voice not yet running is started now, while S.header still holds the old
                // header; the chunks already loaded are in that format. The new header is copied
                // in further down.
                if (S.state != SNDSTREAM_PLAYING && S.state != SNDSTREAM_DRAINING) startvoice();
                // startvoice may have refused the stream and left it idle, and that must not be
                // turned into draining.
                if (S.state != SNDSTREAM_IDLE) S.state = SNDSTREAM_DRAINING;
            }
        } else {
            S.current = next;
        }
        S.headerseen = true;
        std::memcpy(S.header, streamchunkdata(c), static_cast<size_t>(bytes));
        S.headerbytes = bytes;
        releasechunk(c);
        return 1;
    }
    if (tagis(c, "SCCl")) {
        if (bytes >= 4) {
            // Moves on only when the current slot is still in use. The first count therefore
            // replaces the -1 in slot 0, and a slot counted down to 0 is used again.
            if (S.countwrite != S.countread || S.countring[S.countwrite] > 0)
                S.countwrite = (S.countwrite + 1) % SNDSTREAM_COUNTRING;
            S.countring[S.countwrite] = static_cast<int32_t>(le32(streamchunkdata(c)));
        }
        releasechunk(c);
        return 2;
    }
    if (tagis(c, "SCLl")) {
        if (bytes >= 4) seekstream(S.cd, static_cast<int32_t>(le32(streamchunkdata(c))));
        releasechunk(c);
        return 4;
    }
    if (tagis(c, "SCEl")) {
        S.endcount++;
        // Without keepgoing, the last chunk in the list is marked as the tail, which the fetch
        // drops instead of repeating while it waits for more.
        if (!S.keepgoing && S.listcount > 0) S.tailend = true;
        releasechunk(c);
        return 5;
    }
    releasechunk(c);
    return SND_ECHUNK;
}

void signaldone() {
    // Cleared before the signal, so one request is answered once.
    S.buftarget = 0;
    signaltopup();
}

// The reader ended the file early (its data damaged: the reader has named it). What came
// before plays no further: the clip or track that was cut short is dropped with the files
// queued behind it, so that their counts cannot keep later files out of the queue.
bool damagedend(const STREAMCHUNK *c) { return c == STREAM_END && streamfailed(S.cd); }

void service() {
    const char *why = "";
    switch (S.state) {
        case SNDSTREAM_PRIMING:
            for (;;) {
                // Outside queue mode the preload is all that priming does; SNDstreamstart starts
                // the voice.
                if (!S.queuemode && S.loaded >= S.preload) break;
                if (S.listcount >= LISTROOM) break;
                STREAMCHUNK *c = getstreamchunk(S.cd);
                if (damagedend(c)) return stopstream();
                if (c && c != STREAM_END) {
                    const int32_t r = parse(c, &why);
                    if (r == PARSE_BAD) return refuse(why);
                    if (r < 0) return refuse("a chunk cannot be parsed");
                    // The header changed the format and parse has moved the state on, so chunks of
                    // the new format wait in the reader until the old voice has drained.
                    if (r == 1 && S.state != SNDSTREAM_PRIMING) break;
                    if (r == 4 || S.state == SNDSTREAM_IDLE) break; // the reader turns round
                    continue;
                }
                if (!S.queuemode) break;
                if (!c) {
                    // Nothing is ready just now. The voice starts once the preload is in, or with
                    // less when the reader is waiting or idle, so that a short file does not stay
                    // silent.
                    if (S.loaded >= S.preload || (S.loaded > 0 && streamwaiting(S.cd)) ||
                        (S.loaded > 0 && streamidle()))
                        startvoice();
                } else if (S.loaded > 0) {
                    startvoice();
                }
                break;
            }
            break;
        case SNDSTREAM_PLAYING:
            for (;;) {
                if (S.listcount >= LISTROOM) break;
                STREAMCHUNK *c = getstreamchunk(S.cd);
                if (damagedend(c)) return stopstream();
                if (!c || c == STREAM_END) break;
                const int32_t r = parse(c, &why);
                if (r == PARSE_BAD) return refuse(why);
                // A header may have begun a drain and a loop chunk has moved the reader, so the
                // rest is left for the next pass.
                if (r == 1 || r == 4 || S.state == SNDSTREAM_IDLE) break;
            }
            if (S.state == SNDSTREAM_PLAYING && S.buftarget > 0) {
                // Six chunks at 15 a second are 400 milliseconds.
                const int32_t have = S.cps ? streamtime() * 1000 / S.cps : 0;
                // A reader that is waiting or idle also ends the wait, as the target might
                // otherwise not be reached.
                if (have >= S.buftarget || streamwaiting(S.cd) || streamidle()) signaldone();
            }
            break;
        case SNDSTREAM_DRAINING:
            if (streamtime() > 0) break;
            if (S.handle >= 0 && !SNDfinished(S.handle)) SNDstop(S.handle);
            // The voice may not have finished at once; the next pass looks again.
            if (S.handle >= 0 && !SNDfinished(S.handle)) break;
            if (S.started > 0) S.started--;
            // The order matters: reset forgets the list without releasing it and sets the state to
            // idle, so releaseall goes before it and the new state after. Priming then starts a
            // voice from the header parse has already stored.
            releaseall();
            reset();
            S.queuemode = 1;
            S.state = SNDSTREAM_PRIMING;
            break;
        default: break;
    }
}

} // namespace

int iSNDstreamservice(int, int32_t) {
    if (!iSNDstartup()) return 0;
    // The waveOut back end runs with no window selected, so the display surface is free.
    alignas(WINDOW) uint8_t saved[WINDOWSTATE_BYTES];
    const bool waveout = iSNDchosendriver() == SND_DRIVER_WAVEOUT;
    if (waveout) {
        savewindowstate(saved);
        nullwindow();
    }
    // On the manual clock the reader first does what it can, so the chunks the service
    // finds, and so the sound the mixer plays, are the same in every run.
    CDSTREAM *cd;
    {
        SOUNDLOCK hold;
        // Copies the pointer under the lock, so that streamsettle can run without holding it. S.cd
        // is tested again afterwards because it may have been cleared in between.
        cd = S.cd;
    }
    streamsettle(cd);
    {
        SOUNDLOCK hold;
        if (S.cd) service();
    }
    if (waveout) restorewindowstate(saved);
    return 0;
}

// Hands the mixer its next chunk. Null data means there is nothing to play; a return of 1 means
// the chunk is the silent repeat.
int iSNDstreamfetch(const void **data, int32_t *frames, int32_t *bytes) {
    *data = nullptr;
    *frames = *bytes = 0;
    // The payload starts with a 4-byte frame count, so the sample data begins after it and is 4
    // bytes shorter.
    const auto give = [&](STREAMCHUNK *c) {
        *data = streamchunkdata(c) + 4;
        *frames = static_cast<int32_t>(le32(streamchunkdata(c)));
        *bytes = payload(c) - 4;
    };
    const auto consume = [&]() {
        STREAMCHUNK *c = S.list[S.listhead];
        S.listhead = (S.listhead + 1) % LISTROOM;
        S.listcount--;
        // The mixer may read a chunk until it asks for the next, so the previous one is released
        // here and the new one is held.
        releasechunk(S.held);
        S.held = c;
        S.buffered--;
        S.bufferedbytes -= payload(c) + STREAMCHUNK_HEAD;
        S.fetched++;
        if (--S.countring[S.countread] == 0) {
            if (S.started > 0) S.started--;
            // Moves on only if a later count has arrived; otherwise the used slot stays until
            // parse refills it.
            if (S.countread != S.countwrite) S.countread = (S.countread + 1) % SNDSTREAM_COUNTRING;
        }
        return c;
    };
    // The head chunk was already heard as silence. With a fresh one behind it, it is dropped and
    // playing resumes from the next.
    if (S.underrun == 2 && S.listcount > 1) {
        consume();
        S.underrun = 0;
    }
    if (S.listcount == 0) return 0;
    // The last chunk stays in the list, so there is something to hand out while the reader is
    // behind.
    if (S.listcount == 1) {
        STREAMCHUNK *c = S.list[S.listhead];
        if (S.tailend) {
            S.listcount = 0;
            S.tailend = false;
            releasechunk(S.held);
            S.held = nullptr;
            releasechunk(c);
            S.buffered = 0;
            return 0;
        }
        give(c);
        if (S.underrun == 0) {
            S.underrun = 1;
        } else if (S.underrun == 1) {
            // The lone chunk was handed out once as it is; now it is cleared in place, and later
            // fetches repeat it silently until more data comes.
            if (S.voice >= 0) iSNDclearchunk(const_cast<void *>(*data), *frames, S.voice);
            S.underrun = 2;
        }
        if (S.underrun == 2) {
            S.silences++;
        }
        return S.underrun == 2 ? 1 : 0;
    }
    give(consume());
    return 0;
}

int32_t SNDstreaminit(CDSTREAM *stream, int32_t preload, int32_t ticks, int32_t buffersize,
                      int32_t keepgoing) {
    if (S.setup)
        fatalerror(FILE_STREAM, __LINE__,
                   "SNDstreaminit - AUDIO STREAMER ALREADY INITED. CALL SNDstreamrestore FIRST.");
    if (buffersize <= 1024)
        fatalerror(FILE_STREAM, __LINE__,
                   "SNDstreaminit - STREAMBUFSIZE %i IS TOO SMALL.  1024 BYTES MINIMUM",
                   buffersize);
    if (preload < 1)
        fatalerror(FILE_STREAM, __LINE__,
                   "SNDstreaminit - %i IS AN INVALID NUMBER OF CHUNKS TO LOAD, MUST BE AT LEAST "
                   "ONE.",
                   preload);
    if (S.state != SNDSTREAM_IDLE)
        fatalerror(FILE_STREAM, __LINE__, "SNDstreaminit - AUDIO STREAMER IS ALREADY ACTIVE.");
    if (!iSNDstartup()) return SND_ESTOPPED;
    {
        SOUNDLOCK hold;
        // Must come before the assignments, since it sets keepgoing to 1 and the state to idle.
        reset();
        S.cd = stream;
        S.queuemode = 0;
        S.keepgoing = keepgoing;
        S.preload = preload;
        S.buffersize = buffersize;
        S.headerseen = false;
        S.state = SNDSTREAM_PRIMING;
    }
    const uint64_t from = iSNDtickcount();
    // Runs the service by hand until the preload is in, the state changes or the ticks run out.
    // With ticks at 0 or below it makes one pass, so the result can be smaller than preload.
    for (;;) {
        systemtasks(0);
        iSNDstreamservice(0, 0);
        {
            SOUNDLOCK hold;
            if (S.loaded >= S.preload || S.state != SNDSTREAM_PRIMING) break;
        }
        if (iSNDtickcount() - from >= static_cast<uint64_t>(ticks > 0 ? ticks : 0)) break;
        tickpause();
    }
    SOUNDLOCK hold;
    return S.loaded;
}

int32_t SNDstreamstart(int32_t, int32_t volume) {
    if (!iSNDstartup()) return SND_ESTOPPED;
    SOUNDLOCK hold;
    if (S.state == SNDSTREAM_PLAYING) return SND_ENONE;
    // -1 asks for full volume, 127.
    S.volume = static_cast<int8_t>(volume == -1 ? 127 : volume);
    S.pan = 64;
    S.bend = 64;
    S.fxlevel = 127;
    return startvoice();
}

int32_t SNDstreamsetup(CDSTREAM *stream, const SNDPLAY *play) {
    if (!iSNDstartup()) return SND_ESTOPPED;
    if (S.setup)
        fatalerror(FILE_STREAM, __LINE__,
                   "SNDstreamsetup - AUDIO STREAMER ALREADY SETUP. CALL SNDstreamrestore FIRST.");
    SOUNDLOCK hold;
    S.volume = play->volume;
    S.pan = play->pan;
    S.bend = play->bend;
    S.fxlevel = play->fxlevel;
    S.preload = SNDSTREAM_QUEUEPRELOAD;
    // reset leaves the queue counts alone, so they are cleared here.
    S.queued = S.started = 0;
    S.headerseen = false;
    S.current = S.previous = SUMMARY{};
    S.name[0] = 0;
    S.silences = 0;
    reset();
    S.cd = stream;
    // The state is still idle: nothing is read until SNDstreamplay names a file.
    S.queuemode = 1;
    return SND_OK;
}

int32_t SNDstreamplay(const char *name, int32_t offset) {
    if (!iSNDstartup()) return SND_ESTOPPED;
    SOUNDLOCK hold;
    if (!S.setup || !S.cd) return SND_ENOSTREAM;
    if (S.state == SNDSTREAM_IDLE) {
        if (offset == 0) {
            restartstreamfile(S.cd, name);
        } else {
            loadstreamfile(S.cd, name);
            continuestream(S.cd, offset);
        }
        const int32_t mode = S.queuemode;
        // Adds the service task again, which stopstream removed when the stream went idle.
        reset();
        S.queuemode = mode;
        S.state = SNDSTREAM_PRIMING;
    } else {
        // Files not yet reached and files started but not counted off share one limit.
        if (S.queued + S.started >= SNDSTREAM_MAXFILES) return SND_EQUEUE;
        if (offset == 0) {
            if (!streamblocksfree(1)) return SND_EQUEUE;
            appendstreamfile(S.cd, name);
        } else {
            // Two requests may follow, so room for both is checked before either is made.
            if (!streamblocksfree(2)) return SND_EQUEUE;
            // A further part of the file named last needs no new file request. The comparison
            // stops at the length S.name can hold, as longer names are cut when stored.
            if (std::strncmp(name, S.name, SNDSTREAM_NAMESIZE - 1) != 0)
                queuestreamfile(S.cd, name);
            continuestream(S.cd, offset);
        }
    }
    // Counted as queued until its header arrives, when parse moves it to started.
    S.queued++;
    std::snprintf(S.name, sizeof S.name, "%s", name);
    return SND_OK;
}

int32_t SNDstreamstop() {
    if (!iSNDstartup()) return SND_ESTOPPED;
    SOUNDLOCK hold;
    stopstream();
    return SND_OK;
}

int32_t SNDstreamrestore() {
    // Comes before the startup test, so the hook is removed even when the sound system is not
    // running.
    settopuphook(nullptr);
    if (!iSNDstartup()) return SND_ESTOPPED;
    SOUNDLOCK hold;
    if (!S.setup) return SND_ENOSTREAM;
    stopstream();
    removesystemtask(iSNDstreamservice);
    iSNDsetshutdown(SNDSHUT_STREAM, nullptr);
    iSNDmixsetfetch(nullptr);
    // Lets SNDstreaminit or SNDstreamsetup be called again; both stop with a fatal error while
    // this is set.
    S.setup = false;
    S.cd = nullptr;
    S.handle = -1;
    S.voice = -1;
    return SND_OK;
}

int32_t SNDstreamtime() {
    if (!iSNDstartup()) return SND_ESTOPPED;
    SOUNDLOCK hold;
    if (S.state == SNDSTREAM_IDLE) return SND_ENOSTREAM;
    return streamtime();
}

int32_t SNDstreambuftime() {
    if (!iSNDstartup()) return SND_ESTOPPED;
    SOUNDLOCK hold;
    // While priming there is no voice for the buffered chunks yet, so no time is given.
    if (S.state == SNDSTREAM_IDLE || S.state == SNDSTREAM_PRIMING) return SND_ENOSTREAM;
    if (S.cps == 0)
        fatalerror(FILE_STREAM, __LINE__,
                   "SNDstreambuftime - THIS FUNCTION REQUIRES A NEWER AUDIO STREAM FORMAT. PLEASE "
                   "REGENERATE.");
    return streamtime() * 1000 / S.cps;
}

// Answers a top-up request at once when enough is buffered or the reader is idle. Otherwise it
// stores the target, and the service signals when it is reached.
void SNDstreamsetbuftime(int32_t milliseconds) {
    if (milliseconds < 1)
        fatalerror(FILE_STREAM, __LINE__,
                   "SNDstreamsetbuftime - TIME TO BUFFER MUST BE GREATER THAN 0.");
    if (!iSNDstartup()) {
        // With no sound running the request is still answered, so the side that asked is not left
        // waiting.
        signaltopup();
        return;
    }
    SOUNDLOCK hold;
    const int32_t have = S.cps && S.state >= SNDSTREAM_PLAYING ? streamtime() * 1000 / S.cps : 0;
    if (streamidle() || have >= milliseconds) {
        signaltopup();
        return;
    }
    S.buftarget = milliseconds;
}

int32_t SNDstreamvol(int32_t volume) {
    if (volume < 0 || volume > 127)
        fatalerror(FILE_STREAM, __LINE__, "SNDstreamvol - VOLUME OF %i IS OUT OF RANGE.", volume);
    if (!iSNDstartup()) return SND_ESTOPPED;
    SOUNDLOCK hold;
    // Kept even without a voice, because startvoice applies it to the next one.
    S.volume = static_cast<int8_t>(volume);
    if (S.handle >= 0) SNDvol(S.handle, volume);
    return SND_OK;
}

int32_t SNDstreamautovol(int32_t ticks, int32_t volume) {
    if (volume < 0 || volume > 127)
        fatalerror(FILE_STREAM, __LINE__,
                   "SNDstreamautovol - VOL OF %i IS OUT OF RANGE. SND_AUTO_STOP IS NOT VALID FOR "
                   "SNDstreamautovol.",
                   volume);
    if (!iSNDstartup()) return SND_ESTOPPED;
    SOUNDLOCK hold;
    // Stores the final volume at once, so a voice started during the change begins at that level.
    S.volume = static_cast<int8_t>(volume);
    if (S.handle >= 0) SNDautovol(S.handle, ticks, volume);
    return SND_OK;
}

int32_t SNDstreamgetvol() {
    if (!iSNDstartup()) return SND_ESTOPPED;
    SOUNDLOCK hold;
    // A running voice is asked directly, since its level can differ from the stored one during an
    // automatic change.
    if (S.handle >= 0 && !SNDfinished(S.handle)) return SNDgetvol(S.handle);
    return S.volume;
}

int32_t SNDstreamendcount() {
    if (!iSNDstartup()) return SND_ESTOPPED;
    SOUNDLOCK hold;
    // reset does not clear this, so it runs on across files and restarts.
    return S.endcount;
}

uint8_t iSNDstreamstate() {
    if (!iSNDstartup()) return SNDSTREAM_IDLE;
    SOUNDLOCK hold;
    return S.state;
}

SNDHANDLE iSNDstreamhandle() {
    if (!iSNDstartup()) return -1;
    SOUNDLOCK hold;
    return S.handle;
}

SNDSTREAMINFO iSNDstreaminfo() {
    SNDSTREAMINFO i{};
    if (!iSNDstartup()) return i;
    SOUNDLOCK hold;
    i.state = S.state;
    i.loaded = S.loaded;
    i.buffered = S.buffered;
    i.fetched = S.fetched;
    i.underrun = S.underrun;
    i.queued = S.queued;
    i.started = S.started;
    // Data chunks left of the file being counted down; negative when no count has come for it.
    i.countleft = S.countring[S.countread];
    i.silences = S.silences;
    return i;
}
