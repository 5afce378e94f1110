// The user's files of the data folder that the front end reads (the options, the language
// setting, the created players): a pipe or a folder in a file's place is refused at once,
// the settings stay as they were, and it is left where it is.
#include "fecrelist.h"
#include "fesound.h"
#include "lang.h"
#include "league/leaguefixture.h"
#include "audio.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class UserFiles : public leaguetest::League {};

TEST_F(UserFiles, WhatIsNotAFileIsRefusedAtOnceAndLeftAlone) {
    build();
    const struct {
        const char *file;
        std::function<bool()> keeps; // reads the file; true when what it sets stayed
    } cases[] = {
        {"options.bin",
         [] {
             AUDIO_musicVolume = 123;
             return FESOUND_LoadOptions() == 0 && AUDIO_musicVolume == 123;
         }},
        {"zlang.dat", [] { return LANG_ReadSetting() == LANG_ENGLISH; }},
        {FECREATE_FILENAME,
         [] {
             return FECREATE_PlayersFileReady() == 0 && FECREATE_LoadPlayers() == 0 &&
                    LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, 0)) == -1;
         }},
    };
    for (const auto &c : cases)
        for (const auto kind : {qvtest::NotAFile::Pipe, qvtest::NotAFile::Folder}) {
            SCOPED_TRACE(std::string(c.file) + " is " + qvtest::NotAFile::name(kind));
            const qvtest::NotAFile thing(dir / c.file, kind);
            ASSERT_TRUE(thing.made());
            EXPECT_TRUE(c.keeps());
            EXPECT_FALSE(thing.hung()) << "the read waited on the pipe";
            EXPECT_TRUE(thing.intact());
        }
}

} // namespace
