// shader_renderer_internal.hpp: the shader renderer's GLSL sources, open to the tests, which
// build it from broken ones.
#pragma once

#include <string>

namespace cirkulon {

struct shader_sources {
    const char *sphere_vertex;
    const char *sphere_fragment;
    const char *flat_vertex;
    const char *flat_fragment;
    const char *words_vertex;
    const char *words_fragment;
};

// The sources the game builds its programs from.
shader_sources shader_renderer_sources();

// shader_renderer_create from the given sources, each after the given prelude (the build's own
// is shader_program_prelude()).
bool shader_renderer_create_from(const shader_sources &sources, const char *prelude,
                                 std::string &why);

} // namespace cirkulon
