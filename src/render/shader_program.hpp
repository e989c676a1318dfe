// shader_program.hpp: GLSL programs built from sources written once for desktop GL 2.0 and for
// OpenGL ES 2.0 / WebGL 1.
#pragma once

#include <string>

namespace cirkulon {

// The lines put before every source: "#version 110" on the desktop; on OpenGL ES 2.0 and
// WebGL 1, GLSL ES 1.00 with the extension of per-pixel depth and a precision. Either way
// FRAG_DEPTH names the fragment's depth.
constexpr const char *kDesktopPrelude = "#version 110\n"
                                        "#define FRAG_DEPTH gl_FragDepth\n";
constexpr const char *kEmbeddedPrelude = "#version 100\n"
                                         "#extension GL_EXT_frag_depth : enable\n"
                                         "precision highp float;\n"
                                         "#define FRAG_DEPTH gl_FragDepthEXT\n";

// The prelude of this build: the embedded one where CIRKULON_GLES is defined.
const char *shader_program_prelude();

// What a program is built from: its two sources, lines of #define put before both (or ""), and
// the attributes of its vertices, bound in that order from location 0 before the link.
struct shader_program_parts {
    const char *prelude; // shader_program_prelude(), or another to check the sources against
    const char *vertex_source;
    const char *fragment_source;
    const char *defines;
    const char *const *attributes;
    int attribute_count;
};

// A linked program, or 0 with why it failed, on one line ("the fragment shader does not
// compile: 0:12(3): error: ...").
unsigned shader_program_build(const shader_program_parts &parts, std::string &why);

} // namespace cirkulon
