// The default lineup cards, and the check that the player file fits the default rosters.
#include "lineupcards.h"

#include "fatal.h"
#include "install.h"
#include "lineupscore.h"
#include "playerstats.h"
#include "qvdata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads an attribute from the player's record in the loaded file, not from the packed copies that
// roster() fills. The roster check uses it for attributes 0, 2 and 108: team, position and
// pitching role.
int fileattribute(int id, int attribute) {
    return PLAYERDB_GetFileAttribute(PLAYERDB_GetRecord(id), attribute, 0);
}

// One roster slot as the league builds it.
struct Player {
    int slot = 0, id = -1;
    PLAYERDB_PlayerRatings ratings{};
    PLAYERDB_PitcherRatings pitcher{};
    STATS_BatterBlock reallife{};
    int position() const { return PLAYERDB_GetAttribute(&ratings, 9); }
    int rating(int attribute) const { return PLAYERDB_GetAttribute(&ratings, attribute); }
};

// Returns the players in slot order, so a player's index in the vector equals his slot. score()
// looks at the neighbour before a player, so this order must stay as it is.
std::vector<Player> roster(int team) {
    std::vector<Player> players;
    for (int slot = 0; slot < PLAYERDB_GetDefaultRosterCount(team); slot++) {
        Player p;
        p.slot = slot;
        p.id = PLAYERDB_GetDefaultSlotPlayer(team, slot);
        PLAYERDB_PackRatingsById(p.id, &p.ratings);
        // Works on the ratings block the line above has just filled, so it has to come after the
        // packing; position() reads from the same block.
        PLAYERDB_SetAllStarPosition(team, slot, &p.ratings);
        PLAYERDB_PackPitcherRatingsById(p.id, &p.pitcher);
        PLAYERDB_BuildBatterStatsById(p.id, &p.reallife, 0);
        players.push_back(p);
    }
    return players;
}

// A card with a designated hitter: league 0 and its all-star squad.
bool designatedhitter(int team) { return team <= 13 || team == PLAYERDB_ALLSTARS0; }

// Besides the ratings, the score takes into account whether the player is the first of a run of
// equal positions in the roster: with positions 2, 2, 3 the flags are true, false, true. It
// therefore needs the whole vector in slot order and an index, not just one player.
int score(const std::vector<Player> &players, size_t i, int position, bool dh) {
    const Player &p = players[i];
    const ROSTER_ScoreFacts facts = {&p.ratings, &p.pitcher, &p.reallife,
                                     i == 0 || players[i - 1].position() != p.position(),
                                     dh ? 1 : 0};
    return ROSTER_ScoreRatings(facts, position);
}

// The batting part of a lineup score, which breaks ties between designated hitters.
int battingpart(const Player &p) {
    // The weights add up to 16, so four scaled ratings of 10 give 160. Contact (15) and power (17)
    // count most, speed (22) least.
    return 5 * ROSTER_ScaledRating(p.rating(15)) + 4 * ROSTER_ScaledRating(p.rating(16)) +
           5 * ROSTER_ScaledRating(p.rating(17)) + 2 * ROSTER_ScaledRating(p.rating(22));
}

// The unused player with the highest score for the position, the first on ties; -1 for none.
// A player whose own position it is comes first: the scores weigh a strong arm and legs so
// much that a right fielder can outscore a catcher behind the plate.
int bestfor(const std::vector<Player> &players, const std::vector<bool> &used, int position,
            bool dh) {
    // A first pass finds out whether an unused player of this position is left. If so, the second
    // pass passes over everyone else, however high they score.
    bool own = false;
    for (size_t i = 0; i < players.size(); i++)
        own = own || (!used[i] && players[i].position() == position);
    int best = -1, bestscore = -1, bestbatting = -1;
    for (size_t i = 0; i < players.size(); i++) {
        if (used[i] || (own && players[i].position() != position)) continue;
        const int s = score(players, i, position, dh);
        // A negative score rules the player out; a score of 0 still beats the starting value of
        // -1.
        if (s < 0) continue;
        // For fielding positions this is 0 for everyone, so a tie never replaces the earlier
        // player. For the designated hitter, two scores of 40 with batting parts 120 and 150 go to
        // the second player.
        const int batting = position == 9 ? battingpart(players[i]) : 0;
        if (s > bestscore || (s == bestscore && batting > bestbatting)) {
            best = int(i);
            bestscore = s;
            bestbatting = batting;
        }
    }
    return best;
}

// One batter of the order: the position index his place holds and his ratings.
struct Batter {
    int index;
    // Points into the vector that makecard() holds, which must neither grow nor go away while the
    // batters are in use.
    const Player *player;
    int contact() const { return player->rating(15); }
    int control() const { return player->rating(16); }
    int power() const { return player->rating(17); }
    int speed() const { return player->rating(22); }
    int hitter() const { return contact() + control() + power(); }
    // Contact 70, control 50 and speed 80 give 140 + 50 + 160 = 350; power plays no part.
    int tablesetter() const { return 2 * contact() + control() + 2 * speed(); }
};

// Takes the batter with the highest key out of the pool (the first on ties).
template <typename Key> Batter takebest(std::vector<Batter> &pool, Key key) {
    // The pool must not be empty, since the result is dereferenced at once. Erasing keeps the
    // others in order, so later ties also go to the batter who was added first.
    auto at = std::max_element(pool.begin(), pool.end(),
                               [&](const Batter &a, const Batter &b) { return key(a) < key(b); });
    const Batter b = *at;
    pool.erase(at);
    return b;
}

// The pool is taken by value because each pick removes a batter from it. It must hold nine batters
// with a designated hitter and eight without. The picks are made in order of importance, not of
// batting place: third, fourth, first, second, then the rest by hitter().
void battingorder(LEAGUE_LineupCard &card, std::vector<Batter> pool, bool dh) {
    int16_t order[9] = {};
    order[2] = int16_t(takebest(pool, [](const Batter &b) { return b.hitter(); }).index);
    // Power decides and the hitter sum only breaks ties, as long as that sum stays below 1000:
    // power 80 with sum 210 gives 80210, ahead of power 79 with sum 290 at 79290.
    order[3] = int16_t(
        takebest(pool, [](const Batter &b) { return b.power() * 1000 + b.hitter(); }).index);
    order[0] = int16_t(takebest(pool, [](const Batter &b) { return b.tablesetter(); }).index);
    order[1] = int16_t(takebest(pool, [](const Batter &b) { return b.tablesetter(); }).index);
    const int last = dh ? 9 : 8;
    for (int place = 4; place < last; place++)
        order[place] = int16_t(takebest(pool, [](const Batter &b) { return b.hitter(); }).index);
    // Index 1 is free here because makecard() adds no batter for position 1, so the order holds
    // each index from 0 to 8 once.
    if (!dh) order[8] = 1; // the pitcher bats ninth
    std::copy(order, order + 9, card.order);
}

bool makecard(int team, LEAGUE_LineupCard &card) {
    const std::vector<Player> players = roster(team);
    const bool dh = designatedhitter(team);
    card = {};
    // -1 marks an empty place. Place 1 stays empty on every card, as the rotation names the
    // pitchers, and place 9 stays empty without a designated hitter.
    std::fill(card.fielders, card.fielders + 10, int16_t(-1));
    std::vector<bool> used(players.size(), false);
    std::vector<Batter> batters;
    // Each position picks from what the earlier ones left, so changing this sequence can change
    // the cards. Position 9 has to stay last: the loop breaks there without a designated hitter,
    // and otherwise he comes from the players not yet fielding.
    for (int position : {0, 2, 3, 4, 5, 6, 7, 8, 9}) {
        if (position == 9 && !dh) break;
        const int i = bestfor(players, used, position, dh);
        if (i < 0)
            return QVDATA_Fail(PLAYERDB_FILENAME, "team %d has no player left for position %d",
                               team, position);
        used[size_t(i)] = true;
        card.fielders[position] = int16_t(players[size_t(i)].id);
        // The designated hitter is fielder 9 but enters the batting order as index 1, the
        // pitcher's index.
        batters.push_back({position == 9 ? 1 : position, &players[size_t(i)]});
    }
    battingorder(card, batters, dh);

    // The rotation: the four best starters, then other pitchers when there are fewer.
    std::vector<size_t> pitchers;
    // Indices are collected rather than players, so that sorting leaves the roster order that
    // score() needs untouched.
    for (size_t i = 0; i < players.size(); i++)
        if (players[i].position() == 1) pitchers.push_back(i);
    auto starter = [&](size_t i) {
        return PLAYERDB_GetPitcherAttribute(&players[i].pitcher, 63) == PLAYERDB_STARTER;
    };
    // Any starter goes before any other pitcher, whatever the scores: starters at 50 and 60 and a
    // reliever at 90 come out as 60, 50, 90. Equal scores stay in slot order.
    std::stable_sort(pitchers.begin(), pitchers.end(), [&](size_t a, size_t b) {
        if (starter(a) != starter(b)) return starter(a);
        return score(players, a, 1, dh) > score(players, b, 1, dh);
    });
    const size_t size = std::min<size_t>(4, pitchers.size());
    // With fewer than four pitchers the remaining places keep -1 and rotationSize gives the number
    // filled.
    std::fill(card.rotation, card.rotation + 4, int16_t(-1));
    for (size_t r = 0; r < size; r++) card.rotation[r] = int16_t(players[pitchers[r]].id);
    card.rotationSize = int16_t(size);
    card.nextStarter = -1;
    return true;
}

} // namespace

bool QVDATA_CheckDefaultRosters() {
    if (!PLAYERDB_file.block) return QVDATA_Fail(PLAYERDB_FILENAME, "no player file is loaded");
    if (PLAYERDB_file.pitcherCount != PLAYERDB_FILEPITCHERS)
        return QVDATA_Fail(PLAYERDB_FILENAME,
                           "the file has %d pitcher records; the default rosters have %d pitchers",
                           PLAYERDB_file.pitcherCount, PLAYERDB_FILEPITCHERS);
    // The team that claimed each player id, -1 while unclaimed. It reveals both players listed
    // twice and, after the loop, players listed nowhere.
    std::vector<int> teamof(PLAYERDB_FILEPLAYERS, -1);
    for (int team = 0; team < PLAYERDB_DEFAULTTEAMS; team++) {
        const bool squad = team == PLAYERDB_ALLSTARS0 || team == PLAYERDB_ALLSTARS1;
        // All-stars also sit on a club's roster and would count as duplicates here; the squads are
        // checked once teamof is complete.
        if (squad) continue;
        for (int slot = 0; slot < PLAYERDB_GetDefaultRosterCount(team); slot++) {
            const int id = PLAYERDB_GetDefaultSlotPlayer(team, slot);
            if (id < 0 || id >= PLAYERDB_FILEPLAYERS)
                return QVDATA_Fail(PLAYERDB_FILENAME, "team %d slot %d holds id %d", team, slot,
                                   id);
            if (teamof[size_t(id)] >= 0)
                return QVDATA_Fail(PLAYERDB_FILENAME,
                                   "player %d is on the default rosters of teams %d and %d", id,
                                   teamof[size_t(id)], team);
            teamof[size_t(id)] = team;
            const PLAYERDB_SlotShape shape = PLAYERDB_DefaultSlotShape(team, slot);
            if (fileattribute(id, 0) != team)
                return QVDATA_Fail(PLAYERDB_FILENAME,
                                   "player %d plays for team %d; his default roster is team %d", id,
                                   fileattribute(id, 0), team);
            if (fileattribute(id, 2) != shape.position)
                return QVDATA_Fail(
                    PLAYERDB_FILENAME,
                    "player %d has position %d; his slot %d of team %d is position %d", id,
                    fileattribute(id, 2), slot, team, shape.position);
            // Ids below PLAYERDB_FILEPITCHERS must be pitchers and the others must not; comparing
            // the two conditions catches a mismatch in either direction.
            if ((id < PLAYERDB_FILEPITCHERS) != (shape.position == 1))
                return QVDATA_Fail(
                    PLAYERDB_FILENAME,
                    "player %d sits in slot %d of team %d, which is not a slot of his kind", id,
                    slot, team);
            if (shape.position == 1 && fileattribute(id, 108) != shape.role)
                return QVDATA_Fail(PLAYERDB_FILENAME,
                                   "pitcher %d has role %d; slot %d's role is %d", id,
                                   fileattribute(id, 108), slot, shape.role);
        }
    }
    for (int id = 0; id < PLAYERDB_FILEPLAYERS; id++)
        if (teamof[size_t(id)] < 0)
            return QVDATA_Fail(PLAYERDB_FILENAME, "player %d is on no default roster", id);
    for (int squad : {PLAYERDB_ALLSTARS0, PLAYERDB_ALLSTARS1}) {
        for (int slot = 0; slot < PLAYERDB_GetDefaultRosterCount(squad); slot++) {
            const int id = PLAYERDB_GetDefaultSlotPlayer(squad, slot);
            // The range test comes first because the id then indexes teamof. No entry is -1 any
            // more at this point, so a team number below PLAYERDB_CLUBS really means a club.
            if (id < 0 || id >= PLAYERDB_FILEPLAYERS || teamof[size_t(id)] >= PLAYERDB_CLUBS)
                return QVDATA_Fail(PLAYERDB_FILENAME,
                                   "all-star squad %d slot %d holds %d, who is no club's player",
                                   squad, slot, id);
            if ((id < PLAYERDB_FILEPITCHERS) != (slot >= PLAYERDB_ALLSTARPITCHERSLOT))
                return QVDATA_Fail(
                    PLAYERDB_FILENAME,
                    "all-star squad %d slot %d holds %d, who is not a player of the slot's kind",
                    squad, slot, id);
        }
    }
    return true;
}

// Needs a loaded player file. A card's index is its team number, and the first team that fails
// ends the run with the later cards still zeroed.
bool QVDATA_MakeLineupCards(QVDATA_LineupCards &cards) {
    cards = {};
    for (int team = 0; team < LEAGUE_CARDTEAMS; team++)
        if (!makecard(team, cards[size_t(team)])) return false;
    return true;
}

bool QVDATA_BuildLineupCards(const fs::path &datadir) {
    const fs::path file = datadir / LEAGUE_CARDFILE;
    const std::string dir = datadir.string();
    // snprintf below would cut a longer path short, and the loaders would then look in another
    // folder.
    if (dir.size() >= INSTALL_PATHSIZE)
        return QVDATA_Fail(datadir, "the folder's path is too long to load from");
    // The game's loaders take their folder from this global, so it must be set before the player
    // file is loaded and still hold when the cards are read back.
    std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s", dir.c_str());
    fatalreports.store(0);
    if (!PLAYERDB_Load())
        return QVDATA_Fail(datadir / PLAYERDB_FILENAME, "the game's loader refuses the file");
    QVDATA_LineupCards cards{};
    const bool sound = QVDATA_CheckDefaultRosters() && QVDATA_MakeLineupCards(cards);
    // Released before the result is looked at, so a failed check frees it too. The cards hold
    // player ids and do not need the file any longer.
    PLAYERDB_Free();
    if (!sound) return false;

    // The array is written as raw memory, so its size must be exactly that of the file.
    static_assert(sizeof cards == size_t(LEAGUE_CARDFILESIZE));
    if (!QVDATA_WriteFile(
            file, std::string_view(reinterpret_cast<const char *>(cards.data()), sizeof cards)))
        return false;
    QVDATA_LineupCards back{};
    if (!LEAGUE_LoadLineupCardFile(back.data()))
        return QVDATA_Fail(file, "the game's loader refuses the file");
    if (std::memcmp(back.data(), cards.data(), sizeof cards) != 0)
        return QVDATA_Fail(file, "the game reads back other cards than were written");
    std::printf("qvdata: %s: %d lineup cards\n", LEAGUE_CARDFILE, LEAGUE_CARDTEAMS);
    return true;
}
