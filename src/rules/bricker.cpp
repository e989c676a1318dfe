// bricker.cpp: the bricks: creation, sinking, hits against the balls, falling away.
#include "rules/bricker.hpp"

#include "platform/platform.hpp"
#include "rules/bonus_timer.hpp"
#include "rules/game.hpp"
#include "rules/happenings.hpp"
#include "rules/map.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace cirkulon {

namespace {

constexpr float kFallSpeed = 0.015f; // field units per ms
constexpr float kSpare = 0.01f;
constexpr int kColorSteps = 1000; // each colour component is 0.5 ... 1.499
constexpr float kColorBase = 0.5f;
constexpr int kHeightSteps = 10; // a new brick starts 20 ... 29 above the field
constexpr int kBaseHeight = 20;
constexpr float kMotherCoreRadius = 1.0f;
constexpr float kMotherHaloRadius = 4.0f;
constexpr double kStandsWithin = 2.0; // a brick past the paddle's ring by more never stands
constexpr double kRemovalHeight = -30.0;
constexpr std::int32_t kHitScore = 20;

// The colour's quotient is a float division, unlike the double arithmetic elsewhere: 777
// gives 0.777f + 0.5, which is not always the double 1.277 rounded.
float random_color_component() {
    const std::int32_t draw = field_random_draw(g_game->random) % kColorSteps;
    const float fraction = static_cast<float>(draw) / static_cast<float>(kColorSteps);
    return static_cast<float>(static_cast<double>(fraction) + static_cast<double>(kColorBase));
}

void push_brick(bricker *brick) {
    map &field = *g_game->map;
    brick->next = field.brickers;
    field.brickers = brick;
}

// The square hit test of one axis. The difference is truncated toward zero before the
// comparison, which widens the square: |dx| < 2 hits an ordinary brick. A difference too
// large for an int (or not a number) never hits.
bool overlaps_on_axis(float brick, float ball, double reach) {
    const double difference =
        std::fabs(std::trunc(static_cast<double>(brick) - static_cast<double>(ball)));
    return reach > difference;
}

// What the touches of a brick pass read of the game record, read once for the whole pass: at
// the ball limit a pass has thousands of touches.
struct brick_pass {
    game &record;
    map &field;
    player &paddle;
    happening_list *noted; // the pass's happenings, when anybody listens for them
};

void note(const brick_pass &pass, const happening &what) {
    if (pass.noted != nullptr) {
        pass.noted->push_back(what);
    }
}

// Counts a hit: the mother brick counts only once it is alone in the list.
void count_hit(const brick_pass &pass, bricker &brick) {
    map &field = pass.field;
    const bool alone = field.brickers == &brick && brick.next == nullptr;
    if (brick.is_mother != 0 && !alone) {
        note(pass, {happening_kind::brick_touched});
        return;
    }
    field.remaining -= 1;
    brick.is_hit = 1;
    pass.record.score += kHitScore;
    note(pass, {.kind = brick.is_mother != 0 ? happening_kind::mother_counted
                                             : happening_kind::brick_touched,
                .points = kHitScore});
}

// The balls as one brick pass sees them, sorted into a grid of square cells over the box that
// holds them, so that a brick is tested only against the balls of the cells around it.
// Nothing in the pass moves a ball or changes its radius (a hit turns only its direction), so
// one grid serves every brick of the pass.
// Cells of 2.5: an ordinary brick's search spans 2 or 3 of them each way. The field's 100
// units take 40; a wider box takes wider cells.
constexpr double kCellWidth = 2.5;
constexpr int kMostCellsPerSide = 40;

struct ball_entry {
    float x;
    float z;
    float radius;
    std::int32_t order; // place in the ball list, the head being 0
};

struct ball_grid {
    double low_x = 0.0; // the corner of the box that holds every ball
    double low_z = 0.0;
    double cells_per_unit = 0.0;
    int side = 0;                      // cells along each axis
    std::vector<std::int32_t> bound;   // cell c holds entries bound[c] ... bound[c + 1] - 1
    std::vector<ball_entry> entries;   // cell by cell, in list order within a cell
    std::vector<std::int32_t> cell_of; // each ball's cell in list order, -1 for none
    std::vector<roller *> in_order;    // every ball, in list order
    std::vector<std::int32_t> hits;    // list places of the balls touching the brick at hand
    float max_radius = 0.0f;
};

// Scratch memory of bricker_update, kept from pass to pass only so that it is taken once: a
// pass refills it from the ball list before it reads it, so nothing in it outlives the pass.
// It stays here rather than in the field record because it is not the field's state: the
// record holds what the game is (what a dump shows and a replay reproduces), as a plain record
// that the game and the tests make with new map{} and drop with delete.
ball_grid pass_balls;

// The cell column (or row) of a coordinate. Whatever lies beyond the grid falls into its edge
// cells: the mapping only ever grows with the coordinate, which is all the search relies on.
int cell_along(const ball_grid &grid, double low, double coordinate) {
    const double at = (coordinate - low) * grid.cells_per_unit;
    if (!(at >= 0.0)) {
        return 0;
    }
    if (at >= grid.side) {
        return grid.side - 1;
    }
    return static_cast<int>(at);
}

// A ball whose x or z is not finite touches nothing: its difference from any brick is
// infinite or not a number, so it is left out of the grid. A radius that is not a number
// never touches either, and is left out of the largest radius.
void grid_balls(ball_grid &grid) {
    if (grid.in_order.capacity() == 0) {
        grid.bound.reserve(kMostCellsPerSide * kMostCellsPerSide + 1);
        grid.entries.reserve(kBallLimit);
        grid.cell_of.reserve(kBallLimit);
        grid.in_order.reserve(kBallLimit);
        grid.hits.reserve(kBallLimit);
    }
    grid.in_order.clear();
    grid.max_radius = -std::numeric_limits<float>::infinity();
    double high_x = 0.0;
    double high_z = 0.0;
    std::size_t placed = 0;
    for (roller *ball = g_game->map->rollers; ball != nullptr; ball = ball->next) {
        grid.in_order.push_back(ball);
        if (ball->radius > grid.max_radius) {
            grid.max_radius = ball->radius;
        }
        if (!std::isfinite(ball->pos.x) || !std::isfinite(ball->pos.z)) {
            continue;
        }
        const double x = ball->pos.x;
        const double z = ball->pos.z;
        if (placed++ == 0) {
            grid.low_x = high_x = x;
            grid.low_z = high_z = z;
        }
        grid.low_x = x < grid.low_x ? x : grid.low_x;
        high_x = x > high_x ? x : high_x;
        grid.low_z = z < grid.low_z ? z : grid.low_z;
        high_z = z > high_z ? z : high_z;
    }
    const double extent = std::fmax(high_x - grid.low_x, high_z - grid.low_z);
    const double width = std::fmax(kCellWidth, extent / kMostCellsPerSide);
    grid.cells_per_unit = 1.0 / width;
    grid.side = std::min(kMostCellsPerSide, static_cast<int>(extent / width) + 1);
    const auto cells = static_cast<std::size_t>(grid.side * grid.side);

    grid.bound.assign(cells + 1, 0);
    grid.cell_of.clear();
    for (const roller *ball : grid.in_order) {
        std::int32_t cell = -1;
        if (std::isfinite(ball->pos.x) && std::isfinite(ball->pos.z)) {
            cell = cell_along(grid, grid.low_x, ball->pos.x) * grid.side +
                   cell_along(grid, grid.low_z, ball->pos.z);
            ++grid.bound[static_cast<std::size_t>(cell)];
        }
        grid.cell_of.push_back(cell);
    }
    for (std::size_t c = 1; c < cells; ++c) {
        grid.bound[c] += grid.bound[c - 1];
    }
    grid.bound[cells] = static_cast<std::int32_t>(placed);
    // Filled from the tail of the list, each cell from its end: the cells keep list order, and
    // every bound ends on its cell's start.
    grid.entries.resize(placed);
    for (std::size_t order = grid.in_order.size(); order-- > 0;) {
        const std::int32_t cell = grid.cell_of[order];
        if (cell < 0) {
            continue;
        }
        const roller &ball = *grid.in_order[order];
        const auto at = static_cast<std::size_t>(--grid.bound[static_cast<std::size_t>(cell)]);
        grid.entries[at] = {ball.pos.x, ball.pos.z, ball.radius, static_cast<std::int32_t>(order)};
    }
}

// The cells along one axis that can hold a ball touching a brick at this coordinate. A touch
// needs trunc(|brick - ball|) < reach, a whole number below the largest reach, so the
// difference itself stays below that reach rounded up. Within the field's numbers the
// rounding of the differences is far below the half unit of margin; for much larger numbers,
// every cell is searched.
struct cell_span {
    int first;
    int last;
};

cell_span cells_within(const ball_grid &grid, double low, double brick, double whole_reach) {
    constexpr double kMargin = 0.5;
    constexpr double kOrdinary = 1048576.0; // 2^20: differences this size are exact to 2^-32
    if (whole_reach < kOrdinary && std::fabs(brick) < kOrdinary) {
        return {cell_along(grid, low, brick - whole_reach - kMargin),
                cell_along(grid, low, brick + whole_reach + kMargin)};
    }
    return {0, grid.side - 1};
}

// One touch: the brick is counted, and the ball bounces off its centre, or passes through.
// The centre is worked out at the first bounce and kept for the brick's other touches: a brick
// never moves in the plane.
struct brick_centre {
    bool known = false;
    vec3 point{};
};

void touch(const brick_pass &pass, bricker &brick, roller &ball, brick_centre &centre) {
    player &paddle = pass.paddle;
    // A counted brick stays in the test for the rest of the pass: every further ball that
    // overlaps it counts it again.
    count_hit(pass, brick);
    if (paddle.transverser_tick == kBonusOff) {
        if (!centre.known) {
            centre = {true, sphere2cart(brick.r, brick.theta, brick.phi)};
        }
        roller_turn_away(ball, centre.point);
        note(pass, {happening_kind::brick_bounce});
    } else if (bonus_expired(paddle.transverser_tick, platform_ticks(), kTransverserLimitMs)) {
        // Pass-through ends only on a touch, and this touch still passes through.
        paddle.transverser_tick = kBonusOff;
        note(pass, {happening_kind::bonus_ended, bonus_kind::transverser});
    }
}

bool touches(const bricker &brick, const ball_entry &entry) {
    const double reach = static_cast<double>(brick.halo_radius) + static_cast<double>(entry.radius);
    return overlaps_on_axis(brick.pos.x, entry.x, reach) &&
           overlaps_on_axis(brick.pos.z, entry.z, reach);
}

// Tests the brick against the balls that can reach it and handles every touch in list order.
// Within one cell the balls are in list order already; from several cells, the touches are
// gathered and put in list order first.
void hit_balls(const brick_pass &pass, bricker &brick, ball_grid &grid) {
    const double farthest_reach =
        static_cast<double>(brick.halo_radius) + static_cast<double>(grid.max_radius);
    // No ball, no reach, or a brick off every number line: nothing touches.
    if (grid.entries.empty() || !(farthest_reach > 0.0) || !std::isfinite(brick.pos.x) ||
        !std::isfinite(brick.pos.z)) {
        return;
    }
    brick_centre centre;
    if (grid.side == 1) {
        for (const ball_entry &entry : grid.entries) {
            if (touches(brick, entry)) {
                touch(pass, brick, *grid.in_order[static_cast<std::size_t>(entry.order)], centre);
            }
        }
        return;
    }
    const double whole_reach = std::ceil(farthest_reach);
    const cell_span xs = cells_within(grid, grid.low_x, brick.pos.x, whole_reach);
    const cell_span zs = cells_within(grid, grid.low_z, brick.pos.z, whole_reach);
    grid.hits.clear();
    for (int cx = xs.first; cx <= xs.last; ++cx) {
        const auto row = static_cast<std::size_t>(cx * grid.side);
        const auto begin = static_cast<std::size_t>(grid.bound[row + zs.first]);
        const auto end = static_cast<std::size_t>(grid.bound[row + zs.last + 1]);
        for (std::size_t e = begin; e < end; ++e) {
            if (touches(brick, grid.entries[e])) {
                grid.hits.push_back(grid.entries[e].order);
            }
        }
    }
    std::sort(grid.hits.begin(), grid.hits.end());
    for (const std::int32_t order : grid.hits) {
        touch(pass, brick, *grid.in_order[static_cast<std::size_t>(order)], centre);
    }
}

} // namespace

void bricker_create(float r, float theta, float phi, float core_radius, float halo_radius) {
    const color3 color{random_color_component(), random_color_component(),
                       random_color_component()};
    bricker *brick = new (std::nothrow) bricker{};
    if (brick == nullptr) {
        return;
    }
    const std::int32_t height = field_random_draw(g_game->random) % kHeightSteps + kBaseHeight;
    place_polar(*brick, r, theta, phi, height);
    brick->core_radius = core_radius;
    brick->halo_radius = halo_radius;
    brick->fall_speed = kFallSpeed;
    brick->spare = kSpare;
    brick->color = color;
    brick->is_hit = 0;
    brick->is_mother = 0;
    push_brick(brick);
}

void bricker_mother_create(float r, float theta, float phi) {
    bricker *brick = new (std::nothrow) bricker{};
    if (brick == nullptr) {
        return;
    }
    place_polar(*brick, r, theta, phi, 0.0);
    brick->core_radius = kMotherCoreRadius;
    brick->halo_radius = kMotherHaloRadius;
    brick->color = {1.0f, 0.0f, 0.0f};
    brick->fall_speed = kFallSpeed;
    brick->spare = kSpare;
    brick->is_hit = 0;
    brick->is_mother = 1;
    push_brick(brick);
}

void bricker_update() {
    game &record = *g_game;
    map &field = *record.map;
    const brick_pass pass{record, field, *record.players[0], record.happenings};
    const double ring = pass.paddle.r;

    bool grid_built = false; // at the first standing brick: a pass of sinking ones needs none
    bricker *previous = nullptr;
    bricker *brick = field.brickers;
    while (brick != nullptr) {
        bricker *const next = brick->next;

        const bool moving = brick->is_hit != 0 || brick->pos.y > brick->halo_radius ||
                            static_cast<double>(brick->r) > ring + kStandsWithin;
        if (moving) {
            brick->pos.y =
                static_cast<float>(static_cast<double>(brick->pos.y) -
                                   game_elapsed_ms() * static_cast<double>(brick->fall_speed));
        } else {
            if (!grid_built) {
                grid_balls(pass_balls);
                grid_built = true;
            }
            hit_balls(pass, *brick, pass_balls);
        }

        if (static_cast<double>(brick->pos.y) < kRemovalHeight) {
            if (previous == nullptr) {
                field.brickers = next;
            } else {
                previous->next = next;
            }
            delete brick;
        } else {
            previous = brick;
        }
        brick = next;
    }
}

} // namespace cirkulon
