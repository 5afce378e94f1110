// The shell's movies: the two start-up movies and the attract clips, all in the install
// file's intro folder.
#include "audio.h"
#include "cdstream.h"
#include "install.h"
#include "movie.h"

#include <string>

namespace {

constexpr const char *CLIPS[4] = {"ZZLGB.MAD", "ZZMTN.MAD", "ZZSND.MAD", "ZZSTD.MAD"};

// The path of a movie, copied out of the builders' shared buffer.
std::string intropath(const char *name) { return INSTALL_IntroPath(name); }

} // namespace

void MOVIE_PlayIntro() {
    if (!INSTALL_paths.path[INSTALL_INTRO][0]) return;
    MOVIE_Play(intropath("ZZVXS.MAD").c_str(), 1);
    MOVIE_Play(intropath("ZZIV.MAD").c_str(), 0);
}

int MOVIE_PlayClip(int index) {
    if (index < 0 || index >= 4) return 1;
    if (!INSTALL_paths.path[INSTALL_INTRO][0]) return 0;
    // The movie streams through the CD streamer: the music's stream makes way.
    if (primarycdstream.load()) AUDIO_StopStream();
    return MOVIE_Play(intropath(CLIPS[index]).c_str(), 0);
}

int MOVIE_ReturnZero() { return 0; }
