// Where the played game departs from a constant or condition of its own design so that games
// play like late-1990s major-league baseball. Every value the departures read is here, each
// with the designed value beside it and the figure it moves; the realism report
// (make realism, qvgame --stats) is how a change here is judged. Probabilities are out of
// 32768, speeds in whole units per tick (1 unit a tick is 2.56 mph), angles in 65536 a turn.
#pragma once

#include <cstdint>

// The computer batter's and the person's swing that reaches the ball can still miss it.
// Designed: every swing whose timing falls in the window meets the ball (91% of swings did;
// real play about 78%). The chance grows with the timing error, with how far outside the
// strike zone the ball is, and falls with the batter's contact level (0..7). A person's
// swing misses only for its timing, and only beyond TUNE_MISS_FREETIMING: a well-timed swing
// always meets the ball. Moves K% (4.1 designed) and strikes. The timing term 6500 -> 4500:
// strikeouts 20.0 -> 18.7% of PA over 120 games (AVG .257 -> .261).
constexpr int TUNE_MISS_BASE = 1500;       // designed 0 (all contact)
constexpr int TUNE_MISS_PERLEVEL = 330;    // less a level of contact, designed 0
constexpr int TUNE_MISS_TIMING = 4500;     // x |timing| (0..1), designed 0
constexpr int TUNE_MISS_OUTSIDE = 600;     // a unit (1/16 ft) outside the zone, designed 0
constexpr int32_t TUNE_MISS_FREETIMING = 0x6666; // 0.4: a person's swing within it never misses

// Contact that is mistimed or off the bat's centre is fouled off. Designed: the spray leaves
// fair ground only for very early contact (fouls 2.5% of pitches; real about 17%). The foul
// goes to the side the timing sends it, behind or beside the line. A person's swing is
// fouled off only for its timing beyond TUNE_MISS_FREETIMING (x 2 TUNE_FOUL_TIMING).
constexpr int TUNE_FOUL_BASE = 9000;    // designed 0
constexpr int TUNE_FOUL_TIMING = 12000; // x |timing|, designed 0
constexpr int TUNE_FOUL_LATERAL = 6000; // x |lateral aim|, designed 0
constexpr int32_t TUNE_FOUL_SPREAD = 10923; // up to 60 degrees past the line

// Before three balls the computer pitcher also works outside the zone. Designed: every pitch
// before three balls is aimed at the zone (balls 31% of pitches; real about 37%). 2000 ->
// 3000: balls 32.9 -> 34.0% of pitches, walks 9.0 -> 9.1% of PA. With two strikes he wastes
// more, where a ball is not yet a walk; at three and two he comes to the zone, as designed
// (the share had reached that count too). Over 500 games, two strikes 3000 -> 7000 and three
// and two 3000 -> 0: balls 33.8 -> 34.9% of pitches, walks 9.2 -> 9.2% of PA, on-base .351 ->
// .347, strikeouts 19.0 -> 19.9% of PA.
constexpr int TUNE_WASTE_SHARE = 3000;      // fewer than two strikes, designed 0
constexpr int TUNE_WASTE_TWOSTRIKES = 7000; // two strikes, fewer than three balls, designed 0

// How much wider a tired pitcher's scatter grows: the radius R0 + (1 - effectiveness) x
// (R0 + 24) x this share. Designed 1.0: a pitcher with no energy left scattered three times
// as wide (a fifth of his pitches in the zone, one in fourteen hitting the batter), so a
// spent pitcher a manager left in walked the bases full all night and the game ran away
// (47 runs in one inning). Now a spent pitcher still finds the zone about half the time.
constexpr int32_t TUNE_TIRED_SCATTER = 0x4000; // 0.25

// The energy a pitch costs its pitcher, as a share of its designed cost (1.4 to 2.6 by the
// pitch). Designed 1.0 for a game of 2.4 pitches a plate appearance; at the 3.6 the played
// game now takes, a starter fell below half his stamina (when the computer manager takes
// him out, before it asks its hook table) after about 60 pitches, in the fourth inning
// (starters' innings 3.9; real about 6). Moves starters' innings (5.7 at 1/2).
constexpr int32_t TUNE_PITCH_FATIGUE = 0x8000; // 1/2

// Elevations of line drives and fly balls, low / centre / high (degrees x 65536 / 360).
// Designed: line drives 0 / 7.5 / 15 (they landed at 123 ft, in front of the outfielders),
// fly balls 15 / 35 / 55. Moves doubles, the outfield's share and AVG.
constexpr int32_t TUNE_LINER_LOW = 1456, TUNE_LINER_CENTRE = 2366, TUNE_LINER_HIGH = 3641; // 8/13/20
constexpr int32_t TUNE_FLY_LOW = 3641, TUNE_FLY_CENTRE = 5643, TUNE_FLY_HIGH = 9102;       // 20/31/50

// What a mishit becomes (contact the aimed rules give no kind): a fly ball below the first
// draw, else a line drive below the second, else a pop-up below the third, else a ground
// ball. Designed 16383 / 16383 / 25885: half of all mishits were fly balls and one in twenty
// a ground ball, so the batted balls were a third each fly balls, line drives and ground
// balls (real: ground balls about 44%, line drives about 20%). A topped ball goes into the
// ground: now fly 30%, line drive 10%, pop-up 20%, ground ball 40% of mishits. Over 120
// games: ground balls 32 -> 40% of batted balls, line drives 33 -> 30%, AVG .279 -> .276.
// (A batter aiming down lining the ball less often as well took AVG to .259 and SLG to
// .378, too far.)
constexpr int TUNE_MISHIT_FLY = 9830, TUNE_MISHIT_LINER = 4681, TUNE_MISHIT_POPUP = 10923;

// A fielder's start delay on a ground ball, as a share of his start delay on any other ball
// put in play ((12 - reaction / 32) x 4.2 ticks). Designed 1.0: an average infielder stood
// for more than half a second while a hard grounder was half way to him, so he reached
// only balls hit nearly at him, and three fair ground balls in ten were hits (real about
// one in four). Over 120 games: fair ground balls that are hits 29 -> 25%, AVG .276 ->
// .261 (with the miss chance of the timing at 4500; 0.5 gave 22% and AVG .241).
constexpr int32_t TUNE_GROUNDER_START_SHARE = 0xCCCD; // 0.8

// Lift of a spinning batted ball in its first flight: an upward pull of speed squared x this / 2^40
// (speed in 16.16 units a tick). Designed: none (100 mph at 28 degrees carried 366 ft; real
// about 395). Moves carry, home runs.
constexpr int64_t TUNE_LIFT = 330;

// A ball rolling on the ground keeps this share of its rolling friction's loss (the
// stadium's rolling friction f becomes 1 - (1 - f) x share). Designed: 1.0 (a landed ball was
// picked up within a few ticks). Moves doubles, triples, extra bases.
constexpr int32_t TUNE_ROLL_SHARE = 0xB333; // 0.7

// The fastest a fly ball or line drive leaves the bat (units a tick). Designed 55 and 50
// (141 and 128 mph): the hardest drives of the league's regulars carried 520-550 ft (real
// about 440-480). 41 is 105 mph, about 440 ft at the best angle with no wind. Moves the
// longest drive.
constexpr int32_t TUNE_AIR_MAXSPEED = 41;

// The one slugger's power swing. Designed 55 + random 0..19 units a tick (141-192 mph; drives
// of 600-990 ft). Moves the longest drive.
constexpr int TUNE_SLUGGER_BASE = 38, TUNE_SLUGGER_SPREAD = 5; // 97-110 mph

// A ball in the air counts as a catchable fly (runners hold and tag) once its whole flight
// lasts at least this many ticks. Designed 81 (61 for an outfielder taking a deep ball), so a
// line drive was never a fly to the runners, who ran on it and were doubled off (0.9 a team
// a game; real about 0.05).
constexpr int TUNE_CATCHABLE_HANG = 24, TUNE_CATCHABLE_HANG_DEEP = 24;

// The catcher's snap throw and his allowance in the throw decision also once the pitch is in
// his mitt on a steal. Designed: only while the pitch is delivered, a phase that has always
// passed by the time he holds the ball, so nobody was caught stealing (0.00 a team a game;
// real about 0.3).
constexpr bool TUNE_SNAP_AFTER_PITCH = true; // designed false

// The batter-runner judges second (taking the turn at first when the ball's time to second
// leaves him the margin) from this far short of first, in units along each axis, once the
// ball can no longer be caught on the fly. Designed 40 (standing on the bag, by when the
// fielder had the ball: first to second on a ball in the gap was rare; doubles 0.14 a team a
// game, real about 1.8).
constexpr int32_t TUNE_ROUND_FIRST_REACH = 480;
// ... and he goes when the ball's time to second beats his own by the ground-ball advance
// margin plus this (ticks; designed 0): he runs hard out of the box on a ball in the gap.
// The runner's reckoning counts only 0.8 of the throw and none of the fielder's pick-up and
// release (about half a second). -40 -> -80: doubles 0.31 -> 0.45 a team a game. Once an
// outfielder sets himself after a pick-up and the runners count it, -80 sent batters on to
// second too often: -80 -> -50 over 200 games: doubles 2.24 -> 1.94 a team a game, R/G 5.13
// -> 5.18, runner from second scoring on a single 47.2 -> 51.9%, first to third 23.8 ->
// 26.8%, from first on a double 47.9 -> 50.0%, triples 0.06 -> 0.08.
constexpr int TUNE_ROUND_FIRST_MARGIN = -50;

// A fielder who cannot get to a batted ball before it comes down runs for the point where it
// lands, and only once it has landed for the point where he can cut it off on its roll.
// Designed: his chase point is the first point of the ball's predicted flight and roll he can
// reach in time, so an outfielder who could not reach a ball in the gap or over his head ran
// straight to where it would roll to, cut it off there and held the batter to a single (balls
// to the wall were taken up at four seconds, the batter just reaching first; doubles 0.31 a
// team a game, real 1.4-2.2). Moves doubles (0.45 -> 2.0 with the margin above), SLG, runs.
constexpr bool TUNE_CHASE_LANDING = true; // designed false

// A runner on his way from first to second or from second to third (the batter-runner too,
// once he has taken first) judges the base after it, taking the turn when the ball's time
// there leaves him the margin, from this far short of the base he runs to, in units along
// each axis, while the ball is being fielded. Designed 40: standing on the bag, some four
// seconds after the hit, by when the outfielder had the ball, so he nearly always stopped
// there. Over 150 games at PRO: runner from second scoring on a single (< 2 outs) 23 -> 27%,
// first to third on a single 15 -> 16%, runner from first scoring on a double 9 -> 55%
// (real about 40), triples 0.03 -> 0.22 a team a game, runners out on the bases on hits
// 0.08 -> 0.13, R/G 5.11 -> 5.62, AVG .280 -> .291, SLG .413 -> .430. But a runner taking
// the turn 480 units short runs from there straight to the next base, across the grass: he
// saves some 25 ft at each base he rounds, and a runner from first scored on a double 88.8%
// of the time once runners ran driven on a hit (real about 40). Now the designed 40 again
// (he judges at the bag and runs the base paths): over 200 games from first on a double
// 88.8 -> 43.8%, from second on a single 54.9 -> 34.9%, first to third 26.6 -> 20.7%,
// triples 0.23 -> 0.06 a team a game, R/G 5.21 -> 5.26 (160 units: 66.8%, 42.1%, 20.8%).
constexpr int32_t TUNE_ROUND_BASE_REACH = 40;
// ... and he goes when the ball's time to the next base beats his own through the base he
// rounds by the ground-ball advance margin plus this (ticks; designed 0), as the batter-runner
// at first. -140 gave scoring from second on a single 46%, first to third 19%, but from first
// on a double 76%, triples 0.38 and R/G 5.88.
constexpr int TUNE_ROUND_BASE_MARGIN = -80;
// The batter-runner on his way to second, having taken the turn at first, judges third (with
// the margin above) from this far short of second, in units along each axis. Designed 40, as
// every runner: he judged third standing on second, by when the outfielder had the ball even
// on a ball rolling to the wall, so a batter reached third only on a misplayed ball (triples
// 0.07 a team a game; real about 0.18). He takes the turn from there straight for third, as at
// first. Over 200 games (480 / 240 / 160 / 200 units): triples 0.07 -> 0.36 / 0.24 / 0.14 /
// 0.18 a team a game; at 200 doubles 1.96 -> 1.89, R/G 4.71 -> 4.61, SLG .428 -> .423, from
// first on a double 47.0 -> 42.3% (11.3 -> 9.4% thrown out), runners out on the bases on hits
// 0.21 -> 0.20 a team a game.
constexpr int32_t TUNE_ROUND_SECOND_REACH = 200;

// A computer runner sent on the pitch (a steal or a hit-and-run) breaks this many ticks, plus
// two draws of 0..7 less his reaction / 15 (at least 0), after the pitcher starts his
// delivery. Designed 50: the delivery comes to its release in about 24 ticks, so he broke
// with the pitch half way to the plate, and the catcher's throw beat him to second by half a
// second (steals 0.17 and caught 0.15 a team a game over 150 games, 53% safe). Breaking
// with the pitcher's first move: 0.26 and 0.11 (70%); with the manager's steal rows sending
// quick runners as well (data/ai/manager.txt), 0.39 and 0.32 over 500 games.
constexpr int TUNE_STEAL_GO_DELAY = 0;

// A computer outfielder who catches a fly holds the ball this many ticks, setting himself,
// before he throws. Designed 0: he threw as soon as his catch let him, and a runner tagging
// from third was thrown out or held: a fly out with a runner on third and fewer than two
// outs scored him 22% of the time (real about 45-50%). Over 200 games, with the count below:
// 22.1 -> 51.5% (out at the plate 2.7 -> 1.0%), R/G 4.94 -> 4.93, OBP .347 -> .347, HR
// 2.15 -> 2.19% of PA, games to extra innings 11.0 -> 9.5%.
constexpr int TUNE_OUTFIELD_SET = 24; // designed 0
// ... and one who picks a batted ball up off the grass sets himself this many ticks before he
// throws, the runners counting it as they count his wait after a catch. Designed 0: he threw
// a quarter of a second after the pick-up (a real outfielder takes 0.7-1 s to field, set and
// crow-hop), and his throw had a runner from second beaten at the plate by 75-125 ticks on
// most singles. Over 200 games: from second on a single 34.9 -> 47.2% (fewer than two outs
// 31.4 -> 38.5, two outs 39.8 -> 56.3), first to third 20.7 -> 23.8%, from first on a double
// 43.8 -> 47.9% (out at the plate 3.6 -> 10.8%), doubles 1.97 -> 2.24 a team a game, R/G
// 5.26 -> 5.13.
constexpr int TUNE_OUTFIELD_PICKUP_SET = 40; // designed 0
// ... and the runners' reckoning of the ball's time to a base while he holds it counts his
// remaining wait plus this many ticks of release beside the throw's flight (designed: the
// flight alone, so a runner on third saw the throw home as quicker than it was and held).
constexpr int TUNE_RUNNER_COUNTS_RELEASE = 15; // designed 0

// A computer runner who started the play on a base runs on a batted ball at the speed of a
// driven runner (as a person's runner does while his button is pressed): his base speed plus
// the driven bonus of his skill level, 6.0 -> 6.8 units a tick for an average runner at PRO
// (22.5 -> 25.4 ft a second; real runners with their start about 26-27). Designed: he ran
// at his base speed, as from a standing start, and needed 7.3 seconds from second to home on
// a single, while the outfielder had the ball home in about 6. Over 200 games: a runner from
// second scoring on a single 32.6 -> 54.9% (real about 60), first to third 16.7 -> 26.6%
// (about 28), but from first on a double 61.8 -> 88.8% (about 40); R/G 4.92 -> 5.21, AVG .261
// -> .272, SB 0.36 -> 0.34 and CS 0.29 -> 0.28 a team a game (steals run undriven).
constexpr bool TUNE_RUNNER_DRIVEN_ON_HIT = true; // designed false

// ---------------------------------------------------------------------------------------
// The difficulty presets.

// The grades the options word sets (the player's skill level, the computer's skill level and
// the aftertouch that lets pitches be steered) weigh the computer against a person: how well
// the computer bats, pitches and fields against him, and how much his own controls help.
// Designed: read in every game, so two computer sides of one preset both played at its grade.
// At BEGINNER both batted as the weakest batters against pitchers who threw only strikes
// on three balls and never steered a pitch (120 games: R/G 1.90, BB 1.7%, AVG .202, 17.5%
// of games to extra innings, one past the 20th); at ALL-STAR both took pitches as the best
// batters against pitchers who steered every pitch longest (R/G 7.35, BB 14.1%, OBP .413).
// Now a game that no person plays (outside the Home Run Derby) is played at these grades,
// the PRO preset's, whatever the preset: the computer meets itself at the grade the game's
// balance is set at. A game a person plays on either side reads the options word as it
// stands.
constexpr uint32_t TUNE_COMPUTER_GAME_GRADES = 0x3C10; // the word's graded fields
constexpr uint32_t TUNE_COMPUTER_GAME_WORD = 0x2890;   // PRO; designed: the preset's own word

// A computer team's fielders run at this share of their speed, by the computer skill level
// 0..3 (EASY .. LEGENDARY). Designed 0.85, 0.85, 0.9, 1.0. The game read the table by the
// actor's skill level (0 the best) instead of by the computer skill, so the computer's
// fielders ran fastest at BEGINNER (1.0) and slowest at ALL-STAR (0.85): a person found the
// easiest fielders at the hardest preset. Read by the computer skill now, each 0.05 below
// the design, which keeps PRO at the 0.85 its balance was measured with: the pace moves the
// game hard (two computer sides at PRO's grades with the fielders at 1.0 in place of 0.85:
// AVG .252 -> .190, R/G 4.91 -> 2.49 over 60 games).
constexpr int32_t TUNE_COMPUTER_FIELDER_PACE[4] = {0xCCCD, 0xCCCD, 0xD99A, 0xF333}; // .8 .8 .85 .95
