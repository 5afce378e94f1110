// The balance of played games, the CI run: thirty seeded three-inning computer-vs-computer
// games over the league's clubs, on two processes, held to wide bands of real play
// (realismcheck.h). Three innings keep it cheap under the sanitizers; a three-inning game is
// tied at its end more often than a nine-inning one, so its band for extra innings is wider
// than the nine-inning soak's. The play checks of each play are left to the tests of the
// checks and of whole games.
#include "realismcheck.h"

namespace {

TEST(Realism, ThirtyShortGamesStayWithinTheBandsOfRealPlay) { realismcheck::check(30, 3, 40.0); }

} // namespace
