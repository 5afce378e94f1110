// An in-process link between two endpoints, for tests and tools: packets carry their check
// as the session's do (LINK_MessageCheck, added by the sending call and tested by the
// receiving one, which fails both ends on a damaged packet); each endpoint answers
// every call of the link session (game data with its 64-packet ring, input frames with
// their 16-packet ring, blocks, the broken flag, close), and packets travel on the
// library clock's beats. Faults are set per direction from a seed: jitter, reordering,
// duplicates, loss with or without a later redelivery, refused sends, packets cut short,
// and a peer that falls silent. Both endpoints may be used from any thread.
#pragma once

#include <cstdint>

struct LINK_Endpoint;
struct LINK_Loopback;

struct LINK_Faults {
    uint32_t seed = 1;
    int jitter = 0;           // each packet takes 1 + 0..jitter beats
    int reorderWindow = 0;    // > 0: packets may overtake those sent up to this many beats before
    int duplicatePercent = 0; // a packet comes twice
    int lossPercent = 0;      // a packet is lost on the way
    int redeliverBeats = 0;   // a lost packet comes this many beats later; 0 never
    int shortPercent = 0;     // a packet loses some of its last bytes
    int refuseSends = 0;      // the next sends are refused
    int flipPacket = 0;       // > 0: the packet of this number (1 the first sent) has a byte
    int flipByte = 0;         // flipped: this one (the last when past the end), XOR 0x5A
    uint32_t silentFrom = 0;  // beats during which nothing gets through (kept back until
    uint32_t silentUntil = 0; // silentUntil; 0xFFFFFFFF never)
};

// A connected pair. timeoutBeats > 0: an endpoint that hears nothing for that many beats
// breaks its link.
LINK_Loopback *LINK_LoopbackCreate(int timeoutBeats);
void LINK_LoopbackDestroy(LINK_Loopback *pair);
LINK_Endpoint *LINK_LoopbackEnd(LINK_Loopback *pair, int side); // side 0 or 1
// The faults of packets travelling towards the given side.
void LINK_LoopbackSetFaults(LINK_Loopback *pair, int toSide, const LINK_Faults &faults);
// Packets lost for good, duplicated and cut short towards a side, for tests.
struct LINK_LoopbackCounts {
    int lost, redelivered, duplicated, shortened, refused;
};
LINK_LoopbackCounts LINK_LoopbackCountsTo(LINK_Loopback *pair, int toSide);

// The session's calls on one endpoint; the results are those of the link session.
int LINK_EndSendData(LINK_Endpoint *end, const void *data, int length);
int LINK_EndReceiveData(LINK_Endpoint *end, void *buffer, int maximum);
int LINK_EndPeekData(LINK_Endpoint *end, void *buffer, int maximum);
int LINK_EndDiscardData(LINK_Endpoint *end);
int LINK_EndSendInputFrames(LINK_Endpoint *end, const void *data, int length);
int LINK_EndReceiveInputFrames(LINK_Endpoint *end, void *buffer, int maximum);
void LINK_EndSendBlock(LINK_Endpoint *end, const void *data, int length);
void LINK_EndReceiveBlock(LINK_Endpoint *end, void *buffer, int length);
int LINK_EndIsBroken(LINK_Endpoint *end);
void LINK_EndMarkFailed(LINK_Endpoint *end);
// Why the endpoint's link failed: 0 healthy, 1 the peer hung up, 2 failed, or a damage code
// (LINK_DAMAGEDHERE: a packet taken here failed its check, which the endpoint says; then the
// peer's link fails with LINK_DAMAGEDTHERE at once).
int LINK_EndFailure(LINK_Endpoint *end);
void LINK_EndClose(LINK_Endpoint *end);
