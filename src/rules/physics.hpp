// physics.hpp: the simulation step: paddle, balls, bricks, then the clock and the inversion.
#pragma once

namespace cirkulon {

// Stores the clock in last_tick, so the first step measures from the end of start-up.
void physics_create();

// One simulation step.
void physics_update();

} // namespace cirkulon
