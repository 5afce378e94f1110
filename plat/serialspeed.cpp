// Any bit rate on a tty through the kernel's termios2 (the classic interface knows only its
// fixed list of rates). Kept apart: the kernel's termios header cannot meet the C library's.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace {

// The classic code of a rate, so that the classic calls read it back; BOTHER for others.
tcflag_t code(int baud) {
    static constexpr struct {
        int baud;
        tcflag_t code;
    } table[] = {{300, B300},     {600, B600},       {1200, B1200},     {1800, B1800},
                 {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},
                 {38400, B38400}, {57600, B57600},   {115200, B115200}, {230400, B230400},
                 {460800, B460800}, {921600, B921600}};
    for (const auto &e : table)
        if (e.baud == baud) return e.code;
    return BOTHER;
}

} // namespace

int plat_serialfdsetspeed(int fd, int baud) {
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0) return 0;
    const tcflag_t c = code(baud);
    t.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= c | (c << IBSHIFT);
    t.c_ispeed = speed_t(baud);
    t.c_ospeed = speed_t(baud);
    return ioctl(fd, TCSETS2, &t) == 0 ? 1 : 0;
}

int plat_serialfdspeed(int fd) {
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0) return 0;
    return int(t.c_ospeed);
}
