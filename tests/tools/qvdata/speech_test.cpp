// The speech step on a fixture booth and script: the script's rules, the bank's layout and
// offset table, the same bytes from one worker or several and from a cold or a warm cache,
// and the read-back through the CD streamer and the game's decoder.
#include "speech.h"

#include "defroster.h"
#include "mem.h"
#include "pbp.h"
#include "phrases.h"
#include "playerdb.h"
#include "qvdata.h"
#include "stadiums.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

namespace fs = std::filesystem;

namespace {

const std::vector<SPEECH_Name> players = {{"Corvin", "Halloway"}, {"Ada", "Brisk"}};

class SpeechStep : public testing::Test {
  protected:
    void SetUp() override {
        if (!ramheapexists()) initram();
        qvtest::writefile(dir.path() / "booth.txt", "voice pbp rms\nvoice colour slt\n"
                                                    "voice pa awb\nrate 16000\npause 0.3\n");
        script("a.txt", "phrase name\n  template pbp \"{first} {last}\"\n"
                        "phrase name.surname\n  template pbp \"{last}\"\n");
        ASSERT_TRUE(SPEECH_ReadBooth(dir.path() / "booth.txt", booth));
    }
    void script(const char *name, const std::string &text) {
        qvtest::writefile(dir.path() / name, text);
    }
    bool build(int workers, const fs::path &cache, SPEECH_Bank &bank, SPEECH_Stats &stats) {
        std::vector<SPEECH_Line> lines;
        if (!SPEECH_ReadScripts(dir.path(), booth, players, lines)) return false;
        std::vector<std::vector<int16_t>> pcm;
        SPEECH_Options o;
        o.workers = workers;
        o.cache = cache;
        if (!SPEECH_Synthesise(booth, lines, o, pcm, stats)) return false;
        bank = SPEECH_BuildBank(lines, pcm, workers);
        return true;
    }
    static int32_t offset(const SPEECH_Bank &b, int32_t clip) {
        const auto *p = reinterpret_cast<const uint8_t *>(b.off.data()) + 3 * clip;
        return (p[0] << 16 | p[1] << 8 | p[2]) << 8;
    }
    qvtest::TempDir dir, cacheA, cacheB, cacheC;
    SPEECH_Booth booth;
};

TEST_F(SpeechStep, ScriptsFillTheCatalogueAndRefuseWhatDoesNotFit) {
    std::vector<SPEECH_Line> lines;
    ASSERT_TRUE(SPEECH_ReadScripts(dir.path(), booth, players, lines));
    ASSERT_EQ(lines.size(), 5u); // the pause and two forms of two names
    EXPECT_EQ(lines[0].clip, 0);
    EXPECT_EQ(lines[1].clip, PBP_NAME + 1); // player 0 has name index 1
    EXPECT_EQ(lines[1].text, "Corvin Halloway");
    EXPECT_EQ(lines[4].clip, PBP_PLAYNAME1 + 2);
    EXPECT_EQ(lines[4].text, "Brisk");

    struct Case {
        const char *text, *message;
    };
    const Case bad[] = {
        {"phrase nothing.here\n  pbp \"x\"\n", "no phrase key"},
        {"phrase pause\n  pbp \"x\"\n", "already made"},
        {"phrase name\n  template pbp \"{last}\"\n", "already made"}, // a.txt's own clips
        {"phrase name.colour\n  umpire \"x\"\n", "no voice for the role"},
        {"phrase name.colour\n  colour x\n", "in quotes"},
        {"  colour \"x\"\n", "before the first phrase"},
    };
    for (const Case &c : bad) {
        script("b.txt", c.text);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SPEECH_ReadScripts(dir.path(), booth, players, lines)) << c.text;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("b.txt:"), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    std::filesystem::remove(dir.path() / "b.txt");
}

TEST_F(SpeechStep, TheBankIsTheSameFromAnyWorkersAndCache) {
    SPEECH_Bank one, three, warm;
    SPEECH_Stats s1, s3, sw;
    ASSERT_TRUE(build(1, cacheA.path(), one, s1));
    ASSERT_TRUE(build(8, cacheB.path(), three, s3));
    ASSERT_TRUE(build(8, cacheA.path(), warm, sw));
    EXPECT_EQ(s1.utterances, 5);
    EXPECT_EQ(s1.cached, 0);
    EXPECT_EQ(s3.cached, 0);
    EXPECT_EQ(sw.cached, 4); // every spoken line from the cache
    EXPECT_TRUE(one.big == three.big && one.big == warm.big);
    EXPECT_EQ(one.off, three.off);
    EXPECT_EQ(one.txt, warm.txt);

    // The layout: clips at multiples of 256 bytes, the table 40,401 bytes, and numbers
    // without a clip at clip 0. The two forms of a name are separate lines of the list.
    EXPECT_EQ(one.off.size(), size_t(PBP_OFFSETBYTES));
    EXPECT_EQ(one.big.size() % 256, 0u);
    EXPECT_EQ(offset(one, 0), 0);
    EXPECT_EQ(offset(one, 5), 0);
    EXPECT_EQ(offset(one, PBP_LASTCLIP), 0);
    EXPECT_GT(offset(one, PBP_NAME + 1), 0);
    EXPECT_NE(offset(one, PBP_NAME + 1), offset(one, PBP_NAME + 2));
    EXPECT_EQ(std::memcmp(one.big.data(), "SCHl", 4), 0);
    const std::string pause = one.txt.substr(0, one.txt.find('\n'));
    EXPECT_EQ(pause,
              "0 - " + std::to_string(PBP_TicksForSpan(offset(one, PBP_NAME + 1))) + " (pause)");
    EXPECT_NE(one.txt.find(std::to_string(PBP_NAME + 1) + " pbp "), std::string::npos);
    EXPECT_NE(one.txt.find(" Corvin Halloway\n"), std::string::npos);
}

// The bank through the cache of coded clips is the bank coded from the samples, whatever the
// cache holds: nothing, every clip, only the samples (an older cache), a damaged clip, or the
// clips the background workers made beside other work.
TEST_F(SpeechStep, TheCachedBankIsTheBankCodedFromTheSamples) {
    SPEECH_Bank want, cached;
    SPEECH_Stats stats;
    ASSERT_TRUE(build(1, cacheA.path(), want, stats)); // cacheA: the samples only
    std::vector<SPEECH_Line> lines;
    ASSERT_TRUE(SPEECH_ReadScripts(dir.path(), booth, players, lines));
    auto same = [&](const SPEECH_Bank &b) {
        return b.big == want.big && b.off == want.off && b.txt == want.txt;
    };
    SPEECH_Options o;
    o.workers = 8;
    struct Case {
        const char *what;
        fs::path cache;
        int cached;
    };
    const Case cases[] = {
        {"an empty cache", cacheB.path(), 0},
        {"a warm cache", cacheB.path(), 4},
        {"a cache of samples", cacheA.path(), 0},
    };
    for (const Case &c : cases) {
        o.cache = c.cache;
        ASSERT_TRUE(SPEECH_BuildCachedBank(booth, lines, o, cached, stats)) << c.what;
        EXPECT_TRUE(same(cached)) << c.what;
        EXPECT_EQ(stats.utterances, 5) << c.what;
        EXPECT_EQ(stats.cached, c.cached) << c.what;
    }
    // A coded clip cut short is made again.
    int cut = 0;
    for (const auto &e : fs::directory_iterator(cacheB.path()))
        if (e.path().extension() == ".ima2" && cut++ == 0) fs::resize_file(e.path(), 300);
    ASSERT_EQ(cut, 4); // a coded clip for each spoken line
    o.cache = cacheB.path();
    ASSERT_TRUE(SPEECH_BuildCachedBank(booth, lines, o, cached, stats));
    EXPECT_TRUE(same(cached));
    EXPECT_EQ(stats.cached, 3);

    // The background workers fill the cache while this process goes on; the bank waits for
    // them and finds every clip made.
    o.cache = cacheC.path();
    std::vector<SPEECH_Line> other(1);
    other[0].role = "colour";
    other[0].text = "Corvin Halloway";
    int32_t clips = 0;
    ASSERT_TRUE(SPEECH_StartBackground(booth, lines, other, o, clips));
    EXPECT_EQ(clips, 5); // the four spoken lines' clips and the colour line's samples
    ASSERT_TRUE(SPEECH_BuildCachedBank(booth, lines, o, cached, stats));
    EXPECT_TRUE(same(cached));
    EXPECT_EQ(stats.cached, 4);
    EXPECT_TRUE(SPEECH_FinishBackground()); // nothing left to wait for
}

TEST_F(SpeechStep, ClipsReadBackThroughTheStreamerAndDecodeCloseToTheirSpeech) {
    std::vector<SPEECH_Line> lines;
    ASSERT_TRUE(SPEECH_ReadScripts(dir.path(), booth, players, lines));
    std::vector<std::vector<int16_t>> pcm;
    SPEECH_Options o;
    o.workers = 1;
    o.cache = cacheA.path();
    SPEECH_Stats stats;
    ASSERT_TRUE(SPEECH_Synthesise(booth, lines, o, pcm, stats));
    const SPEECH_Bank bank = SPEECH_BuildBank(lines, pcm);
    const fs::path big = dir.path() / "zpbypdat.big";
    ASSERT_TRUE(QVDATA_WriteFile(big, bank.big));
    std::string error;
    EXPECT_TRUE(SPEECH_CheckBank(big, bank, error)) << error;

    for (size_t i = 0; i < lines.size(); i++) {
        std::vector<int16_t> heard;
        ASSERT_TRUE(SPEECH_DecodeClip(bank.big, offset(bank, lines[i].clip), heard, error));
        ASSERT_EQ(heard.size(), pcm[i].size()) << i;
        double signal = 0, noise = 0;
        for (size_t k = 0; k < heard.size(); k++) {
            signal += double(pcm[i][k]) * pcm[i][k];
            noise += double(heard[k] - pcm[i][k]) * (heard[k] - pcm[i][k]);
        }
        if (lines[i].text.empty()) {
            EXPECT_EQ(noise, 0) << "the pause is silence";
        } else {
            EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 15.0) << lines[i].text;
            EXPECT_GT(PBP_TicksForSpan(int32_t(heard.size())), 0);
        }
    }
    // A changed byte of the file is found.
    std::string changed = bank.big;
    changed[changed.size() / 2] ^= 0x5a;
    ASSERT_TRUE(QVDATA_WriteFile(big, changed));
    EXPECT_FALSE(SPEECH_CheckBank(big, bank, error));
}

// The commentary checker on the real scripts, and on copies with one fault each: the
// fault is named by its file, its line and its phrase.
TEST(SpeechCatalogue, TheScriptsFillEveryPhraseAndTheCheckerNamesAFault) {
    const fs::path source = fs::path(QV_SOURCE_DIR) / "data";
    SPEECH_Booth booth;
    ASSERT_TRUE(SPEECH_ReadBooth(source / "commentary" / "booth.txt", booth));
    std::vector<std::string> teams;
    ASSERT_TRUE(SPEECH_ReadTeams(source / "teams.txt", teams));
    EXPECT_EQ(teams[0], "Calder Point Herons");
    EXPECT_EQ(teams[30], "Aurora League All-Stars");
    const std::vector<SPEECH_Name> league(PBP_REGULARPLAYERS, SPEECH_Name{"Ann", "Lee"});
    std::vector<SPEECH_Line> lines;
    ASSERT_TRUE(SPEECH_ReadScripts(source / "commentary", booth, league, teams, lines));
    std::vector<STADIUM_Source> parks;
    ASSERT_TRUE(STADIUM_ReadSources(source, parks));
    const fs::path facts = source / "commentary" / "stadiums.facts";
    ASSERT_TRUE(SPEECH_ReadStadiumFacts(facts, parks, teams, lines));
    const fs::path history = source / "commentary" / "history.txt";
    ASSERT_TRUE(
        SPEECH_ReadHistory(history, source / "teams.txt", source / "teamhistory.txt", lines));
    // the starters' remarks come from the player file: here each of them in its place
    const PBP_PhraseKey *starters = PBP_FindPhraseKey("starter.particular");
    for (int32_t c = 0; c < starters->count; c++)
        lines.push_back({starters->first + c, "colour", "A remark.", "", 0});
    std::sort(lines.begin(), lines.end(),
              [](const SPEECH_Line &a, const SPEECH_Line &b) { return a.clip < b.clip; });
    ASSERT_TRUE(SPEECH_CheckCatalogue(lines, league.size()));
    // each park's facts at its fact numbers: its lore first, then the templates filled from
    // the park and its club
    const auto fact = [&](int stadium, int i) {
        for (const SPEECH_Line &l : lines)
            if (l.clip == PBP_CLIP_STADIUMFACT + PBP_stadiumFacts[stadium][0] + i) return l.text;
        return std::string();
    };
    EXPECT_NE(fact(0, 0).find("Herons nest"), std::string::npos) << fact(0, 0);
    EXPECT_EQ(fact(0, 2), "Heronwatch Park opened in 1961.");
    EXPECT_EQ(fact(0, 3), "Heronwatch Park holds 42,800 fans when it is full.");
    EXPECT_EQ(fact(0, 4), "It's 331 feet down the left-field line here at Heronwatch Park.");
    EXPECT_EQ(fact(0, 7), "The Calder Point Herons play their home games on natural grass.");
    // a park short of facts, a place of no park's words or a lore line of no park is a fault
    std::string real;
    ASSERT_TRUE(QVDATA_ReadFile(facts, real));
    std::string seven = "lore cald colour \"A.\"\n";
    for (int i = 0; i < 6; i++) seven += "template colour \"B.\"\n";
    const struct {
        std::string text;
        const char *message;
    } wrong[] = {
        {seven, "park 0 (cald) has 7 facts; it needs 33"},
        {"template colour \"{park} stands by the {river}.\"\n" + real,
         "no such place to fill in: {river}"},
        {real + "lore nowhere colour \"A park of no club.\"\n", "no park 'nowhere'"},
    };
    for (const auto &w : wrong) {
        qvtest::TempDir copy;
        qvtest::writefile(copy.path() / "stadiums.facts", w.text);
        std::vector<SPEECH_Line> some;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SPEECH_ReadStadiumFacts(copy.path() / "stadiums.facts", parks, teams, some));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(w.message), std::string::npos) << err;
    }
    // A team list: each team at its place of order B.
    const PBP_PhraseKey *team = PBP_FindPhraseKey("intro.team.0");
    const auto said = [&](int32_t clip) {
        for (const SPEECH_Line &l : lines)
            if (l.clip == clip) return l.text;
        return std::string();
    };
    EXPECT_NE(said(team->first + PBP_teamOrderB[0]).find("Calder Point Herons"), std::string::npos);

    struct Case {
        const char *from, *to, *message;
    };
    const Case faults[] = {
        {"  pbp \"Oh and one.\"\n", "", "phrase count has 23 lines; it needs 24"},
        {"  pbp \"Oh and one.\"\n", "  colour \"Oh and one.\"\n", "phrase count is spoken by pbp"},
        {"  pbp \"Oh and one.\"\n",
         "  pbp \"Oh and one, and on and on and on and on and on and on and on and on and on and on "
         "and on and on and on and on and on and on.\"\n",
         "phrase count: a line of 124 characters"},
    };
    for (const Case &c : faults) {
        qvtest::TempDir copy;
        for (const auto &e : fs::directory_iterator(source / "commentary"))
            fs::copy_file(e.path(), copy.path() / e.path().filename());
        std::string text;
        ASSERT_TRUE(QVDATA_ReadFile(copy.path() / "pitch.txt", text));
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.from), c.to);
        qvtest::writefile(copy.path() / "pitch.txt", text);
        testing::internal::CaptureStderr();
        const bool ok = SPEECH_ReadScripts(copy.path(), booth, league, teams, lines) &&
                        SPEECH_CheckCatalogue(lines, league.size());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok) << c.message;
        EXPECT_NE(err.find("pitch.txt:"), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

// The league's history: the clubs' records from their history lines, seeded feats in seasons
// both clubs played, hand lines, exactly 310 and each said once; a fault names its line.
TEST(SpeechHistory, ClubsFeatsAndHandLinesFillTheFacts) {
    const fs::path source = fs::path(QV_SOURCE_DIR) / "data";
    const fs::path teams = source / "teams.txt", clubs = source / "teamhistory.txt";
    std::vector<SPEECH_Line> lines, again;
    ASSERT_TRUE(SPEECH_ReadHistory(source / "commentary" / "history.txt", teams, clubs, lines));
    ASSERT_TRUE(SPEECH_ReadHistory(source / "commentary" / "history.txt", teams, clubs, again));
    ASSERT_EQ(lines.size(), size_t(PBP_HISTORYFACTS));
    std::set<std::string> texts;
    for (size_t i = 0; i < lines.size(); i++) {
        EXPECT_EQ(lines[i].clip, PBP_CLIP_HISTORY + int32_t(i));
        EXPECT_EQ(lines[i].text, again[i].text); // the same draws every build
        EXPECT_EQ(lines[i].text.find('{'), std::string::npos) << lines[i].text;
        texts.insert(lines[i].text);
    }
    EXPECT_EQ(texts.size(), lines.size());
    EXPECT_TRUE(texts.count("The Calder Point Herons played their first season back in 1951."));
    EXPECT_TRUE(texts.count("The Dunmarrow Flats Gulls have won no championships over the years, "
                            "and the first one is still to come."));

    // A feat's season is one that both its clubs played: the Brisco Junction Drovers (1968)
    // meet nobody before their first season.
    qvtest::TempDir dir;
    std::string feats = "seed 5\nfirst 1876\nlast 1998\n";
    feats += "feat 310 colour \"{club} and {other}, {year}, game {n:1-100000}.\"\n";
    qvtest::writefile(dir.path() / "history.txt", feats);
    std::vector<SPEECH_Line> drawn;
    ASSERT_TRUE(SPEECH_ReadHistory(dir.path() / "history.txt", teams, clubs, drawn));
    for (const SPEECH_Line &l : drawn) {
        if (l.text.find("Brisco Junction Drovers") == std::string::npos) continue;
        EXPECT_GE(std::atoi(l.text.c_str() + l.text.find(", 1") + 2), 1968) << l.text;
    }

    const struct {
        std::string text;
        const char *message;
    } wrong[] = {
        {"seed 5\nfirst 1876\nlast 1998\nline colour \"One.\"\n",
         "tells 1 facts; the league's history has 310"},
        {"seed 5\nfirst 1876\nlast 1998\nclub colour \"The {club} by the {river}.\"\n",
         "history.txt:4: a place to fill in"},
        {"seed 5\nfirst 1876\nlast 1998\nclub colour \"Founded long ago.\"\n",
         "history.txt:4: a club template says the same for two clubs"},
        {"seed 5\nfirst 1876\nlast 1998\nfeat 2 colour \"A feat.\"\n",
         "history.txt:4: the feat cannot be drawn 2 times"},
        {"seed 5\nfirst 1950\nlast 1998\n", "was founded outside the league's seasons"},
        {"seed 5\nfirst 1876\nlast 1998\nline pbp \"One.\"\n",
         "history.txt:4: the history is told by colour"},
    };
    for (const auto &w : wrong) {
        qvtest::writefile(dir.path() / "history.txt", w.text);
        std::vector<SPEECH_Line> some;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SPEECH_ReadHistory(dir.path() / "history.txt", teams, clubs, some));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(w.message), std::string::npos) << err;
    }
}

// The particular starters: the 88 best of the clubs' starting pitchers by their two best
// pitches, control and stamina (relievers and the squads' pitchers left out), the best with
// eight remarks and the others seven, from clip 9707 on, and the table that finds them.
TEST(SpeechStarters, TheBestStartersGetTheirRemarksAndTheTable) {
    qvtest::TempDir dir;
    constexpr int PITCHERS = 120;
    std::string file(4 + size_t(PITCHERS) * PLAYERDB_LONGRECORD, '\0');
    const int32_t n = PITCHERS;
    std::memcpy(file.data(), &n, 4);
    for (int id = 0; id < PITCHERS; id++) {
        PLAYERDB_FileRecord r{};
        std::snprintf(r.firstName, sizeof r.firstName, "P%d", id);
        std::snprintf(r.lastName, sizeof r.lastName, "L%d", id);
        auto set = [&](int attribute, int value) {
            ASSERT_TRUE(PLAYERDB_SetFileAttribute(&r, attribute, 0, uint32_t(value)));
        };
        // ids 100..109 relieve and 110..119 pitch for a squad; the worth rises with the id
        set(0, id >= 110 ? 32 : id % 30);
        set(108, id >= 100 && id < 110 ? PLAYERDB_RELIEVER : PLAYERDB_STARTER);
        set(111, 5 + id);
        set(114, id);
        set(64, id == 7 ? 75 : 45);
        set(110, 90);
        set(88, 80);
        set(6, id & 1);
        std::memcpy(file.data() + 4 + size_t(id) * PLAYERDB_LONGRECORD, &r, sizeof r);
    }
    qvtest::writefile(dir.path() / "zplayers.att", file);
    std::string remarks;
    for (int i = 0; i < 7; i++)
        remarks += "template colour \"{last} " + std::to_string(i) + ": {pitch}, {hand}.\"\n";
    remarks += "best colour \"{first} {last} is the best of them, with {control}.\"\n";
    qvtest::writefile(dir.path() / "starters.remarks", remarks);
    std::vector<std::string> teams(PBP_TEAMPLACES, "Club");
    std::vector<SPEECH_Line> lines;
    std::string table;
    ASSERT_TRUE(SPEECH_ReadStarters(dir.path() / "starters.remarks", dir.path() / "zplayers.att",
                                    teams, lines, table));
    ASSERT_EQ(table.size(), size_t(8 * (PBP_STARTERPAIRS + 1)));
    std::vector<int32_t> words(table.size() / 4);
    std::memcpy(words.data(), table.data(), table.size());
    // best first: 99 (the best pitches), then 98 ... (the relievers and the squad's are left
    // out); id 7's control lifts him past his neighbours
    EXPECT_EQ(words[0], 99);
    EXPECT_EQ(words[1], 8);
    int32_t clips = 0;
    std::set<int32_t> ids;
    for (int k = 0; k < PBP_STARTERPAIRS; k++) {
        EXPECT_EQ(words[size_t(2 * k + 1)], k == 0 ? 8 : 7);
        EXPECT_LT(words[size_t(2 * k)], 100);
        ids.insert(words[size_t(2 * k)]);
        clips += words[size_t(2 * k + 1)];
    }
    EXPECT_TRUE(ids.count(7));
    EXPECT_EQ(clips, PBP_STARTERCLIPS);
    EXPECT_EQ(words[2 * PBP_STARTERPAIRS], 0);
    EXPECT_EQ(words[2 * PBP_STARTERPAIRS + 1], 0);
    ASSERT_EQ(lines.size(), size_t(PBP_STARTERCLIPS));
    EXPECT_EQ(lines[0].clip, PBP_CLIP_STARTERBASE);
    EXPECT_EQ(lines[0].text, "L99 0: fastball, left-hander.");
    EXPECT_EQ(lines[7].text, "P99 L99 is the best of them, with a little wildness in him.");
    EXPECT_EQ(lines[8].clip, PBP_CLIP_STARTERBASE + 8);
    EXPECT_EQ(lines[8].text, "L98 0: fastball, right-hander.");
    EXPECT_EQ(lines.back().clip, PBP_CLIP_STARTERBASE + PBP_STARTERCLIPS - 1);

    // fewer starters than the booth tells of, or a place no rating fills, is a fault
    std::string fifty = file.substr(0, 4 + 50 * PLAYERDB_LONGRECORD);
    const int32_t fiftyn = 50;
    std::memcpy(fifty.data(), &fiftyn, 4);
    qvtest::writefile(dir.path() / "short.att", fifty);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SPEECH_ReadStarters(dir.path() / "starters.remarks", dir.path() / "short.att",
                                     teams, lines, table));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("has 50 starting pitchers"),
              std::string::npos);
    qvtest::writefile(dir.path() / "starters.remarks", "template colour \"{last} of {town}.\"\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SPEECH_ReadStarters(dir.path() / "starters.remarks", dir.path() / "zplayers.att",
                                     teams, lines, table));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("starters.remarks:1: no such place"),
              std::string::npos);
}

} // namespace
