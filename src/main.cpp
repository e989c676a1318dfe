// main.cpp: start-up, then the endless loop of one logic pass and one frame.
#include "game.hpp"
#include "graphic.hpp"

// The arguments are ignored: the game has no command line. The loop never ends by itself:
// the program exits from inside the input, the title screen or the ball motion.
int main(int /*argc*/, char * /*argv*/[]) {
    cirkulon::game_create();
    for (;;) {
        cirkulon::game_update();
        cirkulon::graphic_display();
    }
}
