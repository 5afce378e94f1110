// The season schedule files (zsn15al.bin .. zssn162.bin): the input's first byte picks the
// season's length and the rest is the file (of both leagues, for the shorter seasons), built
// into a season record of as many days as the file holds. A schedule taken has in every slot
// an empty game or two different teams of 0..31 with runs of 0..127; one refused leaves the
// record as it was.
#include "fuzzseason.h"
#include "fatal.h"
#include "fuzzfolder.h"
#include "mem.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        initram();
        fatalreports.store(0);
        fuzzseason_datafolder = fuzzfolder();
        return true;
    }();
    (void)ready;
    constexpr size_t DAYBYTES = SEASON_SLOTS * 36;
    if (size < 1 || size > 1 + DAYBYTES * SEASON_MAXDAYS) return 0;
    const int index = data[0] & 3;
    const size_t days = (size - 1) / DAYBYTES;
    if (days == 0) return 0;
    fuzzwrite(SEASON_scheduleFiles[index], data + 1, size - 1);
    if (index != 3) fuzzwrite(SEASON_scheduleFiles[index + 4], data + 1, size - 1);
    auto record = std::make_unique<SEASON_Record>();
    std::memset(record.get(), 0, sizeof *record);
    SEASON_Record *r = record.get();
    r->dayCount = uint8_t(days);
    r->gamesPerTeam = uint8_t(SEASON_gamesByIndex[index]);
    r->flags = uint32_t(index) << SEASON_F_INDEXSHIFT;
    std::memset(r->userTeams, 0xFF, sizeof r->userTeams);
    r->userTeams[0] = uint8_t(data[0] >> 2 & 31);
    therecord = r;
    SEASON_report = nullptr;
    const SEASON_Record before = *r;
    if (!SEASON_BuildSchedule()) {
        if (std::memcmp(&before, r, sizeof before) != 0) __builtin_trap();
    } else {
        for (size_t day = 0; day < days; day++)
            for (const SEASON_Game &g : r->schedule[day]) {
                if (SEASON_GameEmpty(g)) continue;
                const int home = SEASON_GameHome(g), visitors = SEASON_GameVisitors(g);
                if (home > 31 || visitors > 31 || home == visitors) __builtin_trap();
            }
    }
    therecord = nullptr;
    return 0;
}
