// dump.cpp: writing the game state as JSON, every float to the bit.
#include "dump.hpp"

#include "bricker.hpp"
#include "game.hpp"
#include "map.hpp"
#include "player.hpp"
#include "roller.hpp"

#include <cmath>
#include <cstdio>

namespace cirkulon::replay {

namespace {

// Nine significant digits are enough for any 32-bit float to read back unchanged.
constexpr const char *kFloatFormat = "%.9g";

// The key goes out as it stands, with no escaping, so it must hold no quote, backslash or control
// character.
void put_key(std::string &out, const char *key) {
    out += '"';
    out += key;
    out += "\":";
}

// Like the other member writers, this leaves a comma behind, so members can be added in any order
// and close() deals with the last one.
void put_float(std::string &out, const char *key, float value) {
    put_key(out, key);
    out += json_float(value);
    out += ',';
}

void put_int(std::string &out, const char *key, long long value) {
    put_key(out, key);
    out += std::to_string(value);
    out += ',';
}

void put_floats(std::string &out, const char *key, float a, float b, float c) {
    put_key(out, key);
    out += '[' + json_float(a) + ',' + json_float(b) + ',' + json_float(c) + "],";
}

// Each object is written with a trailing comma after its last member; this closes it.
void close(std::string &out, char bracket) {
    // With members "{"a":1," becomes "{"a":1}", the comma overwritten by the bracket. An empty
    // list has no comma to replace, so "[" gets its bracket appended and gives "[]".
    if (!out.empty() && out.back() == ',') {
        out.back() = bracket;
    } else {
        out += bracket;
    }
}

void put_player(std::string &out, const player &paddle) {
    put_key(out, "player");
    out += '{';
    put_floats(out, "pos", paddle.pos.x, paddle.pos.y, paddle.pos.z);
    put_float(out, "r", paddle.r);
    put_float(out, "theta", paddle.theta);
    put_float(out, "phi", paddle.phi);
    put_float(out, "speed", paddle.speed);
    put_float(out, "width", paddle.width);
    put_float(out, "base_width", paddle.base_width);
    put_float(out, "transverser_tick", paddle.transverser_tick);
    put_float(out, "speed_tick", paddle.speed_tick);
    put_float(out, "spare_tick", paddle.spare_tick);
    put_float(out, "inverser_tick", paddle.inverser_tick);
    put_float(out, "size_tick", paddle.size_tick);
    // The first step turns the comma after size_tick into the brace; the next adds a new one to
    // part the player from the member that follows.
    close(out, '}');
    out += ',';
}

// An array element, so it has no key of its own; the trailing comma is for the next brick or for
// close().
void put_brick(std::string &out, const bricker &brick) {
    out += '{';
    put_floats(out, "pos", brick.pos.x, brick.pos.y, brick.pos.z);
    put_float(out, "r", brick.r);
    put_float(out, "theta", brick.theta);
    put_float(out, "phi", brick.phi);
    put_floats(out, "color", brick.color.r, brick.color.g, brick.color.b);
    put_float(out, "core_radius", brick.core_radius);
    put_float(out, "halo_radius", brick.halo_radius);
    put_float(out, "fall_speed", brick.fall_speed);
    put_int(out, "is_mother", brick.is_mother);
    put_int(out, "is_hit", brick.is_hit);
    close(out, '}');
    out += ',';
}

void put_ball(std::string &out, const roller &ball) {
    out += '{';
    put_floats(out, "pos", ball.pos.x, ball.pos.y, ball.pos.z);
    put_float(out, "r", ball.r);
    put_float(out, "theta", ball.theta);
    put_float(out, "phi", ball.phi);
    put_floats(out, "dir", ball.dir.x, ball.dir.y, ball.dir.z);
    put_float(out, "speed", ball.speed);
    put_float(out, "radius", ball.radius);
    close(out, '}');
    out += ',';
}

} // namespace

// JSON has no number for NaN or the infinities, so these become strings and a reader must accept
// both kinds. Negative zero keeps its sign, as -0.
std::string json_float(float value) {
    if (std::isnan(value)) {
        return "\"nan\"";
    }
    if (std::isinf(value)) {
        return value > 0 ? "\"inf\"" : "\"-inf\"";
    }
    // The longest text has 15 characters, such as -3.40282347e+38, so 32 bytes leave room to
    // spare.
    char text[32];
    std::snprintf(text, sizeof text, kFloatFormat, static_cast<double>(value));
    return text;
}

// Reads the running game through g_game, which must already have its map and first player, as they
// are dereferenced unchecked. Nothing in the game is changed.
std::string dump_state(std::uint32_t clock) {
    const game &record = *g_game;
    const map &field = *record.map;
    std::string out = "{";
    put_int(out, "clock", clock);
    put_int(out, "score", record.score);
    put_int(out, "last_tick", record.last_tick);
    put_int(out, "turn_inc", record.turn_inc);
    put_int(out, "turn_dec", record.turn_dec);
    put_int(out, "remaining", field.remaining);
    put_player(out, *record.players[0]);

    put_key(out, "bricks");
    out += '[';
    // Bricks come out in the order of their links, so the same bricks linked in another order give
    // a different dump.
    for (const bricker *brick = field.brickers; brick != nullptr; brick = brick->next) {
        put_brick(out, *brick);
    }
    close(out, ']');
    out += ',';

    put_key(out, "balls");
    out += '[';
    for (const roller *ball = field.rollers; ball != nullptr; ball = ball->next) {
        put_ball(out, *ball);
    }
    // No comma is added after this bracket, since balls are the last member; the next close()
    // therefore appends the final brace instead of replacing anything.
    close(out, ']');
    close(out, '}');
    return out;
}

} // namespace cirkulon::replay
