// recorder.hpp: a play-through written down as it happens: the recording's file, the hooks that
// take its readings and events, and the listener that closes its passes and its end.
#pragma once

#include "runner.hpp"

#include <string>

namespace cirkulon {

// Opens the recording's file at path: a new one, or with overwrite an existing one, which is
// kept as it is until the recording begins (a player who quits from the title screen loses
// nothing). name is the file as the player gave it, for messages. Returns false with what went
// wrong, for the player, in error. From here on the file is the recorder's: a game that ends
// before play begins, whatever way, leaves no file of its own making behind.
bool recorder_open(const std::string &path, const std::string &name, bool overwrite,
                   std::string &error);

// Play begins: call it just before play's start-up, with the recorder's listener among the
// runner's. From now on every clock reading and every event of play passes through the
// recording, around the hooks in force. An existing file is emptied first. The file is written
// as play goes, in whole lines, at least twice a second of play or of real time; if writing fails
// (a full disk), that is said once on standard error, the file keeps its whole lines, and play
// goes on unrecorded.
void recorder_begin();

// What the runner tells the recorder: the start-up's end, each pass's end, and play's end,
// after which the recording holds its end line and the state, and its file is closed.
runner_listener recorder_listener();

// Done with the file: one this game made is removed if play never began in it; one it replaced
// is left as it was. The seam gets its own hooks back.
void recorder_close();

// True while the recording goes on: the game's end or a failed write stops it.
bool recorder_active();

} // namespace cirkulon
