// sound_test.cpp: what plays for each happening, heard through the runner on the fake platform,
// and the mute, which is the player's alone and changes nothing in the game.
#include "sound/sound.hpp"

#include "failing_allocation.hpp"
#include "game_fixture.hpp"
#include "record/dump.hpp"
#include "sound/sound_internal.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace cirkulon::testing {
namespace {

constexpr int kRate = 44100;

class SoundTest : public ::testing::Test {
  protected:
    void SetUp() override { begin(sound_player_listener()); }
    void TearDown() override {
        release_game();
        fake_platform_remove();
    }

    void begin(const runner_listener &listener) {
        fake_platform_install();
        game_init();
        sound_choose({});
        sound_open_without_device(kRate);
        run_ = runner{};
        run_.listeners.push_back(listener);
        g_clock.now = 100;
        ASSERT_EQ(runner_start(run_), play_ending::none);
    }

    // One pass 10 ms after the last, with these events queued.
    play_ending pass(const std::vector<SDL_Event> &events = {}) {
        g_events.insert(g_events.end(), events.begin(), events.end());
        g_clock.now += 10;
        return runner_pass(run_);
    }

    // The sounds started since the mixer had started `after` voices, in the order they started.
    static std::vector<sound_id> started(std::uint64_t after = 0) {
        std::vector<std::pair<std::uint64_t, sound_id>> found;
        const sound_bank &bank = sound_bank_now();
        for (const sound_voice &voice : sound_mixer_now().voices) {
            if (voice.wave != nullptr && voice.order > after) {
                found.emplace_back(voice.order, static_cast<sound_id>(voice.wave - bank.data()));
            }
        }
        std::sort(found.begin(), found.end());
        std::vector<sound_id> ids;
        ids.reserve(found.size());
        for (const auto &[order, id] : found) {
            ids.push_back(id);
        }
        return ids;
    }

    runner run_;
};

// Each key's pass starts its own sound, and only that one.
TEST_F(SoundTest, EachKeyOfPlayIsHeard) {
    struct key_case {
        const char *name;
        std::vector<std::vector<SDL_Event>> passes;
        std::vector<sound_id> heard;
    };
    const key_case cases[] = {
        {"D", {{key_down(SDLK_d)}}, {sound_id::split}},
        {"F", {{key_down(SDLK_f)}}, {sound_id::transverser}},
        {"G", {{key_down(SDLK_g)}}, {sound_id::speed}},
        {"H", {{key_down(SDLK_h)}}, {sound_id::inverser}},
        {"Up", {{key_down(SDLK_UP)}}, {sound_id::bigger}},
        {"Down", {{key_down(SDLK_DOWN)}}, {sound_id::smaller}},
        {"P, then P again",
         {{key_down(SDLK_p)}, {key_up(SDLK_p)}, {key_down(SDLK_p)}},
         {sound_id::paused, sound_id::resumed}},
        {"two bonuses in one pass",
         {{key_down(SDLK_g), key_down(SDLK_UP)}},
         {sound_id::speed, sound_id::bigger}},
        {"Left and Right turn in silence",
         {{key_down(SDLK_LEFT), key_down(SDLK_RIGHT), key_up(SDLK_LEFT)}},
         {}},
    };
    for (const key_case &c : cases) {
        SCOPED_TRACE(c.name);
        release_game();
        fake_platform_remove();
        begin(sound_player_listener());
        for (const std::vector<SDL_Event> &events : c.passes) {
            ASSERT_EQ(pass(events), play_ending::none);
        }
        EXPECT_EQ(started(), c.heard);
    }
}

// A lost ball has its sound while others play on; the last one has the game's end instead.
TEST_F(SoundTest, TheLastBallLostSoundsLikeTheEnd) {
    ASSERT_EQ(pass({key_down(SDLK_d)}), play_ending::none);
    const std::uint64_t split = sound_mixer_now().started;
    // Beyond the ring a ball falls away: 10 ms more take it below the field.
    g_game->map->rollers->pos = {60.0f, -29.9f, 0.0f};
    ASSERT_EQ(pass(), play_ending::none);
    EXPECT_EQ(started(split), std::vector<sound_id>{sound_id::ball_lost});
    const std::uint64_t lost = sound_mixer_now().started;
    g_game->map->rollers->pos = {60.0f, -29.9f, 0.0f};
    ASSERT_EQ(pass(), play_ending::lost);
    EXPECT_EQ(started(lost), std::vector<sound_id>{sound_id::last_ball});
}

// At the ball limit D makes no copy: the refusal is heard, not the split.
TEST_F(SoundTest, ASplitAtTheLimitIsRefusedAloud) {
    for (int doubling = 0; doubling < 12; ++doubling) { // 1 ball to 4096
        ASSERT_EQ(pass({key_down(SDLK_d)}), play_ending::none);
    }
    const std::uint64_t before = sound_mixer_now().started;
    ASSERT_EQ(pass({key_down(SDLK_d)}), play_ending::none);
    const std::vector<sound_id> heard = started(before);
    EXPECT_NE(std::find(heard.begin(), heard.end(), sound_id::split_refused), heard.end());
    EXPECT_EQ(std::find(heard.begin(), heard.end(), sound_id::split), heard.end());
}

// The hits of one pass merge: one voice for each kind of sound, louder with the logarithm of
// its count, however many hits there were.
TEST_F(SoundTest, TheHitsOfAPassMergeIntoOneVoiceEach) {
    happening_list pass_of_crowd;
    for (int i = 0; i < 4096; ++i) {
        pass_of_crowd.push_back({.kind = happening_kind::brick_touched, .points = 20});
        pass_of_crowd.push_back({.kind = happening_kind::brick_bounce});
    }
    for (int i = 0; i < 64; ++i) {
        pass_of_crowd.push_back({.kind = happening_kind::paddle_bounce});
        pass_of_crowd.push_back({.kind = happening_kind::brick_touched});
    }
    pass_of_crowd.push_back({.kind = happening_kind::mother_counted, .points = 20});
    pass_of_crowd.push_back({.kind = happening_kind::bonus_ended});
    sound_player_listener().pass_ended(platform_pass{}, pass_of_crowd);
    const sound_mixer &mixer = sound_mixer_now();
    EXPECT_EQ(started(), (std::vector<sound_id>{sound_id::paddle, sound_id::brick_touched,
                                                sound_id::brick_counted, sound_id::mother,
                                                sound_id::bonus_over}));
    for (const sound_voice &voice : mixer.voices) {
        if (voice.wave == nullptr) {
            continue;
        }
        const auto id = static_cast<sound_id>(voice.wave - sound_bank_now().data());
        const float expected = id == sound_id::brick_counted                             ? 2.0f
                               : id == sound_id::paddle || id == sound_id::brick_touched ? 1.5f
                                                                                         : 1.0f;
        EXPECT_FLOAT_EQ(voice.gain, expected) << static_cast<int>(id);
    }
}

// M in play mutes and unmutes the player's sound, paused or not; a held M repeats, and its
// repeats change nothing; a recording's M means nothing to its viewer.
TEST_F(SoundTest, MInPlayTogglesThePlayersMuteOnly) {
    struct m_case {
        const char *name;
        std::vector<SDL_Event> events; // one pass
        bool muted;                    // after it
    };
    const m_case steps[] = {
        {"M pressed", {key_down(SDLK_m)}, true},
        {"M repeating as it is held", {key_down(SDLK_m), key_down(SDLK_m)}, true},
        {"M let go and pressed again", {key_up(SDLK_m), key_down(SDLK_m)}, false},
        {"a pause, and M pressed twice in it",
         {key_up(SDLK_m), key_down(SDLK_p), key_down(SDLK_m), key_up(SDLK_m), key_down(SDLK_m),
          key_up(SDLK_m)},
         false},
        {"M tapped in the pause", {key_down(SDLK_m), key_up(SDLK_m)}, true},
    };
    for (const m_case &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(pass(step.events), play_ending::none);
        EXPECT_EQ(sound_mixer_now().muted, step.muted);
    }
    EXPECT_EQ(g_game->paused, 1);
    EXPECT_EQ(started(), std::vector<sound_id>{sound_id::paused}); // M itself makes no sound

    release_game();
    fake_platform_remove();
    begin(sound_viewer_listener());
    ASSERT_EQ(pass({key_down(SDLK_m), key_down(SDLK_d)}), play_ending::none);
    EXPECT_FALSE(sound_mixer_now().muted);
    EXPECT_EQ(started(), std::vector<sound_id>{sound_id::split});
}

// M on the other screens (the title, the game over, the viewer's own keys) is heard as play's
// is: one key, held across the screens, whose repeats change nothing.
TEST_F(SoundTest, MOnTheOtherScreensIsHeardAsInPlay) {
    struct m_step {
        const char *name;
        bool in_play;
        SDL_Event event;
        bool muted; // after it
    };
    const m_step steps[] = {
        {"M pressed on the title", false, key_down(SDLK_m), true},
        {"its repeat", false, key_down(SDLK_m), true},
        {"let go", false, key_up(SDLK_m), true},
        {"pressed in play", true, key_down(SDLK_m), false},
        {"still held on the game over: a repeat", false, key_down(SDLK_m), false},
        {"let go there", false, key_up(SDLK_m), false},
        {"pressed again", false, key_down(SDLK_m), true},
    };
    for (const m_step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.in_play) {
            ASSERT_EQ(pass({step.event}), play_ending::none);
        } else {
            const std::optional<happening> mute = happenings_mute_key(step.event);
            ASSERT_TRUE(mute);
            sound_hear({*mute});
        }
        EXPECT_EQ(sound_mixer_now().muted, step.muted);
    }
    EXPECT_TRUE(started().empty()); // M itself makes no sound
    for (const SDL_Event &other :
         {key_down(SDLK_n), key_up(SDLK_SPACE), mouse_down(1, 0, 0), window_closed()}) {
        EXPECT_FALSE(happenings_mute_key(other)) << int{other.type};
    }
}

// The same play with sound and many presses of M, and without either: the game's state is the
// same to the bit, and the clock was read as often: sound reads no game clock.
TEST_F(SoundTest, SoundAndTheMuteChangeNothingInTheGame) {
    const std::vector<std::vector<SDL_Event>> passes = {
        {key_down(SDLK_d)}, {key_down(SDLK_g)}, {}, {key_down(SDLK_RIGHT)}, {key_down(SDLK_p)},
        {key_up(SDLK_p)},   {key_down(SDLK_p)}, {}, {key_up(SDLK_RIGHT)},   {key_down(SDLK_f)},
    };
    std::vector<std::string> dumps;
    std::vector<std::uint64_t> readings;
    for (const bool with_sound : {true, false}) {
        release_game();
        fake_platform_remove();
        begin(with_sound ? sound_player_listener() : runner_listener{});
        for (int round = 0; round < 30; ++round) {
            for (std::vector<SDL_Event> events : passes) {
                if (with_sound) {
                    events.insert(events.begin(), key_down(SDLK_m));
                    events.push_back(key_up(SDLK_m));
                }
                ASSERT_EQ(pass(events), play_ending::none);
            }
        }
        dumps.push_back(dump_state(g_clock.now));
        readings.push_back(g_clock.readings);
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    EXPECT_EQ(readings[0], readings[1]);
}

} // namespace
} // namespace cirkulon::testing
