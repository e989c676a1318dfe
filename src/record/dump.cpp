// dump.cpp: writing the game state as JSON, every float to the bit.
#include "record/dump.hpp"

#include "rules/bricker.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace cirkulon {

namespace {

// Nine significant digits are enough for any 32-bit float to read back unchanged.
constexpr const char *kFloatFormat = "%.9g";

// A 32-bit float as JSON that reads back as the same float: %.9g, "-0" for negative zero, and
// the strings "nan", "inf" and "-inf" for what is not a finite number.
std::string dump_float(float value) {
    if (std::isnan(value)) {
        return "\"nan\"";
    }
    if (std::isinf(value)) {
        return value > 0 ? "\"inf\"" : "\"-inf\"";
    }
    char text[32];
    std::snprintf(text, sizeof text, kFloatFormat, static_cast<double>(value));
    return text;
}

// An object's members, each followed by a comma; close() turns the last comma into the bracket.
void put(std::string &out, const char *key, const std::string &value) {
    out += '"';
    out += key;
    out += "\":";
    out += value;
    out += ',';
}

void put(std::string &out, const char *key, float value) {
    put(out, key, dump_float(value));
}

void put(std::string &out, const char *key, long long value) {
    put(out, key, std::to_string(value));
}

void put(std::string &out, const char *key, std::initializer_list<float> values) {
    std::string list = "[";
    for (const float value : values) {
        list += dump_float(value);
        list += ',';
    }
    list.back() = ']';
    put(out, key, list);
}

void close(std::string &out, char bracket) {
    if (!out.empty() && out.back() == ',') {
        out.back() = bracket;
    } else {
        out += bracket;
    }
}

// The polar placement that the paddle, the bricks and the balls share.
void put_placement(std::string &out, const vec3 &pos, float r, float theta, float phi) {
    put(out, "pos", {pos.x, pos.y, pos.z});
    put(out, "r", r);
    put(out, "theta", theta);
    put(out, "phi", phi);
}

std::string player_object(const player &paddle) {
    std::string out = "{";
    put_placement(out, paddle.pos, paddle.r, paddle.theta, paddle.phi);
    put(out, "speed", paddle.speed);
    put(out, "width", paddle.width);
    put(out, "base_width", paddle.base_width);
    put(out, "transverser_tick", paddle.transverser_tick);
    put(out, "speed_tick", paddle.speed_tick);
    put(out, "spare_tick", paddle.spare_tick);
    put(out, "inverser_tick", paddle.inverser_tick);
    put(out, "size_tick", paddle.size_tick);
    close(out, '}');
    return out;
}

void put_brick(std::string &out, const bricker &brick) {
    out += '{';
    put_placement(out, brick.pos, brick.r, brick.theta, brick.phi);
    put(out, "color", {brick.color.r, brick.color.g, brick.color.b});
    put(out, "core_radius", brick.core_radius);
    put(out, "halo_radius", brick.halo_radius);
    put(out, "fall_speed", brick.fall_speed);
    put(out, "is_mother", static_cast<long long>(brick.is_mother));
    put(out, "is_hit", static_cast<long long>(brick.is_hit));
    close(out, '}');
    out += ',';
}

void put_ball(std::string &out, const roller &ball) {
    out += '{';
    put_placement(out, ball.pos, ball.r, ball.theta, ball.phi);
    put(out, "dir", {ball.dir.x, ball.dir.y, ball.dir.z});
    put(out, "speed", ball.speed);
    put(out, "radius", ball.radius);
    close(out, '}');
    out += ',';
}

} // namespace

std::string dump_state(std::uint32_t clock, dump_form form) {
    const game &record = *g_game;
    const map &field = *record.map;
    std::string out = "{";
    put(out, "clock", static_cast<long long>(clock));
    put(out, "score", static_cast<long long>(record.score));
    put(out, "last_tick", static_cast<long long>(record.last_tick));
    put(out, "turn_inc", static_cast<long long>(record.turn_inc));
    put(out, "turn_dec", static_cast<long long>(record.turn_dec));
    if (form == dump_form::full) {
        put(out, "paused", static_cast<long long>(record.paused));
        put(out, "pause_tick", static_cast<long long>(record.pause_tick));
        put(out, "pause_held", static_cast<long long>(record.pause_held));
        put(out, "start_tick", static_cast<long long>(record.start_tick));
    }
    put(out, "remaining", static_cast<long long>(field.remaining));
    put(out, "player", player_object(*record.players[0]));

    out += "\"bricks\":[";
    for (const bricker *brick = field.brickers; brick != nullptr; brick = brick->next) {
        put_brick(out, *brick);
    }
    close(out, ']');
    out += ',';

    out += "\"balls\":[";
    for (const roller *ball = field.rollers; ball != nullptr; ball = ball->next) {
        put_ball(out, *ball);
    }
    close(out, ']');
    close(out, '}');
    return out;
}

} // namespace cirkulon
