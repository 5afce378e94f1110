// The speech step on a fixture booth and script: the script's rules, the bank's layout and
// offset table, the same bytes from one worker or several and from a cold or a warm cache,
// and the read-back through the CD streamer and the game's decoder.
#include "speech.h"

#include "mem.h"
#include "pbp.h"
#include "phrases.h"
#include "qvdata.h"
#include "stadiums.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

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
    qvtest::TempDir dir, cacheA, cacheB;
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

} // namespace
