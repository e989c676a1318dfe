// renderer.cpp: the renderer chosen at start-up, its set-up in each play window, and the
// fall-back to the classic.
#include "render/renderer.hpp"

#include "platform/platform.hpp"
#include "render/graphic.hpp"
#include "render/overlay.hpp"
#include "render/renderer_internal.hpp"
#include "render/shader_program.hpp"
#include "render/shader_renderer.hpp"

#include <cstdio>
#include <string>

namespace cirkulon {

namespace {

// The frame's drawing, chosen once for the run: a record of plain functions, like the
// platform's hooks.
struct renderer {
    void (*draw_frame)();
};

// A GLES build (the browser's) has no classic: neither GL's fixed functions nor freeglut are
// there. Its renderer is the shader renderer whatever is asked, and the classic's drawing is
// never linked in.
#ifdef CIRKULON_GLES
constexpr renderer kClassic = {shader_renderer_draw_frame};
#else
constexpr renderer kClassic = {graphic_draw_frame};
#endif
constexpr renderer kShader = {shader_renderer_draw_frame};

struct renderer_choice {
    renderer_kind wanted = renderer_kind::classic;
    bool refused = false; // the shader renderer could not be had: told once, never tried again
    renderer_kind running = renderer_kind::classic;
    const renderer *draws = &kClassic;
};

renderer_choice g_choice;

} // namespace

std::optional<renderer_kind> renderer_named(std::string_view name) {
    if (name == "classic") {
        return renderer_kind::classic;
    }
    if (name == "shader") {
        return renderer_kind::shader;
    }
    return std::nullopt;
}

void renderer_choose(renderer_kind wanted) {
    g_choice.wanted = wanted;
}

renderer_kind renderer_running() {
    return g_choice.running;
}

void renderer_create(int fullscreen) {
    renderer_create_from(fullscreen, shader_renderer_sources());
}

#ifdef CIRKULON_GLES
void renderer_create_from(int fullscreen, const shader_sources &sources) {
    if (g_choice.wanted == renderer_kind::classic && !g_choice.refused) {
        std::fputs("cirkulon: the classic renderer is not there in a browser: the shader "
                   "renderer draws\n",
                   stderr);
        g_choice.refused = true; // said once
    }
    graphic_open_window(fullscreen);
    std::string why;
    if (!shader_renderer_create_from(sources, shader_program_prelude(), why)) {
        std::fprintf(stderr, "cirkulon: no shader renderer: %s\n", why.c_str());
        platform_exit(1);
    }
    renderer_use(renderer_kind::shader);
}
#else
void renderer_create_from(int fullscreen, const shader_sources &sources) {
    if (g_choice.wanted == renderer_kind::shader && !g_choice.refused) {
        graphic_open_window(fullscreen);
        std::string why;
        if (shader_renderer_create_from(sources, shader_program_prelude(), why)) {
            renderer_use(renderer_kind::shader);
            return;
        }
        std::fprintf(stderr, "cirkulon: no shader renderer: %s\n", why.c_str());
        g_choice.refused = true;
        renderer_use(renderer_kind::classic);
        graphic_init();
        graphic_warm_up();
        return;
    }
    renderer_use(renderer_kind::classic);
    graphic_create(fullscreen);
}
#endif

void renderer_draw_frame() {
    g_choice.draws->draw_frame();
}

void renderer_show_frame() {
    graphic_show_frame();
}

void renderer_display() {
    renderer_draw_frame();
    renderer_show_frame();
}

void renderer_use(renderer_kind kind) {
    g_choice.running = kind;
    g_choice.draws = kind == renderer_kind::shader ? &kShader : &kClassic;
    overlay_use_sink(kind == renderer_kind::shader ? shader_renderer_overlay_sink() : nullptr);
}

} // namespace cirkulon
