// shader_renderer.cpp: the frame drawn by GLSL programs: spheres as quads lit per pixel, the
// paddle, and the overlay's panels and words as textured quads.
#include "render/shader_renderer.hpp"

#include "platform/window.hpp"
#include "render/bonus_display.hpp"
#include "render/camera.hpp"
#include "render/field_display_internal.hpp"
#include "render/graphic.hpp"
#include "render/matrix.hpp"
#include "render/pause_display.hpp"
#include "render/shader_program.hpp"
#include "render/shader_renderer_internal.hpp"
#include "render/text.hpp"
#include "rules/bricker.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <numbers>
#include <span>
#include <vector>

namespace cirkulon {

namespace {

// A sphere seen from the eye (the origin of the view) is a disc inside the cone of its tangent
// rays: one quad across that cone, in front of the sphere, holds every pixel of it. Each pixel
// then finds where its ray meets the sphere: the balls keep the nearest point, with its depth;
// a brick's halo and core are drawn through everything, added to the frame behind them, so
// the pixel lights both the near and the far side, as the classic's spheres draw both their
// front and their back faces.
constexpr const char *kSphereVertex = R"(
attribute vec3 a_centre;
attribute float a_radius;
attribute vec2 a_corner;
attribute vec4 a_colour;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform float u_near;
varying vec3 v_point;
varying vec3 v_centre;
varying float v_radius;
varying vec4 v_colour;
void main() {
    vec3 centre = (u_view * vec4(a_centre, 1.0)).xyz;
    float distance = length(centre);
    v_centre = centre;
    v_radius = a_radius;
    v_colour = a_colour;
    v_point = vec3(0.0);
    if (distance <= a_radius * 1.0001) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        return;
    }
    vec3 axis = centre / distance;
    vec3 helper = abs(axis.y) > 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
    vec3 across = normalize(cross(helper, axis));
    vec3 upward = cross(axis, across);
    float along = max(distance - a_radius, u_near * 1.001);
    float spread = along * a_radius / sqrt(distance * distance - a_radius * a_radius);
    vec3 point = axis * along + (across * a_corner.x + upward * a_corner.y) * spread;
    v_point = point;
    gl_Position = u_projection * vec4(point, 1.0);
}
)";

constexpr const char *kSphereFragment = R"(
uniform mat4 u_projection;
uniform vec3 u_light;
uniform float u_ambient;
uniform float u_diffuse;
varying vec3 v_point;
varying vec3 v_centre;
varying float v_radius;
varying vec4 v_colour;

// GL's light of one vertex: the scene's and the light's ambient, and the diffuse light
// from the light's position; no attenuation, no highlight.
float lit(vec3 point) {
    vec3 normal = (point - v_centre) / v_radius;
    vec3 towards = normalize(u_light - point);
    return u_ambient + u_diffuse * max(dot(normal, towards), 0.0);
}

// The window depth from -1 to 1, or 2 for a point outside the near and far planes.
float depth_of(vec3 point) {
    vec4 clip = u_projection * vec4(point, 1.0);
    if (clip.w <= 0.0) {
        return 2.0;
    }
    return clip.z / clip.w;
}

void main() {
    vec3 ray = normalize(v_point);
    float middle = dot(ray, v_centre);
    float squared = middle * middle - (dot(v_centre, v_centre) - v_radius * v_radius);
    if (squared < 0.0) {
        discard;
    }
    float half_chord = sqrt(squared);
    vec3 near_point = ray * (middle - half_chord);
    float near_depth = depth_of(near_point);
#ifdef BOTH_SIDES
    vec3 far_point = ray * (middle + half_chord);
    float far_depth = depth_of(far_point);
    float light = 0.0;
    if (abs(near_depth) <= 1.0) {
        light += lit(near_point);
    }
    if (abs(far_depth) <= 1.0) {
        light += lit(far_point);
    }
    gl_FragColor = vec4(v_colour.rgb * (v_colour.a * light), 1.0);
#else
    if (abs(near_depth) > 1.0) {
        discard;
    }
    FRAG_DEPTH = near_depth * 0.5 + 0.5;
    gl_FragColor = vec4(min(v_colour.rgb * lit(near_point), 1.0), v_colour.a);
#endif
}
)";

constexpr const char *kFlatVertex = R"(
attribute vec3 a_position;
attribute vec4 a_colour;
uniform mat4 u_matrix;
varying vec4 v_colour;
void main() {
    v_colour = a_colour;
    gl_Position = u_matrix * vec4(a_position, 1.0);
}
)";

constexpr const char *kFlatFragment = R"(
varying vec4 v_colour;
void main() {
    gl_FragColor = v_colour;
}
)";

constexpr const char *kWordsVertex = R"(
attribute vec2 a_position;
attribute vec2 a_texcoord;
varying vec2 v_texcoord;
void main() {
    v_texcoord = a_texcoord;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// Pixels the words do not cover are left alone, to the bit.
constexpr const char *kWordsFragment = R"(
uniform sampler2D u_words;
varying vec2 v_texcoord;
void main() {
    vec4 colour = texture2D(u_words, v_texcoord);
    if (colour.a == 0.0) {
        discard;
    }
    gl_FragColor = colour;
}
)";

constexpr const char *kSphereAttributes[] = {"a_centre", "a_radius", "a_corner", "a_colour"};
constexpr const char *kFlatAttributes[] = {"a_position", "a_colour"};
constexpr const char *kWordsAttributes[] = {"a_position", "a_texcoord"};
constexpr int kMostAttributes = 4;

// A sphere's quad: two triangles of its corners, each vertex the centre, the radius, the corner
// and the colour.
constexpr std::array<std::array<float, 2>, 6> kCorners = {
    {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}};
constexpr int kFlatFloats = 7; // position and colour
constexpr int kWordsFloats = 4;

// The classic's ball, halo and core colours, and the field units beyond a ball's radius that
// a ball must lie outside the view by to be left out, as the classic leaves it out.
constexpr std::array<float, 4> kBallColour = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kHaloAlpha = 0.3f;
constexpr float kCoreAlpha = 0.5f;
constexpr double kViewMargin = 1.0;

// The classic's spheres are polyhedra inside the sphere, of 10 slices and 10 stacks for a ball
// and 10 by 4 for a brick: seen from the eye's height they cover less than the sphere's disc.
// Each is drawn here as the sphere that covers about as much, a little smaller than the true one.
constexpr float kBallOutline = 0.98f;
constexpr float kBrickOutline = 0.94f;

// The paddle: a box on the ring, its faces' heights and depth as the classic has them.
constexpr float kBoxDepth = 1.0f;
constexpr float kBoxBottom = 0.4f;
constexpr float kBoxTop = 1.1f;

// The counters above the field centre.
constexpr float kRemainingHeight = 23.0f;
constexpr float kScoreHeight = 25.0f;

// The eye of the start-up view, which places the first frame's light.
constexpr std::array<double, 3> kStartEye = {5.0, 5.0, -5.0};

struct sphere_program {
    GLuint program;
    GLint view;
    GLint projection;
    GLint near_plane;
    GLint light;
    GLint ambient;
    GLint diffuse;
};

// What the renderer keeps in the play window's context, made again for every play window.
struct shader_state {
    sphere_program balls;
    sphere_program bricks;
    GLuint flat;
    GLint flat_matrix;
    GLuint words;
    GLint words_sampler;
    GLuint buffer;
    GLuint texture;
    matrix4 projection;
    matrix4 previous_view; // the light stands where the last frame's view placed it
    std::array<int, 4> viewport;
    std::vector<float> spheres;
    std::vector<float> flat_vertices;
};

shader_state g_shader{};

void attribute_arrays(int count, const int *sizes) {
    GLsizei stride = 0;
    for (int i = 0; i < count; ++i) {
        stride += sizes[i];
    }
    std::size_t offset = 0;
    for (int i = 0; i < kMostAttributes; ++i) {
        if (i < count) {
            glEnableVertexAttribArray(static_cast<GLuint>(i));
            // From a bound buffer, GL takes the offset into it in the place of a pointer.
            const auto *from = reinterpret_cast<const void *>( // NOLINT(performance-no-int-to-ptr)
                offset * sizeof(float));
            glVertexAttribPointer(static_cast<GLuint>(i), sizes[i], GL_FLOAT, GL_FALSE,
                                  stride * static_cast<GLsizei>(sizeof(float)), from);
            offset += static_cast<std::size_t>(sizes[i]);
        } else {
            glDisableVertexAttribArray(static_cast<GLuint>(i));
        }
    }
}

void upload(std::span<const float> floats) {
    glBindBuffer(GL_ARRAY_BUFFER, g_shader.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats.size_bytes()), floats.data(),
                 GL_STREAM_DRAW);
}

std::array<float, 16> to_floats(const matrix4 &m) {
    std::array<float, 16> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<float>(m[i]);
    }
    return out;
}

void push_sphere(std::vector<float> &out, const vec3 &centre, float radius,
                 const std::array<float, 4> &colour) {
    for (const std::array<float, 2> &corner : kCorners) {
        out.insert(out.end(), {centre.x, centre.y, centre.z, radius, corner[0], corner[1],
                               colour[0], colour[1], colour[2], colour[3]});
    }
}

bool build_sphere(const shader_sources &sources, const char *prelude, const char *defines,
                  sphere_program &out, std::string &why) {
    out.program = shader_program_build(
        {prelude, sources.sphere_vertex, sources.sphere_fragment, defines, kSphereAttributes, 4},
        why);
    if (out.program == 0) {
        return false;
    }
    out.view = glGetUniformLocation(out.program, "u_view");
    out.projection = glGetUniformLocation(out.program, "u_projection");
    out.near_plane = glGetUniformLocation(out.program, "u_near");
    out.light = glGetUniformLocation(out.program, "u_light");
    out.ambient = glGetUniformLocation(out.program, "u_ambient");
    out.diffuse = glGetUniformLocation(out.program, "u_diffuse");
    return true;
}

// The spheres [first, first + count) of the uploaded buffer, through one of the programs.
void draw_spheres(const sphere_program &use, const matrix4 &view,
                  const std::array<double, 4> &light, std::size_t first, std::size_t count) {
    if (count == 0) {
        return;
    }
    glUseProgram(use.program);
    const std::array<float, 16> view_floats = to_floats(view);
    const std::array<float, 16> projection_floats = to_floats(g_shader.projection);
    glUniformMatrix4fv(use.view, 1, GL_FALSE, view_floats.data());
    glUniformMatrix4fv(use.projection, 1, GL_FALSE, projection_floats.data());
    glUniform1f(use.near_plane, static_cast<float>(kNearPlane));
    glUniform3f(use.light, static_cast<float>(light[0]), static_cast<float>(light[1]),
                static_cast<float>(light[2]));
    // The material is the colour itself: the scene's ambient and the light's, then its diffuse.
    glUniform1f(use.ambient, kSceneAmbient[0] + kLightAmbient[0]);
    glUniform1f(use.diffuse, kLightDiffuse[0]);
    constexpr int kSizes[] = {3, 1, 2, 4};
    attribute_arrays(4, kSizes);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first * kCorners.size()),
                 static_cast<GLsizei>(count * kCorners.size()));
}

void draw_flat(const std::vector<float> &vertices, const matrix4 &matrix) {
    upload(vertices);
    glUseProgram(g_shader.flat);
    const std::array<float, 16> floats = to_floats(matrix);
    glUniformMatrix4fv(g_shader.flat_matrix, 1, GL_FALSE, floats.data());
    constexpr int kSizes[] = {3, 4};
    attribute_arrays(2, kSizes);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / kFlatFloats));
}

// A quad of one colour, its corners given in the order of a GL_QUADS face.
void push_face(std::vector<float> &out, const std::array<std::array<double, 3>, 4> &corners,
               const std::array<float, 4> &colour) {
    for (const int i : {0, 1, 2, 0, 2, 3}) {
        out.insert(out.end(),
                   {static_cast<float>(corners[i][0]), static_cast<float>(corners[i][1]),
                    static_cast<float>(corners[i][2]), colour[0], colour[1], colour[2], colour[3]});
    }
}

void unbind();

void panel_to_sink(double left, double bottom, double right, double top, float alpha) {
    const auto x = [](double picture) { return picture / kPictureWidth * 2.0 - 1.0; };
    const auto y = [](double picture) { return picture / kPictureHeight * 2.0 - 1.0; };
    std::vector<float> &quad = g_shader.flat_vertices;
    quad.clear();
    push_face(quad,
              {{{x(left), y(bottom), 0.0},
                {x(right), y(bottom), 0.0},
                {x(right), y(top), 0.0},
                {x(left), y(top), 0.0}}},
              {0.0f, 0.0f, 0.0f, alpha});
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_flat(quad, matrix_identity());
    unbind();
}

void words_to_sink(int left, int bottom, int width, int height, const std::uint8_t *rgba) {
    const std::array<int, 4> at = g_shader.viewport;
    const auto x = [at](int window) {
        return static_cast<float>(static_cast<double>(window - at[0]) / at[2] * 2.0 - 1.0);
    };
    const auto y = [at](int window) {
        return static_cast<float>(static_cast<double>(window - at[1]) / at[3] * 2.0 - 1.0);
    };
    glBindTexture(GL_TEXTURE_2D, g_shader.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const float x0 = x(left);
    const float x1 = x(left + width);
    const float y0 = y(bottom);
    const float y1 = y(bottom + height);
    const std::array<float, 24> quad = {x0, y0, 0.0f, 0.0f, x1, y0, 1.0f, 0.0f, x1, y1, 1.0f, 1.0f,
                                        x0, y0, 0.0f, 0.0f, x1, y1, 1.0f, 1.0f, x0, y1, 0.0f, 1.0f};
    upload(quad);
    glUseProgram(g_shader.words);
    glUniform1i(g_shader.words_sampler, 0);
    constexpr int kSizes[] = {2, 2};
    attribute_arrays(2, kSizes);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quad.size() / kWordsFloats));
    unbind();
}

constexpr overlay_sink kSink = {panel_to_sink, words_to_sink};

// GL's light on the paddle. The classic gives its faces no normal: they are lit with the one
// the last sphere drawn left current, which faces away from the light, so they take the
// ambient light alone, each channel no more than 1, with the colour's alpha.
std::array<float, 4> lit_face(const std::array<float, 4> &colour) {
    const double ambient = static_cast<double>(kSceneAmbient[0] + kLightAmbient[0]);
    std::array<float, 4> out{};
    for (std::size_t i = 0; i < 3; ++i) {
        out[i] = static_cast<float>(std::min(1.0, static_cast<double>(colour[i]) * ambient));
    }
    out[3] = colour[3];
    return out;
}

// The paddle, as the classic draws it: four faces of a box standing on the ring, turned to the
// paddle's angle, added to the frame through everything.
void draw_paddle(const matrix4 &view) {
    const player &paddle = *g_game->players[0];
    const double r = paddle.r;
    const double w = paddle.width;
    const double outer = static_cast<double>(static_cast<float>(r + kBoxDepth));
    const double bottom = kBoxBottom;
    const double top = kBoxTop;
    const double angle =
        static_cast<double>(static_cast<float>(static_cast<double>(paddle.theta) + 90.0)) *
        std::numbers::pi / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Local (x, y, z) turned about y, then into the view.
    const auto place = [&](double x, double y, double z) {
        const std::array<double, 4> seen =
            matrix_apply(view, {x * c + z * s, y, -x * s + z * c, 1.0});
        return std::array<double, 3>{seen[0], seen[1], seen[2]};
    };
    struct face {
        std::array<std::array<double, 3>, 4> corners;
        std::array<float, 4> colour;
    };
    // The over-bright 5 and 8 make the faces glow white, as in the classic.
    const std::array<face, 4> faces = {{
        {{{place(-w, bottom, r), place(-w, top, r), place(w, top, r), place(w, bottom, r)}},
         {5.0f, 5.0f, 5.0f, 0.2f}},
        {{{place(w, top, outer), place(w, top, r), place(-w, top, r), place(-w, top, outer)}},
         {1.0f, 1.0f, 1.0f, 0.9f}},
        {{{place(-w, bottom, outer), place(-w, top, outer), place(w, top, outer),
           place(w, bottom, outer)}},
         {8.0f, 8.0f, 8.0f, 0.2f}},
        {{{place(w, bottom, outer), place(w, bottom, r), place(-w, bottom, r),
           place(-w, bottom, outer)}},
         {1.0f, 1.0f, 1.0f, 1.0f}},
    }};
    std::vector<float> &vertices = g_shader.flat_vertices;
    vertices.clear();
    for (const face &f : faces) {
        push_face(vertices, f.corners, lit_face(f.colour));
    }
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    draw_flat(vertices, g_shader.projection);
}

// A counter where the classic's raster position would put it, or nowhere when that point lies
// outside the view.
void draw_counter(const matrix4 &view, float height, int value) {
    const std::array<double, 4> clip = matrix_apply(matrix_multiply(g_shader.projection, view),
                                                    {0.0, static_cast<double>(height), 0.0, 1.0});
    const double w = clip[3];
    if (w <= 0.0 || std::abs(clip[0]) > w || std::abs(clip[1]) > w || std::abs(clip[2]) > w) {
        return;
    }
    const double across = (clip[0] / w + 1.0) / 2.0;
    const double up = (clip[1] / w + 1.0) / 2.0;
    // The classic's smooth digits of the pictures larger than 640x480, at every size: the
    // bitmap font of its 640x480 digits is drawn by fixed functions alone.
    text_display_at(across * kPictureWidth, up * kPictureHeight, value);
}

void set_viewport() {
    const graphic &video = *g_game->graphic;
    std::array<int, 4> &at = g_shader.viewport;
    if (video.window.height > 0 && video.picture.width > 0) {
        at = {video.picture.x, video.window.height - video.picture.y - video.picture.height,
              video.picture.width, video.picture.height};
    }
    glViewport(at[0], at[1], at[2], at[3]);
}

// No program, buffer or texture in use: the overlay may take a character through GL's
// feedback, which must see GL's own transformation.
void unbind() {
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (int i = 0; i < kMostAttributes; ++i) {
        glDisableVertexAttribArray(static_cast<GLuint>(i));
    }
}

// The state the classic's frame expects to find: nothing bound, blending off, depth on.
void leave_state() {
    unbind();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
}

// One of each drawing, unseen, so that the renderer builds its code for them before play.
void warm_up() {
    set_viewport();
    const matrix4 view = matrix_look_at(kStartEye, {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0});
    std::vector<float> &spheres = g_shader.spheres;
    spheres.clear();
    push_sphere(spheres, {0.0f, 0.0f, 0.0f}, 1.0f, kBallColour);
    upload(spheres);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const std::array<double, 4> light = matrix_apply(view, {0.0, 10.0, 0.0, 1.0});
    draw_spheres(g_shader.balls, view, light, 0, 1);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    draw_spheres(g_shader.bricks, view, light, 0, 1);
    panel_to_sink(0.0, 0.0, 16.0, 16.0, 0.5f);
    constexpr std::array<std::uint8_t, 4> kPixel = {255, 255, 255, 128};
    words_to_sink(g_shader.viewport[0], g_shader.viewport[1], 1, 1, kPixel.data());
    glFinish();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    leave_state();
}

// The GL version's leading number: "2.1 Mesa 22.3.6" or "OpenGL ES 2.0 ...".
int gl_major_version() {
    const auto *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    if (version == nullptr) {
        return 0;
    }
    while (*version != '\0' && (*version < '0' || *version > '9')) {
        ++version;
    }
    return std::atoi(version);
}

} // namespace

shader_sources shader_renderer_sources() {
    return {kSphereVertex, kSphereFragment, kFlatVertex,
            kFlatFragment, kWordsVertex,    kWordsFragment};
}

bool shader_renderer_create(std::string &why) {
    return shader_renderer_create_from(shader_renderer_sources(), shader_program_prelude(), why);
}

bool shader_renderer_create_from(const shader_sources &sources, const char *prelude,
                                 std::string &why) {
    if (const int major = gl_major_version(); major < 2) {
        why = "OpenGL 2.0 is needed, the display gives " +
              std::string(reinterpret_cast<const char *>(glGetString(GL_VERSION)) != nullptr
                              ? reinterpret_cast<const char *>(glGetString(GL_VERSION))
                              : "none");
        return false;
    }
    shader_state &s = g_shader;
    if (!build_sphere(sources, prelude, "", s.balls, why) ||
        !build_sphere(sources, prelude, "#define BOTH_SIDES\n", s.bricks, why)) {
        return false;
    }
    s.flat = shader_program_build(
        {prelude, sources.flat_vertex, sources.flat_fragment, "", kFlatAttributes, 2}, why);
    if (s.flat == 0) {
        return false;
    }
    s.flat_matrix = glGetUniformLocation(s.flat, "u_matrix");
    s.words = shader_program_build(
        {prelude, sources.words_vertex, sources.words_fragment, "", kWordsAttributes, 2}, why);
    if (s.words == 0) {
        return false;
    }
    s.words_sampler = glGetUniformLocation(s.words, "u_words");
    glGenBuffers(1, &s.buffer);
    glGenTextures(1, &s.texture);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    s.projection =
        matrix_perspective(kFieldOfView, static_cast<double>(kAspect), kNearPlane, kFarPlane);
    s.previous_view = matrix_look_at(kStartEye, {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0});
    camera_init();
    warm_up();
    return true;
}

void shader_renderer_draw_frame() {
    shader_state &s = g_shader;
    set_viewport();
    // The depth is cleared to 1, as GL starts and as the classic keeps it.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The light is placed by the view of the frame before, as the classic places it.
    const std::array<double, 4> light =
        matrix_apply(s.previous_view, {static_cast<double>(kLightPosition[0]),
                                       static_cast<double>(kLightPosition[1]),
                                       static_cast<double>(kLightPosition[2]), 1.0});
    const matrix4 view = matrix_look_at(camera_follow(), {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0});
    s.previous_view = view;

    const view_planes planes = view_planes_of(s.projection, view);
    std::vector<float> &spheres = s.spheres;
    spheres.clear();
    std::size_t balls = 0;
    for (const roller *ball = g_game->map->rollers; ball != nullptr; ball = ball->next) {
        if (sphere_outside_view(planes, ball->pos.x, ball->pos.y, ball->pos.z, ball->radius,
                                kViewMargin)) {
            continue;
        }
        push_sphere(spheres, ball->pos,
                    static_cast<float>(static_cast<double>(ball->radius) * kBallOutline),
                    kBallColour);
        ++balls;
    }
    std::size_t bricks = 0;
    for (const bricker *brick = g_game->map->brickers; brick != nullptr; brick = brick->next) {
        push_sphere(spheres, brick->pos,
                    static_cast<float>(static_cast<double>(brick->halo_radius) * kBrickOutline),
                    {1.0f, 1.0f, 1.0f, kHaloAlpha});
        push_sphere(spheres, brick->pos,
                    static_cast<float>(static_cast<double>(brick->core_radius) * kBrickOutline),
                    {brick->color.r, brick->color.g, brick->color.b, kCoreAlpha});
        bricks += 2;
    }
    upload(spheres);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    draw_spheres(s.balls, view, light, 0, balls);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    draw_spheres(s.bricks, view, light, balls, bricks);

    draw_paddle(view);
    unbind();
    draw_counter(view, kRemainingHeight, g_game->map->remaining);
    draw_counter(view, kScoreHeight, g_game->score);
    bonus_display();
    if (g_game->paused != 0) {
        pause_display_smooth();
    }
    leave_state();
}

const overlay_sink *shader_renderer_overlay_sink() {
    return &kSink;
}

} // namespace cirkulon
