// The commentary never moves the game: a seeded headless game on the test install tree is
// the same, log, state and generator, whether the booth speaks to a transcript, is silenced by
// the announcer slider, or has no speech bank at all; and the transcript it writes names
// only clips that the bank's list holds.
#include "../game/gamefixture.h"
#include "gameoutcome.h"

#include "audio.h"
#include "fe.h"
#include "hud.h"
#include "hudpanels.h"
#include "keyboard.h"
#include "lang.h"
#include "linescore.h"
#include "pbp.h"
#include "phrases.h"
#include "playoff.h"
#include "platclock.h"
#include "random.h"
#include "testutil.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using gametest::GameFixture;

namespace {

using pbptest::Outcome;

class CommentaryInGame : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!useinstall()) GTEST_SKIP() << "no test install tree";
        streams = AUDIO_streamsEnabled;
        volume = AUDIO_announcerVolume;
    }
    void TearDown() override {
        PBP_SetTranscript(nullptr);
        AUDIO_streamsEnabled = streams;
        AUDIO_announcerVolume = volume;
        GameFixture::TearDown();
    }
    Outcome play(int enabled, int32_t announcer, FILE *transcript, int ticks = pbptest::TICKS) {
        AUDIO_streamsEnabled = enabled;
        AUDIO_announcerVolume = announcer;
        PBP_SetTranscript(transcript);
        gametest::seedgame(42, 0);
        startgame(3, 11, 42, 3);
        const Outcome o = pbptest::playout(ticks);
        PBP_SetTranscript(nullptr);
        return o;
    }
    // The booth speaking at full volume to a transcript in the file at `path`, which it
    // answers (null when the file cannot be made).
    static FILE *speakto(const std::string &path) {
        FILE *sink = std::fopen(path.c_str(), "w");
        if (!sink) return nullptr;
        AUDIO_streamsEnabled = 1;
        AUDIO_announcerVolume = 0x10000;
        PBP_SetTranscript(sink);
        return sink;
    }
    // A whole game of the seed between teams 3 and 11, spoken to a transcript at `path`:
    // answers the transcript and leaves the winning side in `winner` (-1 when the game did
    // not end).
    std::string speakgame(const std::filesystem::path &path, uint32_t seed, int innings,
                          int *winner = nullptr) {
        FILE *sink = speakto(path.string());
        if (!sink) return "";
        startgame(3, 11, seed, innings);
        GAME_SetUpGame(0);
        for (int ticks = 0; GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && ticks < 2000000;)
            ticks += GAME_RunFrame();
        if (winner) *winner = GAME_state[GAME_RUNSTATE] != GAME_RUN_RUNNING ? GAME_WinningSide() : -1;
        GAME_TearDownGame();
        PBP_SetTranscript(nullptr);
        std::fclose(sink);
        return qvtest::readfile(path);
    }
    int streams = 0;
    int32_t volume = 0;
};

TEST_F(CommentaryInGame, SpeakingOrNotPlaysTheSameGame) {
    qvtest::TempDir dir;
    const std::string path = (dir.path() / "transcript.txt").string();
    FILE *sink = std::fopen(path.c_str(), "w");
    ASSERT_NE(sink, nullptr);
    const Outcome spoken = play(1, 0x10000, sink);
    std::fclose(sink);
    EXPECT_TRUE(play(1, 0x10000, nullptr) == spoken);
    EXPECT_TRUE(play(1, 0, nullptr) == spoken);
    EXPECT_TRUE(play(0, 0x10000, nullptr) == spoken);
    // nor does the language the front end was left in
    const int language = LANG_GetLanguage();
    LANG_Load(1 - language);
    EXPECT_EQ(LANG_GetLanguage(), 1 - language);
    EXPECT_TRUE(play(1, 0x10000, nullptr) == spoken);
    LANG_Load(language);

    // The transcript: sentences were spoken, and every clip is one of the bank's list.
    std::ifstream in(path);
    std::string line;
    int sentences = 0, clips = 0;
    std::set<std::string> captions;
    while (std::getline(in, line)) {
        if (line.rfind("tick ", 0) == 0) {
            sentences++;
            captions.insert(line.substr(line.find("caption")));
            continue;
        }
        clips++;
        EXPECT_EQ(line.find(" ? ?"), std::string::npos) << "a clip without a line: " << line;
    }
    EXPECT_GT(sentences, 10);
    EXPECT_GT(clips, sentences);
    EXPECT_TRUE(captions.count("caption \"AnnounceBatter\""));
    EXPECT_TRUE(captions.count("caption \"NonhitPlay\""));
}

// A whole game: the park's fact remark, whose pick is the booth's own draw, is among what
// the booth says. Given QV_OUTCOME_FILE it writes what the game was there.
TEST_F(CommentaryInGame, AWholeGameTellsAFactOfThePark) {
    qvtest::TempDir dir;
    const std::string path = (dir.path() / "transcript.txt").string();
    FILE *sink = std::fopen(path.c_str(), "w");
    ASSERT_NE(sink, nullptr);
    const Outcome spoken = play(1, 0x10000, sink, pbptest::WHOLEGAME);
    std::fclose(sink);
    EXPECT_NE(qvtest::readfile(path).find("caption \"StadiumInfo\""), std::string::npos);
    if (const char *out = std::getenv("QV_OUTCOME_FILE")) qvtest::writefile(out, spoken.bytes());
}

// Button code 26 asks the booth for a fact of the park. Typed on the keyboard (the chord of
// keys 1 to 4 held, then down, S, right and D each pressed and let go) in the middle of a
// whole game, one more fact is told than in the same game untyped, and the game is the same
// game: which fact is the booth's own draw, never the game's.
TEST_F(CommentaryInGame, TheParkFactCodeIsAnsweredWithoutMovingTheGame) {
    static constexpr uint8_t chord[] = {0x02, 0x03, 0x04, 0x05};
    static constexpr uint8_t symbols[] = {0x50, 0x1F, 0x4D, 0x20}; // down, B4, right, B3
    constexpr int TYPEAT = 6000;
    const auto game = [&](FILE *sink, bool typed) {
        AUDIO_streamsEnabled = 1;
        AUDIO_announcerVolume = 0x10000;
        PBP_SetTranscript(sink);
        gametest::seedgame(42, 0);
        startgame(3, 11, 42, 3);
        GAME_SetUpGame(0);
        // Frames of the typing: each symbol held with the chord, then the chord alone.
        std::vector<std::vector<uint8_t>> frames;
        for (uint8_t s : symbols) {
            frames.push_back({chord[0], chord[1], chord[2], chord[3], s});
            frames.push_back({chord[0], chord[1], chord[2], chord[3]});
        }
        frames.push_back({chord[0], chord[1], chord[2], chord[3]});
        frames.push_back({});
        size_t frame = 0;
        int ticks = 0;
        while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && ticks < pbptest::WHOLEGAME) {
            if (typed && ticks >= TYPEAT && frame < frames.size()) {
                clearkeystate();
                for (uint8_t scan : frames[frame]) keystate[scan].store(1);
                frame++;
            }
            ticks += GAME_RunFrame();
        }
        clearkeystate();
        EXPECT_EQ(frame, typed ? frames.size() : 0u);
        Outcome o;
        o.block.resize(sizeof(GAME_EventLog) + sizeof(GAME_State));
        std::memcpy(o.block.data(), &GAME_block.eventLog, sizeof(GAME_EventLog));
        std::memcpy(o.block.data() + sizeof(GAME_EventLog), &GAME_block.state, sizeof(GAME_State));
        o.block.insert(o.block.end(), GAME_score, GAME_score + 8);
        o.nextdraw = randnext();
        EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_FINISHED);
        GAME_TearDownGame();
        PBP_SetTranscript(nullptr);
        return o;
    };
    qvtest::TempDir dir;
    const auto facts = [&](const char *name, bool typed, Outcome &o) {
        const std::string path = (dir.path() / name).string();
        FILE *sink = std::fopen(path.c_str(), "w");
        EXPECT_NE(sink, nullptr);
        if (!sink) return -1;
        o = game(sink, typed);
        std::fclose(sink);
        const std::string text = qvtest::readfile(path);
        int n = 0;
        for (size_t at = 0; (at = text.find("caption \"StadiumInfo\"", at)) != std::string::npos; at++) n++;
        return n;
    };
    Outcome untyped, typed;
    game(nullptr, false); // the first game of a program plays otherwise than the later ones
    const int told = facts("untyped.txt", false, untyped);
    EXPECT_EQ(facts("typed.txt", true, typed), told + 1);
    EXPECT_TRUE(typed == untyped);
}

// With a booth that says nothing and only answers the decisions (nullbooth_test, a program
// linked with a stand-in in place of the builders) the whole game is the same as with the
// real booth speaking. The first game of a program plays otherwise than the games after it,
// so each booth plays it first thing in a program of its own.
TEST_F(CommentaryInGame, ABoothThatOnlyAnswersTheDecisionsPlaysTheSameGame) {
    qvtest::TempDir dir;
    const auto outcome = [&](const std::string &program, const std::string &filter) {
        const std::filesystem::path file = dir.path() / (program + ".bin");
        const qvtest::RunResult run =
            qvtest::runprogram({(qvtest::bindir() / program).string(), "--gtest_filter=" + filter},
                               dir.path(), {"QV_OUTCOME_FILE=" + file.string()});
        EXPECT_EQ(run.status, 0) << program << run.output;
        EXPECT_TRUE(std::filesystem::exists(file)) << program << run.output;
        return qvtest::readfile(file);
    };
    const std::string real =
        outcome("pbpgame_test", "CommentaryInGame.AWholeGameTellsAFactOfThePark");
    const std::string null = outcome("nullbooth_test", "NullBooth.*");
    EXPECT_GT(real.size(), 4u);
    EXPECT_TRUE(real == null);
}

// Drawn on the null back ends, the game waits on the speech clock, so speech moves when
// things happen but never what happens: played to its end with speech on or off a game keeps
// its event log and the computer's decisions (byte 283), and with speech on a frame of one
// tick or of four plays the same game.
TEST_F(CommentaryInGame, DrawnGamesKeepTheirPlaysWithSpeechOnOrOff) {
    struct Drawn {
        std::vector<uint8_t> log, block;
        std::vector<uint8_t> decisions; // byte 283 each time it changed
    };
    const auto drawn = [&](int speech, int frameTicks) {
        AUDIO_streamsEnabled = speech;
        AUDIO_announcerVolume = 0x10000;
        // Seeded, the set-up's sky (and with it the park's wind) is the seed's, whatever
        // the tests before drew from the library's generator.
        gametest::seedgame(42, 0);
        startgame(3, 11, 42, 3, 0);
        GAME_SetUpGame(0);
        Drawn d;
        int ticks = 0;
        uint8_t last = 0xff;
        while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && ticks < 400000) {
            plat_clockadvance(frameTicks);
            ticks += GAME_RunFrame();
            if (GAME_state[283] != last) d.decisions.push_back(last = GAME_state[283]);
        }
        const auto *log = reinterpret_cast<const uint8_t *>(&GAME_block.eventLog);
        d.log.assign(log, log + sizeof(GAME_EventLog));
        const auto *state = reinterpret_cast<const uint8_t *>(&GAME_block.state);
        d.block.assign(state, state + sizeof(GAME_State));
        EXPECT_NE(GAME_state[GAME_RUNSTATE], GAME_RUN_RUNNING);
        GAME_TearDownGame();
        return d;
    };
    const Drawn spoken = drawn(1, 4), silent = drawn(0, 4), single = drawn(1, 1);
    EXPECT_GT(spoken.decisions.size(), 3u);
    EXPECT_TRUE(spoken.log == silent.log);
    EXPECT_TRUE(spoken.decisions == silent.decisions);
    EXPECT_TRUE(spoken.log == single.log);
    EXPECT_TRUE(spoken.block == single.block);
}

// What the booth says agrees with the game it is calling: a night exhibition opens as an
// exhibition at night, never as a game that counts in the standings; the innings named
// at the ends of the halves run in order, none "through" an inning whose bottom half may
// be still to come; a catcher hurt on a play is spoken of as the notice shows him.
TEST_F(CommentaryInGame, ANightExhibitionsCallsAgreeWithTheGame) {
    qvtest::TempDir dir;
    const std::string path = (dir.path() / "transcript.txt").string();
    FILE *sink = speakto(path);
    ASSERT_NE(sink, nullptr);
    // The booth names the hurt player in two calls of three: in the seed-43 game it does.
    gametest::seedgame(43, 0);
    startgame(3, 11, 43, 3);
    FE_settings.byte(FE_GAMEMODE) = 0;
    FE_settings.byte(FE_SKY) = 0; // a clear night
    GAME_SetUpGame(0);
    step(3000, 4);
    // The catcher is hurt on the play: the notice, shown as a drawn game shows it, fires
    // the booth's injury call once the play has been recorded.
    const int fielding = GAME_state[GAME_BATTINGSIDE] ^ 1;
    GAME_state[GAME_HEADLESS] = 0;
    ASSERT_EQ(HUD_QueueInjury(fielding, 0), 0);
    GAME_state[HUD_GS_PLAYRECORDED] = 1;
    for (int t = 0; t < 4; t++) HUD_UpdateOverlays();
    GAME_state[GAME_HEADLESS] = 1;
    step(pbptest::WHOLEGAME, 4);
    if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING) GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
    PBP_SetTranscript(nullptr);
    std::fclose(sink);

    // The sentences, each with its caption and the text of its clips.
    struct Sentence {
        std::string caption, text;
    };
    std::vector<Sentence> said;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("tick ", 0) == 0) {
            const size_t at = line.find("caption \"");
            said.push_back({line.substr(at + 9, line.size() - at - 10), ""});
        } else if (!said.empty()) {
            said.back().text += line + "\n";
        }
    }
    ASSERT_GT(said.size(), 20u);
    const std::string all = qvtest::readfile(path);
    EXPECT_EQ(all.find("counts in the standings"), std::string::npos);
    EXPECT_NE(all.find("Tonight's game is an exhibition"), std::string::npos);
    EXPECT_NE(all.find("The catcher is shaken up on the play."), std::string::npos);

    static const char *const ordinals[] = {"first", "second", "third", "fourth",
                                           "fifth", "sixth", "seventh", "eighth"};
    // The innings named at the ends of the halves run in order, each named for at most its
    // two halves.
    int last = -1, times = 0, calls = 0;
    for (const Sentence &s : said) {
        if (s.caption != "PlayAfterInningComment") continue;
        calls++;
        EXPECT_EQ(s.text.find("Through"), std::string::npos) << s.text;
        for (int k = 0; k < 8; k++) {
            if (s.text.find(std::string("the ") + ordinals[k] + ".") == std::string::npos) continue;
            EXPECT_GE(k, last) << s.text;
            times = k == last ? times + 1 : 1;
            EXPECT_LE(times, 2) << s.text;
            last = k;
        }
    }
    EXPECT_GE(calls, 3) << "the halves of a three-inning game";
    EXPECT_GE(last, 0) << "an inning was named";
}

// The final: the booth says the final score, and plays the home side's victory song only
// when the home side won.
TEST_F(CommentaryInGame, TheVictorySongIsTheHomeSidesAlone) {
    qvtest::TempDir dir;
    bool seen[2] = {false, false};
    for (uint32_t seed = 1; seed <= 16 && !(seen[0] && seen[1]); seed++) {
        int winner = -1;
        const std::string text = speakgame(dir.path() / "final.txt", seed, 3, &winner);
        ASSERT_GE(winner, 0) << "seed " << seed;
        EXPECT_NE(text.find("caption \"PostGame\""), std::string::npos) << "seed " << seed;
        EXPECT_EQ(text.find("caption \"HomeTeamWinTunes\"") != std::string::npos, winner == 0)
            << "seed " << seed;
        seen[winner & 1] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "no seed gave both a home win and a home loss";
}

// The title: the final's deciding game of the playoffs closes with the champions' remark and
// the title celebration, which names the winners; any other game has neither.
TEST_F(CommentaryInGame, OnlyTheFinalsDecidingGameWinsTheTitle) {
    PLAYOFF_Record *record = PLAYOFF_GetRecord();
    ASSERT_NE(record, nullptr);
    const uint32_t settings = record->settings;
    const struct {
        int mode, round;
        uint32_t clinch;
        bool title;
    } cases[] = {
        {2, 2, PLAYOFF_W_HOMECLINCH | PLAYOFF_W_AWAYCLINCH, true},
        {2, 2, 0, false},
        {2, 1, PLAYOFF_W_HOMECLINCH | PLAYOFF_W_AWAYCLINCH, false},
        {0, 2, PLAYOFF_W_HOMECLINCH | PLAYOFF_W_AWAYCLINCH, false},
    };
    qvtest::TempDir dir;
    for (const auto &c : cases) {
        const std::string path = (dir.path() / "final.txt").string();
        FILE *sink = speakto(path);
        ASSERT_NE(sink, nullptr);
        startgame(3, 11, 42, 3);
        FE_settings.byte(FE_GAMEMODE) = uint8_t(c.mode);
        record->settings = settings & ~(PLAYOFF_W_HOMECLINCH | PLAYOFF_W_AWAYCLINCH | 0x1800u);
        record->settings |= c.clinch | uint32_t(c.round) << PLAYOFF_W_ROUNDSHIFT;
        GAME_SetUpGame(0);
        for (int ticks = 0; GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && ticks < 400000;)
            ticks += GAME_RunFrame();
        const bool ended = GAME_state[GAME_RUNSTATE] != GAME_RUN_RUNNING;
        GAME_TearDownGame();
        PBP_SetTranscript(nullptr);
        std::fclose(sink);
        record->settings = settings;
        ASSERT_TRUE(ended) << c.mode << " " << c.round;
        const std::string text = qvtest::readfile(path);
        EXPECT_NE(text.find("caption \"PostGame\""), std::string::npos);
        const PBP_PhraseKey &champions = PBP_phraseKeys[PBP_K_CHAMPIONS];
        bool crowned = false;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("  ", 0) != 0) continue;
            const int clip = std::atoi(line.c_str());
            crowned |= clip >= champions.first && clip < champions.first + champions.count;
        }
        EXPECT_EQ(crowned, c.title) << c.mode << " " << c.round << " " << c.clinch;
        EXPECT_EQ(text.find("caption \"TitleWinners\"") != std::string::npos, c.title)
            << c.mode << " " << c.round << " " << c.clinch;
    }
}

// The final tells how the game ended: extra innings, the winner's last turn at bat, a shutout
// or a comeback, each from the line score of a three-inning game brought to its last out.
TEST_F(CommentaryInGame, TheFinalTellsHowTheGameEnded) {
    static const char *const endings[] = {"went to extra innings", "won it in their last at-bat",
                                          "A shutout to finish it", "A comeback win"};
    const struct {
        const char *name;
        int inning, side, outs;
        int visitors[4], home[4];
        const char *said; // null: none of the endings
    } cases[] = {
        {"won in the tenth", 4, 0, 3, {1, 0, 1, 1}, {0, 2, 0, 0}, endings[0]},
        {"walk-off", 3, 0, 1, {1, 1, 0}, {0, 1, 2}, endings[1]},
        {"ahead in the visitors' last half", 3, 0, 3, {0, 0, 2}, {1, 0, 0}, endings[1]},
        {"shutout", 3, 0, 3, {2, 0, 1}, {0, 0, 0}, endings[2]},
        {"from four down", 3, 1, 3, {4, 0, 0}, {0, 5, 0}, endings[3]},
        {"ahead all the way", 3, 0, 3, {2, 1, 0}, {0, 1, 1}, nullptr},
    };
    qvtest::TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path() / "final.txt").string();
        FILE *sink = speakto(path);
        ASSERT_NE(sink, nullptr);
        startgame(3, 11, 42, 3);
        GAME_SetUpGame(0);
        int runs[2] = {};
        for (int i = 1; i <= c.inning; i++) {
            GAME_state[GAME_LINESCORE_VISITORS + i] = uint8_t(c.visitors[i - 1]);
            GAME_state[GAME_LINESCORE_HOME + i] = uint8_t(c.home[i - 1]);
            runs[0] += c.home[i - 1], runs[1] += c.visitors[i - 1];
        }
        GAME_score[0] = uint8_t(runs[0]);
        GAME_score[4] = uint8_t(runs[1]);
        GAME_state[GAME_INNING] = uint8_t(c.inning);
        GAME_state[GAME_BATTINGSIDE] = uint8_t(c.side);
        GAME_state[GAME_OUTS] = uint8_t(c.outs);
        ASSERT_EQ(GAME_IsGameOver(), 1);
        GAME_StateHalfEnd();
        for (int ticks = 0; GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && ticks < 20000;)
            ticks += GAME_RunFrame();
        GAME_TearDownGame();
        PBP_SetTranscript(nullptr);
        std::fclose(sink);
        const std::string text = qvtest::readfile(path);
        const size_t final = text.find("caption \"PostGame\"");
        ASSERT_NE(final, std::string::npos);
        const std::string sentence = text.substr(final, text.find("tick ", final) - final);
        for (const char *ending : endings)
            EXPECT_EQ(sentence.find(ending) != std::string::npos, ending == c.said)
                << ending << " in\n" << sentence;
    }
}

// Once a game, after a pitcher who has given up more than four hits is scored on, the booth
// remarks on the pitch that was hit, in the sentence after the run's.
TEST_F(CommentaryInGame, ARunOffAHitPitcherBringsTheRemarkOnThePitch) {
    qvtest::TempDir dir;
    int heard = 0;
    for (uint32_t seed = 1; seed <= 4 && heard == 0; seed++) {
        const std::string text = speakgame(dir.path() / "game.txt", seed, 9);
        // A caption keeps 24 characters.
        const std::string caption = "caption \"HitSpecificPitchImmediat\"";
        const size_t at = text.find(caption);
        if (at == std::string::npos) continue;
        heard++;
        EXPECT_EQ(text.find(caption, at + 1), std::string::npos) << "once a game, seed " << seed;
        const size_t before = text.rfind("caption \"", text.rfind("tick ", at) - 1);
        const std::string run = "caption \"RunnerScores\"";
        EXPECT_EQ(text.compare(before, run.size(), run), 0)
            << "seed " << seed << ": " << text.substr(before, at - before);
    }
    EXPECT_GT(heard, 0) << "no seed's game brought the remark";
}

} // namespace
