// shader_program.cpp: compiling and linking the shader renderer's programs, with their errors
// told on one line.
#include "render/shader_program.hpp"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

namespace cirkulon {

namespace {

// Desktop GL 2.0 has gl_FragDepth in GLSL 1.10; ES 2.0 needs EXT_frag_depth for it.
#ifdef CIRKULON_GLES
constexpr const char *kPrelude = kEmbeddedPrelude;
#else
constexpr const char *kPrelude = kDesktopPrelude;
#endif

// The first line of a log, without its end: the error says where, and the rest repeats it.
std::string first_line(std::string log) {
    const std::size_t end = log.find_first_of("\r\n");
    if (end != std::string::npos) {
        log.resize(end);
    }
    return log.empty() ? "no log" : log;
}

std::string shader_log(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return first_line(log.data());
}

std::string program_log(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length) + 1, '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    return first_line(log.data());
}

GLuint compiled(GLenum kind, const shader_program_parts &parts, const char *source,
                std::string &why) {
    const GLuint shader = glCreateShader(kind);
    if (shader == 0) {
        why = "no shader object";
        return 0;
    }
    const char *pieces[] = {parts.prelude, parts.defines, source};
    glShaderSource(shader, 3, pieces, nullptr);
    glCompileShader(shader);
    GLint done = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &done);
    if (done != GL_TRUE) {
        why = std::string(kind == GL_VERTEX_SHADER ? "the vertex" : "the fragment") +
              " shader does not compile: " + shader_log(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

const char *shader_program_prelude() {
    return kPrelude;
}

unsigned shader_program_build(const shader_program_parts &parts, std::string &why) {
    const GLuint vertex = compiled(GL_VERTEX_SHADER, parts, parts.vertex_source, why);
    if (vertex == 0) {
        return 0;
    }
    const GLuint fragment = compiled(GL_FRAGMENT_SHADER, parts, parts.fragment_source, why);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    for (int i = 0; i < parts.attribute_count; ++i) {
        glBindAttribLocation(program, static_cast<GLuint>(i), parts.attributes[i]);
    }
    glLinkProgram(program);
    // The program keeps what it needs; the shaders go with it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        why = "the program does not link: " + program_log(program);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace cirkulon
