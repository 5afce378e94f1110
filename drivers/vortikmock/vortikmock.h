// The recording 3D driver: every entry point of the driver interface, each call written
// as one line to a log, with answers a test sets beforehand. A test loads the library
// itself (the binding then shares the loaded copy), sets the control record through
// vortikmock_control and reads the log through vortikmock_log. A driver that lacks an entry
// point is a copy of this library with that export renamed (vortiktest::mockwithout).
//
// Log lines: the entry's name without "VORTIK_", then its arguments: integers in decimal,
// colours, handles and states' pointer values in hex, vertices as (x,y,z,q,#colour,u,v).
// Strips, fans and meshes log their count, their vertices (count + 1 or count + 2 of them
// for strips and fans) and, for meshes, the indices.
#pragma once

#include "vortik.h"

#include <cstdint>

struct VORTIKMOCKCONTROL {
    uint32_t version;      // what the description record reports (103)
    int32_t stereo;        // the record's stereo field (0)
    int32_t is;            // what VORTIK_is answers (1)
    int32_t failinit;      // VORTIK_init answers 0
    int32_t refusetalloc;  // VORTIK_talloc answers 0
    int32_t failvideomode; // VORTIK_setvideomode answers 0
    int32_t echo;          // every log line goes to standard error as well
};

extern "C" {
using vortikmock_controlfn = VORTIKMOCKCONTROL *();
using vortikmock_logfn = const char *();
using vortikmock_clearlogfn = void();
using vortikmock_hostfn = const VORTIKHOST *(); // the table given with state 19, or null
using vortikmock_resetfn = void();              // control defaults, empty log, no host
}
