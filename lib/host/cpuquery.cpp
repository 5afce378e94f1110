#include "cpuquery.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>

int hascpuid() { return __get_cpuid_max(0, nullptr) != 0 ? 1 : 0; }

void cpuidquery(uint32_t out[4], uint32_t leaf) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(leaf, 0, a, b, c, d);
    // The third and fourth registers are swapped so that the vendor name lies in order in out[1]
    // to out[3].
    out[0] = a;
    out[1] = b;
    out[2] = d;
    out[3] = c;
}

int iscyrix() {
    // Clear the flags, divide 5 by 2 and see whether the flags moved.
    unsigned char flags;
    __asm__ volatile("xorw %%ax, %%ax\n\t"
                     "sahf\n\t"
                     "movw $5, %%ax\n\t"
                     "movb $2, %%cl\n\t"
                     "divb %%cl\n\t"
                     "lahf\n\t"
                     "movb %%ah, %0"
                     : "=r"(flags)
                     :
                     : "ax", "cl", "cc");
    // Bit 1 of the flags byte is fixed at 1, so 0x02 means the divide left the cleared flags
    // alone.
    return flags == 0x02 ? 1 : 0;
}
#else
int hascpuid() { return 0; }
void cpuidquery(uint32_t out[4], uint32_t) { out[0] = out[1] = out[2] = out[3] = 0; }
int iscyrix() { return 0; }
#endif
