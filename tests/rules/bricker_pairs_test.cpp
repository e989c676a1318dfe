// bricker_pairs_test.cpp: the brick update that skips far pairs, against testing every pair.
#include "game_fixture.hpp"

#include "rules/bonus.hpp"
#include "rules/physics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <random>
#include <vector>

namespace {
std::size_t g_allocations = 0; // every operator new of the program, the nothrow ones included
} // namespace

// Counts, and takes the memory from malloc.
void *operator new(std::size_t size) {
    ++g_allocations;
    void *block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}
// The nothrow forms too, or a sanitizer's own would pair with the free below.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    ++g_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void *block, const std::nothrow_t &) noexcept {
    std::free(block);
}
void operator delete(void *block) noexcept {
    std::free(block);
}
void operator delete(void *block, std::size_t) noexcept {
    std::free(block);
}

namespace cirkulon::testing {
namespace {

// The brick update as the rules state it: every standing brick, head first, against every
// ball, head first. This is the yardstick for the game's bricker_update.
void straightforward_brick_update() {
    map &field = *g_game->map;
    player &paddle = *g_game->players[0];
    bricker *previous = nullptr;
    bricker *brick = field.brickers;
    while (brick != nullptr) {
        bricker *const next = brick->next;
        if (brick->is_hit != 0 || brick->pos.y > brick->halo_radius ||
            static_cast<double>(brick->r) > static_cast<double>(paddle.r) + 2.0) {
            brick->pos.y =
                static_cast<float>(static_cast<double>(brick->pos.y) -
                                   game_elapsed_ms() * static_cast<double>(brick->fall_speed));
        } else {
            for (roller *ball = field.rollers; ball != nullptr; ball = ball->next) {
                const double reach =
                    static_cast<double>(brick->halo_radius) + static_cast<double>(ball->radius);
                const double dx = std::fabs(std::trunc(static_cast<double>(brick->pos.x) -
                                                       static_cast<double>(ball->pos.x)));
                const double dz = std::fabs(std::trunc(static_cast<double>(brick->pos.z) -
                                                       static_cast<double>(ball->pos.z)));
                if (!(reach > dx) || !(reach > dz)) {
                    continue;
                }
                const bool alone = field.brickers == brick && brick->next == nullptr;
                if (brick->is_mother == 0 || alone) {
                    field.remaining -= 1;
                    brick->is_hit = 1;
                    g_game->score += 20;
                }
                if (paddle.transverser_tick == kBonusOff) {
                    roller_turn_away(*ball, sphere2cart(brick->r, brick->theta, brick->phi));
                } else if (static_cast<double>(platform_ticks()) -
                               static_cast<double>(paddle.transverser_tick) >
                           5000.0) {
                    paddle.transverser_tick = kBonusOff;
                }
            }
        }
        if (static_cast<double>(brick->pos.y) < -30.0) {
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

// Everything a brick update can touch, bit for bit: each brick and each ball in list order,
// the counters, the pass-through timer and the clock with the number of its readings.
std::vector<std::uint32_t> digest() {
    std::vector<std::uint32_t> words;
    const auto add = [&words](const void *data, std::size_t size) {
        const std::size_t at = words.size();
        words.resize(at + (size + 3) / 4);
        std::memcpy(&words[at], data, size);
    };
    for (const bricker *b = g_game->map->brickers; b != nullptr; b = b->next) {
        add(&b->pos, sizeof b->pos);
        add(&b->r, sizeof(float) * 3);
        add(&b->color, sizeof b->color);
        add(&b->core_radius, sizeof(float) * 4);
        words.push_back(b->is_mother * 256u + b->is_hit);
    }
    words.push_back(0xb0b0b0b0u);
    for (const roller *ball = g_game->map->rollers; ball != nullptr; ball = ball->next) {
        add(&ball->speed, sizeof(float) * 5);
        add(&ball->pos, sizeof ball->pos);
        add(&ball->dir, sizeof ball->dir);
    }
    add(&g_game->map->remaining, sizeof(std::int32_t));
    add(&g_game->score, sizeof(std::int32_t));
    add(&g_game->players[0]->transverser_tick, sizeof(float));
    words.push_back(g_clock.now);
    words.push_back(static_cast<std::uint32_t>(g_clock.readings));
    return words;
}

// The index of the first word that differs, or -1.
long first_difference(const std::vector<std::uint32_t> &a, const std::vector<std::uint32_t> &b) {
    if (a.size() != b.size()) {
        return static_cast<long>(std::min(a.size(), b.size()));
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// What the compared update did, to show that the states put it to work.
struct outcome {
    bool counted;            // some brick was counted
    bool pass_through_ended; // the bonus was on before and off after
};

class BrickPairs : public GameTest {
  protected:
    // Builds the same state from the seed, runs one brick update of each kind on its own copy
    // of it, and compares everything the update can change.
    outcome expect_same_update(std::uint32_t seed,
                               const std::function<void(std::mt19937 &)> &build) {
        std::vector<std::uint32_t> results[2];
        outcome o{};
        for (int run = 0; run < 2; ++run) {
            TearDown();
            SetUp();
            std::mt19937 random(seed);
            field_random_seed(g_game->random, seed); // the bricks' colours and heights
            build(random);
            const std::int32_t score = g_game->score;
            const bool on = paddle().transverser_tick != kBonusOff;
            run == 0 ? bricker_update() : straightforward_brick_update();
            results[run] = digest();
            o = {g_game->score != score, on && paddle().transverser_tick == kBonusOff};
        }
        EXPECT_EQ(first_difference(results[0], results[1]), -1) << "seed " << seed;
        return o;
    }
};

float uniform(std::mt19937 &random, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
}

bool chance(std::mt19937 &random, double p) {
    return std::bernoulli_distribution(p)(random);
}

template <typename T> const T &pick(std::mt19937 &random, const std::vector<T> &choices) {
    return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)];
}

// Offsets that sit on and beside the edges of the hit squares (2 for a brick, 5 for the mother)
// and of the truncation.
const std::vector<float> kEdgeOffsets = {
    0.0f,        -0.0f,      0.5f,       1.0f,        -1.0f,      1.4f,      1.99f,
    -1.99f,      2.0f,       -2.0f,      2.01f,       3.0f,       4.99f,     -4.99f,
    5.0f,        -5.0f,      5.01f,      6.0f,        -6.0f,      0.999999f, 1.9999999f,
    -1.9999999f, 2.0000002f, 4.9999995f, -4.9999995f, 5.0000005f, 0.1f,      -0.1f};

// The brick list, head first.
std::vector<bricker *> brick_list(map &field) {
    std::vector<bricker *> list;
    for (bricker *b = field.brickers; b != nullptr; b = b->next) {
        list.push_back(b);
    }
    return list;
}

// A random field: bricks in every state, ordinary and mother, with the mother brick absent,
// first, buried in the list or alone; balls spread, heaped on bricks, on the edges of their
// squares or at odd values; the pass-through bonus off, on, or ending during the pass.
void build_random_state(std::mt19937 &random, int most_balls) {
    map &field = *g_game->map;
    player &paddle = *g_game->players[0];
    field.remaining = std::uniform_int_distribution<int>(-1, 150)(random);
    g_game->score = std::uniform_int_distribution<int>(0, 3000)(random) * 20;
    if (chance(random, 0.15)) {
        paddle.r = 30.0f;
    }

    const int mother_place =
        std::uniform_int_distribution<int>(0, 3)(random); // none, head, inside, alone
    const int brick_count =
        mother_place == 3 ? 0 : std::uniform_int_distribution<int>(0, 40)(random);
    const int mother_at = mother_place == 1 ? brick_count
                          : mother_place == 2
                              ? std::uniform_int_distribution<int>(0, brick_count)(random)
                              : -1;
    for (int i = 0; i <= brick_count; ++i) {
        if (i == mother_at || (mother_place == 3 && i == 0)) {
            bricker_mother_create(0.0f, 0.0f, 0.0f);
            bricker &mother = *field.brickers;
            if (chance(random, 0.1)) {
                mother.pos.y = uniform(random, -31.0f, 5.0f);
            }
        }
        if (i == brick_count) {
            break;
        }
        const float r = chance(random, 0.1)
                            ? uniform(random, 44.0f, 50.0f)
                            : static_cast<float>(std::uniform_int_distribution<int>(5, 24)(random));
        const float theta = static_cast<float>(std::uniform_int_distribution<int>(0, 359)(random));
        const float halo = chance(random, 0.85)  ? 1.0f
                           : chance(random, 0.9) ? uniform(random, 0.0f, 3.0f)
                                                 : 3e6f;
        bricker_create(r, theta, 0.0f, 0.5f, halo);
        bricker &brick = *field.brickers;
        switch (std::uniform_int_distribution<int>(0, 19)(random)) {
        case 0: // sinking
            brick.pos.y = uniform(random, halo, 29.0f);
            break;
        case 1: // hit and falling, some of it about to go
            brick.is_hit = 1;
            brick.pos.y = uniform(random, -31.0f, halo);
            break;
        case 2: // standing far below the plane, removed after its test
            brick.pos.y = uniform(random, -32.0f, -29.0f);
            break;
        case 3: // standing far off the field, where the numbers are large
            brick.pos.y = halo;
            brick.pos.x = pick(random, std::vector<float>{3e6f, -1e20f, 16777217.0f, 5e37f});
            break;
        default: // standing
            brick.pos.y = chance(random, 0.5) ? halo : uniform(random, 0.0f, halo);
            break;
        }
    }

    const std::vector<bricker *> bricks = brick_list(field);
    const int ball_count = std::uniform_int_distribution<int>(0, most_balls)(random);
    // Now and then every ball lies on one spot of one brick, as a split leaves them.
    const bricker *pile = !bricks.empty() && chance(random, 0.15) ? pick(random, bricks) : nullptr;
    for (int i = 0; i < ball_count; ++i) {
        vec3 pos{uniform(random, -48.0f, 48.0f), uniform(random, -31.0f, 1.0f),
                 uniform(random, -48.0f, 48.0f)};
        const int kind = std::uniform_int_distribution<int>(0, 9)(random);
        if (pile != nullptr) {
            pos.x = pile->pos.x + uniform(random, -1.0f, 1.0f);
            pos.z = pile->pos.z + uniform(random, -1.0f, 1.0f);
        } else if (!bricks.empty() && kind < 5) {
            // Heaped on a brick, often on the very edge of its square.
            const bricker &on = *pick(random, bricks);
            const bool edge = kind < 2;
            pos.x = on.pos.x + (edge ? pick(random, kEdgeOffsets) : uniform(random, -6.0f, 6.0f));
            pos.z = on.pos.z + (edge ? pick(random, kEdgeOffsets) : uniform(random, -6.0f, 6.0f));
        } else if (kind == 5 && i > 0) {
            // A split copy: on the same point as the previous ball.
            pos = field.rollers->pos;
        } else if (kind == 6) {
            const std::vector<float> odd = {std::numeric_limits<float>::quiet_NaN(),
                                            std::numeric_limits<float>::infinity(),
                                            -std::numeric_limits<float>::infinity(),
                                            1e30f,
                                            -1e30f,
                                            std::numeric_limits<float>::denorm_min(),
                                            16777216.0f};
            (chance(random, 0.5) ? pos.x : pos.z) = pick(random, odd);
        }
        const vec3 dir{uniform(random, -1.0f, 1.0f), 0.0f, uniform(random, -1.0f, 1.0f)};
        roller_create(10.0f, 0.0f, 0.0f, dir.x, dir.y, dir.z);
        roller &ball = *field.rollers;
        ball.pos = pos;
        if (chance(random, 0.1)) {
            const std::vector<float> radii = {0.0f,
                                              0.05f,
                                              1.0f,
                                              3.0f,
                                              7.5f,
                                              -2.0f,
                                              std::numeric_limits<float>::quiet_NaN(),
                                              std::numeric_limits<float>::infinity()};
            ball.radius = pick(random, radii);
        }
    }

    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 0:
    case 1:
        break; // pass-through off
    case 2:
        paddle.transverser_tick = 1000.0f; // on, and on for the whole pass
        g_clock.now = 2000;
        break;
    case 3:
        // On, and ending after a few readings of the clock: which touch ends it depends on
        // how many touches and falling bricks came first.
        paddle.transverser_tick = 1000.0f;
        g_clock.now = 6001 - std::uniform_int_distribution<std::uint32_t>(0, 12)(random);
        break;
    }
    g_clock.step = std::uniform_int_distribution<std::uint32_t>(0, 2)(random);
    g_game->last_tick = g_clock.now - std::uniform_int_distribution<std::uint32_t>(0, 120)(random);
}

TEST_F(BrickPairs, OneUpdateOfManyRandomFieldsMatchesTestingEveryPair) {
    int counted = 0;
    int ended = 0;
    for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
        const outcome o = expect_same_update(seed, [seed](std::mt19937 &random) {
            build_random_state(random, seed % 10 == 0 ? 600 : 60);
        });
        if (HasFailure()) {
            return; // the first field that parts is enough to look at
        }
        counted += o.counted ? 1 : 0;
        ended += o.pass_through_ended ? 1 : 0;
    }
    // The states are worth comparing: many have touches, and some end the bonus mid-pass.
    EXPECT_GT(counted, 1500);
    EXPECT_GT(ended, 100);
}

// A brick of the list whose neighbours, the mother brick included, lie far enough that a ball
// within 1 of it touches no other brick.
const bricker *lone_brick(const std::vector<bricker *> &bricks) {
    for (const bricker *brick : bricks) {
        if (brick->is_mother != 0) {
            continue;
        }
        const bool alone =
            std::none_of(bricks.begin(), bricks.end(), [brick](const bricker *other) {
                const float apart = other->is_mother != 0 ? 6.0f : 3.0f;
                return other != brick && std::fabs(other->pos.x - brick->pos.x) < apart &&
                       std::fabs(other->pos.z - brick->pos.z) < apart;
            });
        if (alone) {
            return brick;
        }
    }
    ADD_FAILURE() << "no brick stands alone";
    return bricks.front();
}

// The starting field with every brick standing and the limit of 4096 balls, spread over the
// field or all heaped in one place, as a held split key leaves them.
TEST_F(BrickPairs, TheFullFieldWith4096BallsMatchesTestingEveryPair) {
    struct row {
        const char *what;
        float spread; // balls lie within this of their centre, in x and in z
        bool pass_through;
    };
    const row rows[] = {
        {"spread over the field", 47.0f, false},
        {"heaped on the ring of bricks", 3.0f, false},
        {"heaped, passing through and ending", 3.0f, true},
        {"all on one spot, passing through and ending", 0.9f, true},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(c.what);
        const outcome o = expect_same_update(17, [this, &c](std::mt19937 &random) {
            build_starting_field();
            for (bricker *brick : bricks()) {
                brick->pos.y = std::fmin(brick->pos.y, brick->halo_radius);
            }
            const vec3 centre = c.spread < 10.0f ? lone_brick(bricks())->pos : vec3{};
            while (field().ball_count < kBallLimit) {
                add_ball({}, {uniform(random, -1.0f, 1.0f), 0.0f, uniform(random, -1.0f, 1.0f)});
            }
            for (roller *ball : balls()) { // the starting ball too
                ball->pos = {centre.x + uniform(random, -c.spread, c.spread), 0.4f,
                             centre.z + uniform(random, -c.spread, c.spread)};
            }
            if (c.pass_through) {
                paddle().transverser_tick = 1000.0f;
                g_clock.now = 5990;
                g_clock.step = 1;
            }
        });
        EXPECT_TRUE(o.counted);
        EXPECT_EQ(o.pass_through_ended, c.pass_through);
    }
}

// The grid's memory is taken in the first pass that needs it and kept: the steps after it take
// none, with one ball or with the limit of 4096 spread over the field.
TEST_F(BrickPairs, StepsTakeNoMemoryOnceTheFirstHasRun) {
    for (const int count : {1, kBallLimit}) {
        SCOPED_TRACE(count);
        TearDown();
        SetUp();
        build_starting_field();
        for (bricker *brick : bricks()) {
            brick->pos.y = std::fmin(brick->pos.y, brick->halo_radius);
        }
        std::mt19937 random(3);
        while (field().ball_count < count) {
            add_ball({uniform(random, -30.0f, 30.0f), 0.4f, uniform(random, -30.0f, 30.0f)},
                     {uniform(random, -1.0f, 1.0f), 0.0f, uniform(random, -1.0f, 1.0f)});
        }
        const std::vector<bricker *> all = bricks();
        const auto stand_again = [&all] { // so that every step tests them all
            for (bricker *brick : all) {
                brick->is_hit = 0;
                brick->pos.y = std::fmin(brick->pos.y, brick->halo_radius);
            }
        };
        g_clock.now = 1000;
        g_game->last_tick = 1000;
        g_clock.now += 16;
        // Each step's clock readings are taken as the runner takes them, into a record that keeps
        // its memory from pass to pass.
        platform_pass input;
        physics_update();
        platform_take_pass(input);
        const std::int32_t score = g_game->score;
        const std::size_t before = g_allocations;
        for (int step = 0; step < 50; ++step) {
            stand_again();
            g_clock.now += 16;
            physics_update();
            platform_take_pass(input);
        }
        EXPECT_EQ(g_allocations - before, 0u);
        if (count == kBallLimit) {
            EXPECT_GT(g_game->score, score + 50 * 20 * 100); // many hits in every step
        }
    }
}

// Whole play: the starting field with the ball split up to 1024 balls, the pass-through bonus
// taken now and then, run step by step; every step's bricks are updated one way in the first run
// and the other way in the second, and the two plays must never part.
TEST_F(BrickPairs, ALongSplitPlayNeverPartsFromTestingEveryPair) {
    std::vector<std::vector<std::uint32_t>> plays[2];
    for (int run = 0; run < 2; ++run) {
        TearDown();
        SetUp();
        build_starting_field();
        g_clock.now = 1000;
        g_game->last_tick = 1000;
        int most_balls = 0;
        for (int step = 0; step < 1500; ++step) {
            if (step >= 150 && step < 160) {
                bonus_split(); // 1024 balls, as the bricks have just come down
            }
            if (step % 300 == 200) {
                bonus_transverser();
            }
            if (step >= 400 && step % 97 == 0) {
                g_game->turn_inc = 1 - g_game->turn_inc; // the paddle swings, the balls spread
            }
            g_clock.now += 16;
            player_update(0);
            roller_update();
            if (g_game->ending != play_ending::none) {
                break; // every ball fell away
            }
            run == 0 ? bricker_update() : straightforward_brick_update();
            g_game->last_tick = g_clock.now;
            plays[run].push_back(digest());
            most_balls = std::max(most_balls, field().ball_count);
        }
        EXPECT_EQ(most_balls, 1024);
        EXPECT_GT(g_game->score, 200); // bricks were hit on the way
    }
    ASSERT_EQ(plays[0].size(), plays[1].size());
    for (std::size_t step = 0; step < plays[0].size(); ++step) {
        ASSERT_EQ(first_difference(plays[0][step], plays[1][step]), -1) << "step " << step;
    }
    EXPECT_GT(plays[0].size(), 300u);
}

} // namespace
} // namespace cirkulon::testing
