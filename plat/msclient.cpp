/*
 * Speaks a request-and-answer protocol with a lobby server over a single stream socket held in
 * file-level state. The public requests pack a body and go through call, which sends it and reads
 * until the reply comes or the deadline passes; a failure there closes the connection, so later
 * requests answer 0 until connectMS succeeds again. Selections arrive unasked at any moment, so
 * they are queued wherever they turn up and handed to the callback only from msclientpoll. Nothing
 * here takes a lock, so the state must be used from one thread at a time.
 */
#include "platmsclient.h"

#include "platsock.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int sock = -1;
// Received bytes not yet taken, counted by filled. The first byte is the start of a message's
// two-byte length, because takemessage moves the rest down after each message.
uint8_t input[4 * MSPROTO_MAXMESSAGE];
int filled = 0;
MSJOINFUNC joincallback = nullptr;
int waitms = 3000;

// Selections that came while a call waited for its own answer.
constexpr int MAXJOINED = 8;
// Oldest first; an entry is the address followed by the record, as they stood after the message's
// kind byte.
uint8_t joined[MAXJOINED][MSPROTO_ADDRESS + MSPROTO_RECORD];
int joinedcount = 0;

// The steady clock keeps a change of the system time from stretching or cutting a deadline.
int64_t nowms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void put32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
uint32_t get32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Throws away a half-received message, which would put the next connection out of step. The queued
// selections stay, so msclientpoll can still deliver those that came before the loss.
void drop() {
    if (sock >= 0) plat_sockclose(sock);
    sock = -1;
    filled = 0;
}

// Writes the whole message by the deadline.
bool sendall(const uint8_t *data, int length, int64_t deadline) {
    int at = 0;
    while (at < length) {
        const int n = plat_socksend(sock, data + at, length - at);
        if (n > 0) {
            at += n;
            continue;
        }
        // A socket that would block, or took nothing, is waited on until it is writable. The
        // poll's result is not needed: the loop tries again and the deadline ends it.
        if (n < 0 && plat_sockerror() != PLATSOCK_WOULDBLOCK) return false;
        const int64_t left = deadline - nowms();
        if (left <= 0) return false;
        PLATSOCKPOLL p = {sock, PLATSOCK_WRITE, 0};
        plat_sockpoll(&p, 1, int(left));
    }
    return true;
}

bool sendmessage(uint8_t kind, const uint8_t *body, int length, int64_t deadline) {
    uint8_t m[2 + MSPROTO_MAXMESSAGE];
    if (length + 1 > MSPROTO_MAXMESSAGE) return false;
    // The length is big-endian and counts the kind byte but not itself: a body of 300 bytes is
    // announced as 301 (0x01, 0x2D) and 303 bytes go out.
    m[0] = uint8_t((length + 1) >> 8);
    m[1] = uint8_t(length + 1);
    m[2] = kind;
    if (length) std::memcpy(m + 3, body, size_t(length));
    return sendall(m, length + 3, deadline);
}

// Takes one whole message out of the input: its length, 0 when none is whole yet, -1 when
// the lobby sent something that is not a message.
int takemessage(uint8_t *out) {
    if (filled < 2) return 0;
    const int length = input[0] << 8 | input[1];
    // A length of 0 would leave no room for the kind byte, and one above the limit would overrun
    // out, which must hold MSPROTO_MAXMESSAGE bytes.
    if (length < 1 || length > MSPROTO_MAXMESSAGE) return -1;
    if (filled < 2 + length) return 0;
    std::memcpy(out, input + 2, size_t(length));
    std::memmove(input, input + 2 + length, size_t(filled - 2 - length));
    filled -= 2 + length;
    return length;
}

// Reads what is there (waiting at most ms): false when the connection is gone.
bool readsome(int ms) {
    PLATSOCKPOLL p = {sock, PLATSOCK_READ, 0};
    // Silence or a failed poll does not count as a lost connection; call gives up by its own
    // deadline.
    if (plat_sockpoll(&p, 1, ms) <= 0) return true;
    // A full buffer must not reach the receive: asked for 0 bytes it could answer 0, which means
    // below that the other side has closed.
    if (filled >= int(sizeof input)) return false;
    const int n = plat_sockrecv(sock, input + filled, int(sizeof input) - filled, 0);
    if (n == 0) return false;
    if (n < 0) return plat_sockerror() == PLATSOCK_WOULDBLOCK;
    filled += n;
    return true;
}

// Keeps a selection for msclientpoll; false when it is malformed.
bool keepjoined(const uint8_t *m, int length) {
    if (length != 1 + MSPROTO_ADDRESS + MSPROTO_RECORD) return false;
    // With the queue full the selection is discarded, yet the message was well formed, so the
    // connection is kept.
    if (joinedcount < MAXJOINED) std::memcpy(joined[joinedcount++], m + 1, size_t(length - 1));
    return true;
}

// Sends a request and waits for its answer: the result word, with the answer's body (after
// the result) in body; 0 on any failure.
int call(uint8_t kind, const uint8_t *request, int length, uint8_t *body = nullptr,
         int bodylength = 0) {
    // One deadline covers both sending and waiting. A result of 0 from the server looks the same
    // to the caller as a failure, but leaves the connection open.
    if (sock < 0) return 0;
    const int64_t deadline = nowms() + waitms;
    if (!sendmessage(kind, request, length, deadline)) {
        drop();
        return 0;
    }
    uint8_t m[MSPROTO_MAXMESSAGE];
    for (;;) {
        // The buffer is looked at before the socket, since one read may have brought a selection
        // and the reply together.
        const int n = takemessage(m);
        if (n < 0) {
            drop();
            return 0;
        }
        if (n > 0) {
            if (m[0] == MSPROTO_JOINED) {
                if (!keepjoined(m, n)) {
                    drop();
                    return 0;
                }
                continue;
            }
            // The size must match exactly: kind byte, four bytes of result, then the body, so a
            // request without an answer body expects 5 bytes.
            if (m[0] != MSPROTO_REPLY || n != 5 + bodylength) {
                drop();
                return 0;
            }
            if (bodylength && body) std::memcpy(body, m + 5, size_t(bodylength));
            return int(get32(m + 1));
        }
        const int64_t left = deadline - nowms();
        // A reply does not say which request it answers. Closing on a timeout keeps a late one
        // from being taken as the answer to the next request.
        if (left <= 0 || !readsome(int(left))) {
            drop();
            return 0;
        }
    }
}

bool parseaddress(const char *text, uint8_t address[4], uint16_t *port) {
    char host[MSCLIENT_HOSTSIZE];
    if (!msclientsplitaddress(text, host, port)) return false;
    return plat_sockparse(host, address) || plat_socklookup(host, address);
}

// The first line of a regular file (never a pipe or a device, which are not waited on), at
// most size - 1 bytes; false when there is none.
bool firstline(const std::string &file, char *line, size_t size) {
    // O_NONBLOCK lets the open return for a pipe that has no writer, so that fstat can then refuse
    // it.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "lobby: %s is not a file; it is not read\n", file.c_str());
        close(fd);
        return false;
    }
    size_t got = 0;
    while (got + 1 < size) {
        const ssize_t n = read(fd, line + got, size - 1 - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fd);
    line[got] = 0;
    // The newline itself is kept; msclientsplitaddress trims it.
    if (char *end = std::strchr(line, '\n')) end[1] = 0;
    return got > 0;
}

} // namespace

// Trims the line end, then splits at the last colon: "lobby:4000\r\n" gives host "lobby" and port
// 4000. Anything after the digits, or a port outside 1..65535, is refused; host has been written
// by then, port has not.
int msclientsplitaddress(const char *text, char host[MSCLIENT_HOSTSIZE], uint16_t *port) {
    if (!text) return 0;
    std::snprintf(host, MSCLIENT_HOSTSIZE, "%s", text);
    size_t n = std::strlen(host);
    while (n && (host[n - 1] == '\n' || host[n - 1] == '\r' || host[n - 1] == ' ')) host[--n] = 0;
    char *colon = std::strrchr(host, ':');
    if (!colon) return 0;
    *colon = 0;
    char *end = nullptr;
    const long p = std::strtol(colon + 1, &end, 10);
    if (!end || *end || p < 1 || p > 65535) return 0;
    *port = uint16_t(p);
    return 1;
}

int msclientaddress(uint8_t address[4], uint16_t *port) {
    std::string file;
    if (const char *x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        file = std::string(x) + "/quorvane/lobby.txt";
    else if (const char *h = std::getenv("HOME"); h && *h)
        file = std::string(h) + "/.config/quorvane/lobby.txt";
    if (!file.empty()) {
        char line[MSCLIENT_HOSTSIZE] = {};
        // A file with any content settles the matter: if its line does not parse, the answer is 0
        // and neither QV_LOBBY nor the loopback default is tried.
        if (firstline(file, line, sizeof line)) return parseaddress(line, address, port) ? 1 : 0;
    }
    if (const char *e = std::getenv("QV_LOBBY"); e && *e)
        return parseaddress(e, address, port) ? 1 : 0;
    const uint8_t loop[4] = {127, 0, 0, 1};
    std::memcpy(address, loop, 4);
    *port = MSPROTO_PORT;
    return 1;
}

void msclientwait(int ms) { waitms = ms > 0 ? ms : 3000; }

int connectMS(const char *key) {
    drop();
    joinedcount = 0;
    joincallback = nullptr;
    uint8_t ip[4];
    uint16_t port = 0;
    if (!msclientaddress(ip, &port)) return 0;
    sock = plat_sockstream();
    if (sock < 0) return 0;
    plat_sockoptions(sock);
    // The limit starts after the address is worked out, so a name lookup is not counted, and the
    // hello below gets a fresh limit of its own.
    const int64_t deadline = nowms() + waitms;
    if (plat_sockconnect(sock, ip, port) != 0) {
        if (plat_sockerror() != PLATSOCK_WOULDBLOCK) {
            drop();
            return 0;
        }
        PLATSOCKPOLL p = {sock, PLATSOCK_WRITE, 0};
        // Writable only means that the attempt has ended; the connect result tells whether it
        // succeeded. The time left is held at 0 or more, as a negative poll timeout conventionally
        // means no limit.
        if (plat_sockpoll(&p, 1, int(deadline - nowms() > 0 ? deadline - nowms() : 0)) <= 0 ||
            plat_sockconnectresult(sock) != PLATSOCK_OK) {
            drop();
            return 0;
        }
    }
    uint8_t text[31] = {};
    int length = 0;
    // At most 31 bytes of the key are sent, without a terminator; a null key sends the kind byte
    // alone.
    for (; key && key[length] && length < 31; length++) text[length] = uint8_t(key[length]);
    return call(MSPROTO_HELLO, text, length) == 1 ? 1 : 0;
}

int closeMS() {
    drop();
    joincallback = nullptr;
    joinedcount = 0;
    return 1;
}

int initializeMS(const uint8_t *record, const MSLOGINPARAMS *params, int recordsize, int value) {
    if (!record || !params || recordsize != MSPROTO_RECORD || params->size != 10 ||
        params->count < 0 || params->count > 8)
        return 0;
    // Two header words, the record, then 56 words: size, three lists of 10, count and three lists
    // of 8. That stays within the 65 words of room.
    uint8_t m[8 + MSPROTO_RECORD + 4 * 65];
    int at = 0;
    put32(m + at, uint32_t(recordsize)), at += 4;
    put32(m + at, uint32_t(value)), at += 4;
    std::memcpy(m + at, record, MSPROTO_RECORD), at += MSPROTO_RECORD;
    // A null list goes out as zeros to keep the layout fixed. Any other list must hold its full 10
    // or 8 values, whatever count says.
    auto list = [&](const int32_t *values, int n) {
        for (int i = 0; i < n; i++, at += 4) put32(m + at, values ? uint32_t(values[i]) : 0);
    };
    put32(m + at, uint32_t(params->size)), at += 4;
    list(params->weights, 10);
    list(params->list1, 10);
    list(params->list3, 10);
    put32(m + at, uint32_t(params->count)), at += 4;
    list(params->counts, 8);
    list(params->list2, 8);
    list(params->list4, 8);
    return call(MSPROTO_INIT, m, at);
}

int loginMShost(MSJOINFUNC join) {
    const int r = call(MSPROTO_LOGINHOST, nullptr, 0);
    // Selections that arrive before the login's reply are already queued, so join still gets them
    // at the next msclientpoll.
    if (r == 1) joincallback = join;
    return r;
}

int loginMSPlayer() {
    joincallback = nullptr;
    return call(MSPROTO_LOGINPLAYER, nullptr, 0);
}

int resetMSfilter() { return call(MSPROTO_RESET, nullptr, 0); }

int requestMSgame(uint8_t address[MSPROTO_ADDRESS], uint8_t record[MSPROTO_RECORD]) {
    uint8_t body[MSPROTO_ADDRESS + MSPROTO_RECORD] = {};
    // The reply must carry the full address and record even when the result is not 1, because call
    // checks the size first.
    const int r = call(MSPROTO_REQUEST, nullptr, 0, body, int(sizeof body));
    if (r == 1) {
        if (address) std::memcpy(address, body, MSPROTO_ADDRESS);
        if (record) std::memcpy(record, body + MSPROTO_ADDRESS, MSPROTO_RECORD);
    }
    return r;
}

int selectMSgame(const uint8_t address[MSPROTO_ADDRESS]) {
    if (!address) return 0;
    return call(MSPROTO_SELECT, address, MSPROTO_ADDRESS);
}

int fetchMSgame(const uint8_t address[MSPROTO_ADDRESS], uint8_t record[MSPROTO_RECORD]) {
    if (!address) return 0;
    uint8_t body[MSPROTO_RECORD] = {};
    const int r = call(MSPROTO_FETCH, address, MSPROTO_ADDRESS, body, int(sizeof body));
    if (r == 1 && record) std::memcpy(record, body, MSPROTO_RECORD);
    return r;
}

int updateMSgame(const uint8_t record[MSPROTO_RECORD]) {
    if (!record) return 0;
    return call(MSPROTO_UPDATE, record, MSPROTO_RECORD);
}

namespace {

// The unasked messages in the input: false when something else is there.
bool takeunasked() {
    uint8_t m[MSPROTO_MAXMESSAGE];
    // A reply is an error here, since no request is waiting for one. The loop ends at 0, leaving a
    // partly received message in the input for the next read.
    for (int n = takemessage(m); n != 0; n = takemessage(m))
        if (n < 0 || m[0] != MSPROTO_JOINED || !keepjoined(m, n)) return false;
    return true;
}

} // namespace

// Puts bytes through the same parsing as received ones without reading the socket. Input that does
// not fit or does not parse closes the connection.
int msclientfeed(const uint8_t *data, int length) {
    if (!data || length < 0 || length > int(sizeof input) - filled) {
        drop();
        return 0;
    }
    std::memcpy(input + filled, data, size_t(length));
    filled += length;
    if (takeunasked()) return 1;
    drop();
    return 0;
}

int msclientopen() { return sock >= 0 ? 1 : 0; }

int msclientpoll() {
    if (sock >= 0 && !(readsome(0) && takeunasked())) drop();
    int calls = 0;
    while (joinedcount > 0) {
        uint8_t one[MSPROTO_ADDRESS + MSPROTO_RECORD];
        // The entry is copied and removed before the callback runs, so a callback that makes
        // requests, which may queue more selections, finds the queue consistent. Without a
        // callback the entries are discarded and not counted.
        std::memcpy(one, joined[0], sizeof one);
        std::memmove(joined[0], joined[1], sizeof joined[0] * size_t(joinedcount - 1));
        joinedcount--;
        if (joincallback) {
            joincallback(one, one + MSPROTO_ADDRESS);
            calls++;
        }
    }
    return calls;
}
