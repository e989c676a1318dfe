// menu_test.cpp: the title screen on SDL's headless video driver, driven by scripted events.
#include "bmp_file.hpp"
#include "fake_platform.hpp"
#include "game_fixture.hpp"
#include "platform/keys.hpp"
#include "platform/platform_window.hpp"
#include "platform/window.hpp"
#include "rules/game.hpp"
#include "screens/menu.hpp"
#include "screens/menu_internal.hpp"
#include "screens/title_picture.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace cirkulon::testing {
namespace {

namespace fs = std::filesystem;

struct rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};

// A small title picture: four coloured quarters, so a picture drawn upside down, mirrored or
// away from the top-left corner shows.
constexpr int kPictureWidth = 40;
constexpr int kPictureHeight = 30;
constexpr rgb kTopLeft{255, 0, 0};
constexpr rgb kTopRight{0, 255, 0};
constexpr rgb kBottomLeft{0, 0, 255};
constexpr rgb kBottomRight{255, 255, 255};

rgb picture_colour(int x, int y) {
    const bool right = x >= kPictureWidth / 2;
    const bool bottom = y >= kPictureHeight / 2;
    if (bottom) {
        return right ? kBottomRight : kBottomLeft;
    }
    return right ? kTopRight : kTopLeft;
}

// A BMP of the four quarters: 24 bits per pixel, or 8 bits through a four-colour palette.
std::vector<std::uint8_t> picture_bmp(int bits_per_pixel) {
    const std::vector<bmp_colour> palette{{kTopLeft.r, kTopLeft.g, kTopLeft.b},
                                          {kTopRight.r, kTopRight.g, kTopRight.b},
                                          {kBottomLeft.r, kBottomLeft.g, kBottomLeft.b},
                                          {kBottomRight.r, kBottomRight.g, kBottomRight.b}};
    std::vector<std::vector<std::uint8_t>> rows(kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y) {
        std::vector<std::uint8_t> &row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < kPictureWidth; ++x) {
            if (bits_per_pixel == 8) {
                const int index = (y >= kPictureHeight / 2 ? 2 : 0) + (x >= kPictureWidth / 2);
                row.push_back(static_cast<std::uint8_t>(index));
            } else {
                const rgb c = picture_colour(x, y);
                row.insert(row.end(), {c.b, c.g, c.r});
            }
        }
    }
    return bmp_file(kPictureWidth, bits_per_pixel, rows,
                    bits_per_pixel == 8 ? palette : std::vector<bmp_colour>{});
}

// Raised by the scripted queue once it has nothing left: the title screen was still waiting.
struct still_waiting {};

// What the queue saw at each poll: was the picture on the screen at that moment?
std::vector<bool> g_picture_at_poll;

std::uint32_t pixel_at(SDL_Surface *surface, int x, int y) {
    SDL_LockSurface(surface);
    const auto *row = static_cast<const std::uint8_t *>(surface->pixels) + y * surface->pitch;
    std::uint32_t pixel = 0;
    if (surface->format->BytesPerPixel == 2) {
        pixel = reinterpret_cast<const std::uint16_t *>(row)[x];
    } else if (surface->format->BytesPerPixel == 4) {
        pixel = reinterpret_cast<const std::uint32_t *>(row)[x];
    }
    SDL_UnlockSurface(surface);
    return pixel;
}

// The screen holds the picture's colour at (x, y), in the screen's own pixel format.
bool shows(SDL_Surface *screen, int x, int y, rgb c) {
    return pixel_at(screen, x, y) == SDL_MapRGB(screen->format, c.r, c.g, c.b);
}

bool shows_picture(SDL_Surface *screen) {
    for (const auto &[x, y] :
         {std::pair{0, 0}, std::pair{kPictureWidth - 1, 0}, std::pair{0, kPictureHeight - 1},
          std::pair{kPictureWidth - 1, kPictureHeight - 1}}) {
        if (!shows(screen, x, y, picture_colour(x, y))) {
            return false;
        }
    }
    return true;
}

struct surface_release {
    void operator()(SDL_Surface *surface) const { SDL_FreeSurface(surface); }
};
// The screen as the latest poll found it, before it blanked it.
std::unique_ptr<SDL_Surface, surface_release> g_seen;

// One event per call, like the fake queue, but it notes whether the picture was on the screen
// and keeps what the screen showed, then blanks it, so that only a new drawing shows again.
int scripted_poll(SDL_Event *event) {
    if (g_events.empty()) {
        throw still_waiting{};
    }
    SDL_Surface *screen = SDL_GetVideoSurface();
    g_picture_at_poll.push_back(shows_picture(screen));
    g_seen.reset(SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE));
    SDL_FillRect(screen, nullptr, 0);
    *event = g_events.front();
    g_events.pop_front();
    return 1;
}

std::uint32_t no_clock() {
    ADD_FAILURE() << "the title screen reads no clock";
    return 0;
}

SDL_Event motion(Uint16 x, Uint16 y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event of_type(Uint8 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

// Each test gets a game record, SDL's headless driver and a working directory of its own,
// holding the title picture unless the test removes it.
class TitleScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        // Before anything starts SDL; the game keeps a driver the user chose.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        fake_platform_install();
        platform_set_hooks({no_clock, scripted_poll, platform_current_hooks().exit});
        g_picture_at_poll.clear();
        game_init();
        previous_directory_ = fs::current_path();
        directory_ = fs::temp_directory_path() / ("cirkulon-menu-" + std::to_string(getpid()));
        fs::create_directories(directory_);
        fs::current_path(directory_);
        write_picture(24);
    }

    void TearDown() override {
        g_seen.reset();
        platform_window_choose({});
        g_events.clear();
        release_game();
        SDL_Quit();
        fake_platform_remove();
        fs::current_path(previous_directory_);
        fs::remove_all(directory_);
    }

    void write_picture(int bits_per_pixel) {
        write_bytes(directory_ / kMenuPicture, picture_bmp(bits_per_pixel));
    }

    void remove_picture() { fs::remove(directory_ / kMenuPicture); }

    // What the window holds now, as SDL has it.
    static SDL_Surface *screen() { return SDL_GetVideoSurface(); }
    // What the title showed when it last waited for an event.
    static SDL_Surface *seen() { return g_seen.get(); }

    // Runs the title loop over the scripted events and says how it ended.
    enum class outcome { started, quit, play_recording, still_waiting };
    outcome run(std::vector<SDL_Event> events) {
        g_events.assign(events.begin(), events.end());
        try {
            menu_show(score_table{});
            for (;;) {
                std::uint32_t wait_ms = 0;
                switch (menu_step(wait_ms)) {
                case menu_choice::none:
                    break;
                case menu_choice::play_recording:
                    return outcome::play_recording;
                case menu_choice::start:
                    return outcome::started;
                case menu_choice::quit:
                    return outcome::quit;
                }
            }
        } catch (const exit_called &) {
            ADD_FAILURE() << "the title screen ended the process";
            return outcome::quit;
        } catch (const still_waiting &) {
            return outcome::still_waiting;
        }
    }

    // The title screen's creation when it cannot load its picture: the exit status it asks
    // for (-1 if it does not exit) and what it printed on the error stream.
    struct refusal {
        int status;
        std::string printed;
    };
    static refusal create_without_picture() {
        ::testing::internal::CaptureStderr();
        int status = -1;
        try {
            menu_create(0);
        } catch (const exit_called &e) {
            status = e.status;
        }
        return {status, ::testing::internal::GetCapturedStderr()};
    }

    fs::path previous_directory_;
    fs::path directory_;
};

TEST_F(TitleScreen, OpensAPlain16BitWindowWithTheCaption) {
    menu_create(0);
    ASSERT_NE(g_game->menu, nullptr);
    ASSERT_NE(screen(), nullptr);
    char driver[32] = {};
    ASSERT_NE(SDL_VideoDriverName(driver, sizeof driver), nullptr);
    EXPECT_STREQ(driver, "dummy") << "the driver the user chose was replaced";
    EXPECT_EQ(screen()->w, 640);
    EXPECT_EQ(screen()->h, 480);
    EXPECT_EQ(screen()->format->BitsPerPixel, 16);
    EXPECT_EQ(screen()->flags & SDL_OPENGL, 0u);
    char *title = nullptr;
    char *icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    EXPECT_STREQ(title, "Cirkulon by Talmer & Vesk'");
    EXPECT_STREQ(icon, "");
    EXPECT_EQ(g_game->menu->image.width, kPictureWidth);
    EXPECT_EQ(g_game->menu->image.height, kPictureHeight);
}

// --fullscreen reaches the title screen too: the same plain 16-bit mode, full screen.
TEST_F(TitleScreen, TheFullScreenFlagAsksForTheFullScreenOnly) {
    menu_create(1);
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->format->BitsPerPixel, 16);
    EXPECT_EQ(screen()->flags & (SDL_FULLSCREEN | SDL_OPENGL), Uint32{SDL_FULLSCREEN});
}

// The picture stands at the top-left corner at its own size; the rest of the window stays
// black.
TEST_F(TitleScreen, ShowsThePictureAtTheTopLeftCorner) {
    menu_create(0);
    ASSERT_EQ(run({key_up(SDLK_SPACE)}), outcome::started);
    for (int y = 0; y < kPictureHeight; y += 3) {
        for (int x = 0; x < kPictureWidth; x += 3) {
            ASSERT_TRUE(shows(seen(), x, y, picture_colour(x, y))) << "at " << x << "," << y;
        }
    }
    EXPECT_EQ(pixel_at(seen(), kPictureWidth, 0), 0u);
    EXPECT_EQ(pixel_at(seen(), 0, kPictureHeight), 0u);
    EXPECT_EQ(pixel_at(seen(), 320, 240), 0u);
}

// An 8-bit picture brings its own palette: its colours are looked up as it loads, and the 16-bit
// title screen, which has no palette, shows them.
TEST_F(TitleScreen, APalettizedPictureLoadsAndShows) {
    write_picture(8);
    menu_create(0);
    for (const auto &[x, y] : {std::pair{0, 0}, std::pair{kPictureWidth - 1, kPictureHeight - 1}}) {
        const rgb c = picture_colour(x, y);
        EXPECT_EQ(g_game->menu->image.pixels[static_cast<std::size_t>(y * kPictureWidth + x)],
                  static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b))
            << x << "," << y;
    }
    EXPECT_EQ(screen()->format->palette, nullptr);
    ASSERT_EQ(run({key_up(SDLK_SPACE)}), outcome::started);
    EXPECT_TRUE(shows_picture(seen()));
    EXPECT_TRUE(shows(seen(), kPictureWidth / 2 - 1, kPictureHeight / 2 - 1, kTopLeft));
    EXPECT_TRUE(shows(seen(), kPictureWidth / 2, kPictureHeight / 2, kBottomRight));
}

// In SDL's own words for the file it cannot open, which name it.
TEST_F(TitleScreen, AMissingPictureIsReportedAndEndsTheProgram) {
    remove_picture();
    const refusal r = create_without_picture();
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(SDL_RWFromFile(kMenuPicture, "rb"), nullptr);
    const std::string sdl_words = SDL_GetError();
    EXPECT_NE(sdl_words.find(kMenuPicture), std::string::npos) << sdl_words;
    EXPECT_EQ(r.printed, "Impossible de charger menu.bmp: " + sdl_words + "\n");
}

TEST_F(TitleScreen, AFileThatIsNotABmpIsReportedToo) {
    std::ofstream(directory_ / kMenuPicture, std::ios::trunc) << "not a picture\n";
    const refusal r = create_without_picture();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.printed.rfind("Impossible de charger menu.bmp: ", 0), 0u) << r.printed;
}

struct press {
    Uint8 button;
    Uint16 x;
    Uint16 y;
};

// The start area is x 220..420, y 390..420, both bounds included, for the left button only.
TEST_F(TitleScreen, TheStartAreaTakesALeftPressOnItsCornersAndInside) {
    menu_create(0);
    for (const press p : {press{SDL_BUTTON_LEFT, 220, 390}, press{SDL_BUTTON_LEFT, 420, 420},
                          press{SDL_BUTTON_LEFT, 320, 405}, press{SDL_BUTTON_LEFT, 220, 420},
                          press{SDL_BUTTON_LEFT, 420, 390}}) {
        EXPECT_EQ(run({mouse_down(p.button, p.x, p.y), window_closed()}), outcome::started)
            << "left press at " << p.x << "," << p.y;
        EXPECT_EQ(g_events.size(), 1u) << "the event behind the press was taken";
    }
}

TEST_F(TitleScreen, PressesOutsideTheStartAreaOrWithAnotherButtonDoNothing) {
    menu_create(0);
    for (const press p :
         {press{SDL_BUTTON_LEFT, 219, 400}, press{SDL_BUTTON_LEFT, 421, 400},
          press{SDL_BUTTON_LEFT, 300, 389}, press{SDL_BUTTON_LEFT, 300, 421},
          press{SDL_BUTTON_LEFT, 0, 0}, press{SDL_BUTTON_RIGHT, 320, 405},
          press{SDL_BUTTON_MIDDLE, 320, 405}, press{SDL_BUTTON_RIGHT, 220, 390},
          press{SDL_BUTTON_MIDDLE, 420, 420}, press{SDL_BUTTON_WHEELUP, 320, 405}}) {
        EXPECT_EQ(run({mouse_down(p.button, p.x, p.y)}), outcome::still_waiting)
            << "button " << int{p.button} << " at " << p.x << "," << p.y;
    }
}

// The quit area is x 250..380, y 440..465, both bounds included, for any button.
TEST_F(TitleScreen, AnyButtonOnTheQuitAreaEndsTheProgram) {
    menu_create(0);
    for (const Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT,
                               SDL_BUTTON_WHEELUP, SDL_BUTTON_WHEELDOWN}) {
        for (const auto &[x, y] : {std::pair<Uint16, Uint16>{250, 440},
                                   {380, 465},
                                   {300, 450},
                                   {250, 465},
                                   {380, 440}}) {
            EXPECT_EQ(run({mouse_down(button, x, y), key_up(SDLK_SPACE)}), outcome::quit)
                << "button " << int{button} << " at " << x << "," << y;
            EXPECT_EQ(g_events.size(), 1u) << "the quit did not happen at the press";
        }
    }
}

TEST_F(TitleScreen, PressesJustOutsideTheQuitAreaDoNothing) {
    menu_create(0);
    for (const Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT}) {
        for (const auto &[x, y] :
             {std::pair<Uint16, Uint16>{249, 450}, {381, 450}, {300, 439}, {300, 466}}) {
            EXPECT_EQ(run({mouse_down(button, x, y)}), outcome::still_waiting)
                << "button " << int{button} << " at " << x << "," << y;
        }
    }
}

// Larger windows: the picture scaled by as much as the fitted 4:3 area, at its corner, and every
// press taken at its point of the picture. A press in the black bars does nothing, even where
// the unscaled areas would lie.
TEST_F(TitleScreen, ATwiceLargerWindowShowsThePictureScaledSmoothly) {
    platform_window_choose({1280, 960, window_mode::window});
    menu_create(0);
    ASSERT_EQ(screen()->w, 1280);
    ASSERT_EQ(screen()->h, 960);
    EXPECT_EQ(screen()->format->BitsPerPixel, 16);
    ASSERT_EQ(run({key_up(SDLK_SPACE)}), outcome::started);
    // Inside each quarter, its own colour; at the seams, a blend of both sides.
    for (const auto &[x, y] : {std::pair{2, 2}, std::pair{77, 2}, std::pair{2, 57},
                               std::pair{77, 57}, std::pair{30, 20}, std::pair{50, 40}}) {
        EXPECT_TRUE(shows(seen(), x, y, picture_colour(x / 2, y / 2))) << x << "," << y;
    }
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    SDL_GetRGB(pixel_at(seen(), 39, 10), seen()->format, &r, &g, &b);
    EXPECT_GT(r, 100) << "red and green meet at x 39-40";
    EXPECT_GT(g, 40);
    EXPECT_LT(g, 200);
    // The 40x30 picture covers 80x60; the rest stays black.
    EXPECT_EQ(pixel_at(seen(), 80, 0), 0u);
    EXPECT_EQ(pixel_at(seen(), 0, 60), 0u);
    EXPECT_EQ(pixel_at(seen(), 640, 480), 0u);
}

TEST_F(TitleScreen, InALargerWindowTheAreasAnswerAtTheirScaledPlaces) {
    struct row {
        int width;
        int height;
        press at;
        outcome expected;
    };
    const row rows[] = {
        // --scale 2: each area twice as far from the corner and twice as large.
        {1280, 960, {SDL_BUTTON_LEFT, 440, 780}, outcome::started},
        {1280, 960, {SDL_BUTTON_LEFT, 841, 841}, outcome::started},
        {1280, 960, {SDL_BUTTON_LEFT, 439, 800}, outcome::still_waiting},
        {1280, 960, {SDL_BUTTON_LEFT, 842, 800}, outcome::still_waiting},
        {1280, 960, {SDL_BUTTON_LEFT, 320, 405}, outcome::still_waiting}, // the 1x place
        {1280, 960, {SDL_BUTTON_RIGHT, 500, 880}, outcome::quit},
        {1280, 960, {SDL_BUTTON_RIGHT, 499, 880}, outcome::still_waiting},
        {1280, 960, {SDL_BUTTON_LEFT, 761, 931}, outcome::quit},
        // A wide window: the picture at 320..959, black bars beside it.
        {1280, 480, {SDL_BUTTON_LEFT, 540, 400}, outcome::started},
        {1280, 480, {SDL_BUTTON_LEFT, 620, 450}, outcome::quit},
        {1280,
         480,
         {SDL_BUTTON_LEFT, 300, 450},
         outcome::still_waiting}, // the bar, at QUIT's 1x place
        {1280, 480, {SDL_BUTTON_LEFT, 319, 400}, outcome::still_waiting},
        // Half size: a press lands on the picture pixel it covers.
        {320, 240, {SDL_BUTTON_LEFT, 110, 195}, outcome::started},
        {320, 240, {SDL_BUTTON_LEFT, 109, 195}, outcome::still_waiting},
        {320, 240, {SDL_BUTTON_LEFT, 125, 220}, outcome::quit},
    };
    for (const row &r : rows) {
        platform_window_choose({r.width, r.height, window_mode::window});
        menu_create(0);
        EXPECT_EQ(run({mouse_down(r.at.button, r.at.x, r.at.y)}), r.expected)
            << "in " << r.width << "x" << r.height << ", button " << int{r.at.button} << " at "
            << r.at.x << "," << r.at.y;
        g_events.clear();
        delete g_game->menu;
        g_game->menu = nullptr;
        SDL_Quit();
    }
}

// The smooth scaling itself, on pictures whose answer is known.
TEST(TitlePicture, ScalingKeepsFlatColoursAndAveragesWhenHalving) {
    // A checkerboard of black and white: halved, every pixel is the grey between, 127.5 rounded
    // half away from zero in each channel.
    const rgb_picture board{4, 2, {0xffffff, 0, 0xffffff, 0, 0, 0xffffff, 0, 0xffffff}};
    const rgb_picture half = menu_scale_picture(board, 2, 1);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(half.pixels, (std::vector<std::uint32_t>{0x808080, 0x808080}));
    // A flat colour stays that colour at any size, to the edges.
    constexpr std::uint32_t kFlat = 10 << 16 | 200 << 8 | 30;
    const rgb_picture flat{4, 2, std::vector<std::uint32_t>(8, kFlat)};
    const rgb_picture grown = menu_scale_picture(flat, 13, 7);
    ASSERT_EQ(grown.width, 13);
    ASSERT_EQ(grown.height, 7);
    EXPECT_EQ(grown.pixels, std::vector<std::uint32_t>(13 * 7, kFlat));
    // Each channel on its own: a red edge meeting a blue one blends to purple, none to green.
    const rgb_picture edge{2, 1, {0xff0000, 0x0000ff}};
    EXPECT_EQ(menu_scale_picture(edge, 1, 1).pixels, std::vector<std::uint32_t>{0x800080});
}

TEST_F(TitleScreen, SpaceStartsWhenReleasedNotWhilePressed) {
    menu_create(0);
    EXPECT_EQ(run({key_down(SDLK_SPACE), key_down(SDLK_SPACE)}), outcome::still_waiting);
    EXPECT_EQ(run({key_down(SDLK_SPACE), key_up(SDLK_SPACE), key_down(SDLK_a)}), outcome::started);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events.front().key.keysym.sym, SDLK_a);
}

TEST_F(TitleScreen, EscapeEndsTheProgramWhenPressedNotWhenReleased) {
    menu_create(0);
    EXPECT_EQ(run({key_up(SDLK_ESCAPE)}), outcome::still_waiting);
    EXPECT_EQ(run({key_down(SDLK_ESCAPE), key_up(SDLK_SPACE)}), outcome::quit);
    EXPECT_EQ(g_events.size(), 1u);
}

TEST_F(TitleScreen, OtherKeysDoNothing) {
    menu_create(0);
    for (const SDLKey key :
         {SDLK_a, SDLK_RETURN, SDLK_q, SDLK_LEFT, SDLK_RIGHT, SDLK_d, SDLK_KP_ENTER, SDLK_LSHIFT}) {
        EXPECT_EQ(run({key_down(key), key_up(key)}), outcome::still_waiting) << "key " << key;
    }
}

// A recording the platform was given (a page's drop) is played back from the title; a user
// event of any other code is nothing to the title.
TEST_F(TitleScreen, ARecordingGivenIsPlayedBack) {
    menu_create(0);
    SDL_Event given = of_type(SDL_USEREVENT);
    given.user.code = kUserPlayFile;
    SDL_Event other = given;
    other.user.code = kUserPlayFile + 1;
    EXPECT_EQ(run({other, given, key_up(SDLK_SPACE)}), outcome::play_recording);
    EXPECT_FALSE(g_game->menu->window_open) << "the playback's window takes the title's place";
    EXPECT_EQ(g_events.size(), 1u);
}

TEST_F(TitleScreen, ClosingTheWindowEndsTheProgram) {
    menu_create(0);
    EXPECT_EQ(run({window_closed(), key_up(SDLK_SPACE)}), outcome::quit);
    EXPECT_EQ(g_events.size(), 1u);
}

// Releases and motion, even over the two areas, and events of other kinds are ignored.
TEST_F(TitleScreen, ReleasesMotionAndOtherEventsDoNothing) {
    menu_create(0);
    EXPECT_EQ(run({mouse_up(SDL_BUTTON_LEFT, 320, 405), mouse_up(SDL_BUTTON_LEFT, 300, 450),
                   mouse_up(SDL_BUTTON_RIGHT, 300, 450), motion(320, 405), motion(300, 450),
                   of_type(SDL_ACTIVEEVENT), of_type(SDL_VIDEOEXPOSE), of_type(SDL_VIDEORESIZE),
                   of_type(SDL_USEREVENT)}),
              outcome::still_waiting);
}

// The title draws its picture once before it waits, and then only when the window needs it:
// exposed, resized, or back in front or in view. Events are taken one at a time, in order.
TEST_F(TitleScreen, DrawsOnceAndAgainOnlyWhenTheWindowNeedsIt) {
    menu_create(0);
    ASSERT_EQ(run({motion(10, 10), key_down(SDLK_a), of_type(SDL_VIDEOEXPOSE),
                   mouse_down(SDL_BUTTON_RIGHT, 320, 405), window_activation(1, SDL_APPINPUTFOCUS),
                   window_activation(0, SDL_APPACTIVE), window_activation(1, SDL_APPMOUSEFOCUS),
                   of_type(SDL_VIDEORESIZE), key_up(SDLK_SPACE), window_closed()}),
              outcome::started);
    EXPECT_EQ(g_picture_at_poll,
              (std::vector<bool>{true, false, false, true, false, true, false, false, true}));
    EXPECT_EQ(g_events.size(), 1u);
}

// After play, the title shows again in its own window in place of play's: play's window took
// the title's screen, so the title opens its mode anew and draws the picture in it.
TEST_F(TitleScreen, ComesBackInItsOwnWindowAfterPlay) {
    menu_create(0);
    ASSERT_EQ(run({key_up(SDLK_SPACE)}), outcome::started);
    EXPECT_FALSE(g_game->menu->window_open) << "play's window takes the title's place";
    // Play's window, as far as the title can tell: another mode of the same window (the dummy
    // driver has no OpenGL to give play's own).
    ASSERT_NE(SDL_SetVideoMode(640, 480, 32, SDL_SWSURFACE), nullptr);
    g_picture_at_poll.clear();
    ASSERT_EQ(run({key_down(SDLK_ESCAPE)}), outcome::quit);
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->format->BitsPerPixel, 16);
    EXPECT_EQ(g_picture_at_poll, (std::vector<bool>{true}));
}

} // namespace
} // namespace cirkulon::testing
