// The TCP layer's length framing over an arbitrary byte stream that arrives in arbitrary
// pieces. Input: byte 0 picks the longest message accepted and which offers the receiver
// refuses once; then pieces, each a length byte and that many stream bytes, written to the
// reading end of a local stream socket, with the layer's reading step after each. Whatever
// the pieces, the messages handed on are exactly the stream's messages (a big-endian 16-bit
// length, then that many bytes; length 0 a keep-alive, never handed on) in order, each
// once, up to the first message longer than the maximum, where the connection fails.
#include "tcpnet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::vector<uint8_t>> delivered;
uint32_t offers = 0;
uint8_t refusals = 0;

int take(PKTCONN *, const void *data, int length) {
    // Refuse some offers, chosen by the input: the message must come again.
    if ((refusals >> (offers++ % 8)) & 1) {
        refusals = uint8_t(refusals & ~(1u << ((offers - 1) % 8)));
        return 0;
    }
    const auto *p = static_cast<const uint8_t *>(data);
    delivered.emplace_back(p, p + length);
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const int maximum = 1 + (data[0] & 0x0F) * 64; // 1..961, under TCP_MAXMESSAGE
    refusals = uint8_t(data[0] & 0xF0);
    offers = 0;
    delivered.clear();
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends) != 0) return 0;

    std::vector<uint8_t> block(sizeof(TCPDATA) + size_t(maximum) + 2);
    auto *d = reinterpret_cast<TCPDATA *>(block.data());
    d->maximum = uint16_t(maximum);
    PKTCONN conn{};
    conn.buffer = block.data();
    conn.net.socket = ends[0];
    conn.receive = take;

    std::vector<uint8_t> stream;
    bool failed = false;
    for (size_t at = 1; at < size && !failed;) {
        const size_t n = std::min<size_t>(data[at], size - at - 1);
        if (n && write(ends[1], data + at + 1, n) != ssize_t(n)) break;
        stream.insert(stream.end(), data + at + 1, data + at + 1 + n);
        at += 1 + n;
        failed = !NETDRV_TcpReceive(&conn);
    }
    // Whatever was refused is offered again; a step reads at most 64 messages.
    for (size_t pass = 0; pass < 16 + stream.size() / 64 && !failed; pass++)
        failed = !NETDRV_TcpReceive(&conn);

    // The stream's own messages, by a plain reading.
    std::vector<std::vector<uint8_t>> expected;
    bool toolong = false;
    for (size_t at = 0; at + 2 <= stream.size();) {
        const size_t length = size_t(stream[at]) << 8 | stream[at + 1];
        if (length > size_t(maximum)) {
            toolong = true;
            break;
        }
        if (at + 2 + length > stream.size()) break;
        if (length)
            expected.emplace_back(stream.begin() + long(at) + 2,
                                  stream.begin() + long(at + 2 + length));
        at += 2 + length;
    }
    if (delivered.size() > expected.size()) abort();
    for (size_t i = 0; i < delivered.size(); i++)
        if (delivered[i] != expected[i]) abort();
    // A healthy connection has handed on every whole message; a too-long one fails it.
    if (!failed && delivered.size() != expected.size()) abort();
    if (toolong && !failed) abort();
    if (failed && !toolong) abort();
    close(ends[0]);
    close(ends[1]);
    return 0;
}
