// The link session as the game uses it: game-data packets of at most 126 bytes, in order,
// whole and once, and the session's failure flag.
#pragma once

#include <cstdint>

enum : int { LINK_MAXDATA = 126, LINK_RINGPACKETS = 64 };

int LINK_SendData(const void *data, int length); // length sent, -1 not connected or failed
int LINK_ReceiveData(void *buffer, int maximum); // bytes of the oldest packet, 0 none, -1
int LINK_PeekData(void *buffer, int maximum);    // as ReceiveData, leaving it; 0 when down
int LINK_DiscardData();                          // 1 dropped, 0 none, -1 down
// Controller frames for the lockstep; safe on the timer thread while the main thread
// makes the calls above. Send: length once taken (never retried), 0 refused or 127 bytes
// or more, -1 down. Receive: bytes of the oldest waiting packet, 0 none, -1 down.
int LINK_SendInputFrames(const void *data, int length);
int LINK_ReceiveInputFrames(void *buffer, int maximum);
void LINK_SendBlock(const void *data, int length); // in pieces; marks the link failed
void LINK_ReceiveBlock(void *buffer, int length);  // waits 60 s, then 10 s a piece
int LINK_IsBroken();
void LINK_MarkFailed();
void LINK_Close();

// Makes every call above act on an endpoint of an in-process link (loopback.h); null
// goes back to the session.
struct LINK_Endpoint;
void LINK_Attach(LINK_Endpoint *end);
LINK_Endpoint *LINK_Attached();

// The other machine of an in-process session, for tests and tools: it sees every packet
// this machine sends, and is polled whenever this machine looks for packets.
struct LINK_Peer {
    void (*sent)(const uint8_t *data, int length);
    void (*poll)();
};
// Opens a session with the peer (null: no session, every call answers "not connected").
void LINK_Connect(const LINK_Peer *peer);
// Queues a packet from the peer; 0 when the ring is full or the packet is too long.
int LINK_Deliver(const void *data, int length);
