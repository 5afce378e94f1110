// The menus of a link game against a scripted peer, in one process: this machine's screens
// reach the other machine only through the link calls, attached to one end of an
// in-process loopback link; the peer plays the other machine's half of the set-up exchange
// on the other end, one step each front-end frame, following a small script.
//
//   qvgame --menus --script FILE --menus-link role=host|guest[,start=controllers|stadium]
//          [,peer=FILE][,jitter=N][,timeout=BEATS][,gamefails=1][,internet=1]
//
// role is this machine's. The main menu's link-play button opens a stand-in for the link
// screens that opens a new link and goes on to the controller set-up (or the stadium pick);
// entered again after the link was closed, it goes back to the main menu. timeout: the link breaks when
// this machine hears nothing for that many clock beats. A link game that the screens start is not
// played: "qvgame: the link game starts" is printed (with the team a managed game's manager
// manages and the options preset it is played under), the link closed, and the menus return
// (with gamefails=1 the link is reported failed, as a game that lost it leaves it).
// internet=1 makes each link opened an internet one. The peer prints the manager choices it
// hears.
//
// Peer script, one step a line ('#' starts a comment):
//   idle N                       N frames
//   side K SIDE [MODE]           its link controller K (0, 1) on side 0 home, 1 away, 2 none
//   ready 0|1                    its user confirms, or not
//   chat TEXT                    a chat line (\xHH for any byte)
//   chatfill N C                 a chat line of N characters C (100: no terminator of its own)
//   setup S0 S1 M0 M1 D0 D1 V0 V1 READY   one controller message with these fields
//   manager SWAP SIDE ON         a manager choice
//   short KIND LENGTH            a message of a known kind with the wrong length
//   wait ready | wait chat TEXT | wait setup    until the other machine's ready word is 1, a
//                                chat line holding TEXT arrives, a set-up message arrives
//   silent                       answers nothing from now on
//   session                      ends this link's part: the next link opened goes on after it
// The peer prints what it hears as "[peer] ..." lines.
#pragma once

#include <string>

// Sets the link menus up from the option's text; false (with the reason printed) when it
// cannot be read. Call after the script's frame hook is installed.
bool LINKMENUS_Start(const std::string &spec);
