// A lineup card's batting places and player ids used as indices, as the match set-up uses
// them: a place or an id outside its table is a finding of the sanitizer. `seen` holds a
// count for each player id the card may name.
#pragma once

#include "leaguedb.h"

#include <cstddef>
#include <cstdint>

template <size_t N> inline void fuzzusecard(const LEAGUE_LineupCard &card, uint8_t (&seen)[N]) {
    int places[10] = {};
    for (int16_t p : card.order) places[p]++;
    for (int16_t id : card.fielders)
        if (id != -1) seen[id]++;
    for (int i = 0; i < card.rotationSize; i++)
        if (card.rotation[i] != -1) seen[card.rotation[i]]++;
}
