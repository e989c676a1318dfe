// renderer_internal.hpp: the renderer's set-up from given shader sources, open to the tests,
// which check the fall-back to the classic with a source that does not compile.
#pragma once

#include "render/shader_renderer_internal.hpp"

namespace cirkulon {

// renderer_create with the shader renderer built from these sources.
void renderer_create_from(int fullscreen, const shader_sources &sources);

} // namespace cirkulon
