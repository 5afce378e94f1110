// Stat captions: between plays a short sentence about one player's statistics, or about
// his place among the league leaders, on the HUD's caption panel. Every draw comes from the
// captions' own stream of random numbers, seeded per game from the seed words: a seed shows
// the same captions at any frame rate, and the game's own generator never feels them.
#pragma once

#include <cstdint>
#include <span>

// Topic lists: {topic, weight} pairs, the last of weight 255.
struct CAPTION_Topic {
    uint8_t topic, weight;
};
extern const CAPTION_Topic CAPTION_playerTopics[4];   // leader marker 22, none marker 23
extern const CAPTION_Topic CAPTION_batterTopics[22];  // leader marker 1, none marker 22
extern const CAPTION_Topic CAPTION_pitcherTopics[5];  // none marker 32
extern const int32_t CAPTION_situationOrder[23];
extern const int CAPTION_leaderKinds[16];
extern const char *const CAPTION_positionLabels[11];
constexpr int32_t CAPTION_COINFLIP = -1;
constexpr uint32_t CAPTION_NOT = 0x80000000u; // a situation that does not hold now

// The captions' stream: seeded from the six seed words of the game (HUD_Init does it with
// the settings' words); its draws.
void CAPTION_Seed(const uint32_t words[6]);
uint32_t CAPTION_Random();
// While set, the entry points and the builder do nothing (a game played without them).
extern int32_t CAPTION_disabled;
// Captions built since the program started (for the game tool and tests).
extern int32_t CAPTION_shownCount;

// Choose and show a caption for the actor, or nothing (headless: nothing at once).
void CAPTION_PlayerCaption(int actor);
void CAPTION_BatterCaption(int actor);
void CAPTION_PitcherCaption(int actor);
// Builds and shows the caption of a topic: 1 shown, 0 nothing to say.
int CAPTION_BuildCaption(int topic, int actor);
int CAPTION_PickTopic(std::span<const CAPTION_Topic> list);
// 1 when a leader caption may be made, with its category, scope (1 both leagues, 2 + league
// his own), place (1 first, 2 top ten, 3 top twenty) and topic.
int CAPTION_LeaderTest(int actor, int *category, int *scope, int *place, int *topic);
int CAPTION_IsQualified(int side, int slot, int category);
int32_t CAPTION_PickSituation();
int CAPTION_AppendSituation(std::span<char> out, int32_t situation, int capitalise,
                            const char *prefix, const char *suffix);
int CAPTION_WasMentioned(int actor, int topic);
void CAPTION_AddMention(int actor, int topic);
int CAPTION_OnPace(int count, int games, int seasonGames);
void CAPTION_FrameHook();
