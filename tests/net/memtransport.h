// An in-memory line for the packet layers' tests: two ends joined by a byte stream or by
// datagrams, timed on the library's tick counter, with seeded faults per direction. The
// IPX, lobby, serial and modem tests reuse it.
//
//   memnet::Line line(memnet::STREAM);
//   line.bind(&a, 0); line.bind(&b, 1);
//   line.faults(0).biterror = 1000;          // per million bytes, a to b
//   memnet::openpair(&a, &b, &reliablelayer, line, 128, 7);
#pragma once

#include "connect.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace memnet {

enum Kind { STREAM = 0, DATAGRAM = 1 };

// Faults of one direction. Rates are per million: per byte for byte faults, per datagram
// for datagram faults.
struct Faults {
    uint32_t byteloss = 0;  // a byte vanishes
    uint32_t biterror = 0;  // one bit of a byte flips
    uint32_t garbage = 0;   // stream: a random byte is inserted before a byte;
                            // datagrams: a random datagram is inserted
    uint32_t burst = 0;     // a burst of up to burstlength damaged bytes starts
    int burstlength = 16;   //
    uint32_t loss = 0;      // datagram lost
    uint32_t duplicate = 0; // datagram delivered twice
    uint32_t reorder = 0;   // datagram out of order: held back 1..reorderticks extra ticks,
    int reorderticks = 0;   // or with 0 overtaking the datagram written before it
    int delay = 0;          // ticks from write to arrival
    int room = 0;           // output room in bytes not yet read by the peer; 0: unlimited
    uint64_t seed = 1;      // the direction's generator (set before the first write)
};

// What went over one direction.
struct Stats {
    uint64_t writes = 0, written = 0; // write calls and bytes taken
    uint64_t damaged = 0;             // faults applied
    uint32_t firstwritetick = 0;      // tick of the first write (0: none yet)
};

// The raw units written by one end, as the layer wrote them (before any fault).
struct Written {
    uint32_t tick;
    std::vector<uint8_t> bytes;
};

class Line {
  public:
    explicit Line(Kind kind, uint16_t maxframe = 0, uint8_t minpacket = 0);
    ~Line();
    Line(const Line &) = delete;
    Line &operator=(const Line &) = delete;

    // The transport table of this line's kind.
    const PKTTRANSPORT *transport() const { return &table_; }
    // Joins a connection record to end 0 or 1 (before it opens).
    void bind(PKTCONN *conn, int end);
    // Faults and statistics of the direction from end e to the other end.
    Faults &faults(int from) { return dir_[from].faults; }
    const Stats &stats(int from) const { return dir_[from].stats; }
    // Everything end e wrote, undamaged, when recording is on.
    std::vector<Written> written(int from);
    void record(bool on) { recording_ = on; }
    // Puts raw bytes (one datagram) on the way to end e, arriving now.
    void inject(int to, const std::vector<uint8_t> &bytes);
    // Throws away everything on the way to end e.
    void drain(int to);
    // The line goes dead: both ends' alive answers 0 from now on.
    void kill() { dead_ = true; }
    // The transport's open fails for both ends.
    void refuseopen(bool on) { refuse_ = on; }
    // Called by the end's transport open (after it took the notification).
    void onopen(int end, std::function<void()> hook) { openhook_[end] = std::move(hook); }
    int opens(int end) const { return end_[end].opens; }
    int closes(int end) const { return end_[end].closes; }
    uint32_t opentick(int end) const { return end_[end].opentick; }
    bool isopen(int end) const { return end_[end].open; }
    // Bytes (stream) or datagrams waiting for end e, arrived or not.
    size_t pending(int to);

    // Transport operations, reached through the table.
    static int topen(PKTCONN *conn, PKTNOTIFYFUNC notify);
    static int tclose(PKTCONN *conn);
    static int talive(PKTCONN *conn);
    static int troom(PKTCONN *conn);
    static int tavailable(PKTCONN *conn);
    static int tread(PKTCONN *conn, void *buffer, int maximum);
    static int twrite(PKTCONN *conn, const void *data, int length);

  private:
    struct Byte {
        uint32_t due;
        uint8_t value;
    };
    struct Unit {
        uint32_t due;
        std::vector<uint8_t> bytes;
    };
    struct Direction {
        Faults faults;
        Stats stats;
        std::deque<Byte> bytes; // a stream, in order
        std::deque<Unit> grams; // datagrams by arrival
        size_t pendingbytes = 0;
        uint64_t rng = 0;
        bool seeded = false;
        int burstleft = 0;
        std::vector<Written> raw;
    };
    struct End {
        PKTCONN *conn = nullptr;
        PKTNOTIFYFUNC notify = nullptr;
        bool open = false;
        int opens = 0, closes = 0;
        uint32_t opentick = 0;
    };
    static Line *find(PKTCONN *conn, int *end);
    uint32_t next(Direction &d);
    bool chance(Direction &d, uint32_t permillion);
    void putgram(Direction &d, Unit unit, bool overtake = false);
    size_t arrived(int to);
    uint8_t damage(Direction &d, uint8_t byte, bool &lost, bool &insert, uint8_t &inserted);

    Kind kind_;
    PKTTRANSPORT table_;
    std::recursive_mutex lock_;
    Direction dir_[2];
    End end_[2];
    std::function<void()> openhook_[2];
    bool dead_ = false;
    bool refuse_ = false;
    bool recording_ = false;
};

// Opens a on end 0 and, while a waits, b on end 1, as two machines dialling each other
// would; 1 when both are up. Callbacks already in the records are kept.
int openpair(PKTCONN *a, PKTCONN *b, const PKTLAYER *layer, Line &line, int packetsize,
             int windowexp);

} // namespace memnet
