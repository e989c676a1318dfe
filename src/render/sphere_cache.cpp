// sphere_cache.cpp: the frame's spheres recorded once into display lists, and the flushes
// between them.
#include "render/sphere_cache.hpp"

#include <GL/gl.h>
#include <GL/glut.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace cirkulon {

namespace {

// A sphere recorded once in the play window's OpenGL context, and the display list that draws it.
struct sphere_list {
    std::uint64_t radius_bits; // the radius exactly, so every distinct value has its own list
    int slices;
    int stacks;
    GLuint list;
};

// The game draws four distinct spheres: the ball, a brick's halo and core, and the mother
// brick's halo (its core is the size of a brick's halo). Past this many, a sphere is drawn
// straight from freeglut.
constexpr std::size_t kSphereListLimit = 16;

// A renderer may hold queued drawing until it is flushed: Mesa's software one, left alone, starts
// filling a frame's pixels at the swap. Handed the spheres a batch at a time, it fills them
// while the next ones are being prepared. The pixels are the same: a flush only starts the work
// sooner.
constexpr int kSpheresPerFlush = 128;

// What the cache keeps in the play window's context, which lives as long as the window's mode:
// the recorded spheres, and how many spheres went to the renderer since the last flush. Only
// the frame draws, on the one thread, so it stays here rather than in a record of the game.
struct sphere_cache {
    std::array<sphere_list, kSphereListLimit> lists;
    std::size_t count; // the first this many of lists are recorded
    int since_flush;
};

sphere_cache g_cache{};

// The list that draws this sphere, recorded on first sight; 0 when there is none to be had.
GLuint list_for(double radius, int slices, int stacks) {
    const auto radius_bits = std::bit_cast<std::uint64_t>(radius);
    for (std::size_t i = 0; i < g_cache.count; ++i) {
        const sphere_list &known = g_cache.lists[i];
        if (known.radius_bits == radius_bits && known.slices == slices && known.stacks == stacks) {
            return known.list;
        }
    }
    if (g_cache.count == kSphereListLimit) {
        return 0;
    }
    const GLuint list = glGenLists(1);
    if (list == 0) {
        return 0;
    }
    glNewList(list, GL_COMPILE);
    glutSolidSphere(radius, slices, stacks);
    glEndList();
    g_cache.lists[g_cache.count++] = {radius_bits, slices, stacks, list};
    return list;
}

} // namespace

void sphere_cache_draw(double radius, int slices, int stacks) {
    const GLuint list = list_for(radius, slices, stacks);
    if (list == 0) {
        glutSolidSphere(radius, slices, stacks);
    } else {
        glCallList(list);
    }
    if (++g_cache.since_flush == kSpheresPerFlush) {
        g_cache.since_flush = 0;
        glFlush();
    }
}

void sphere_cache_forget() {
    for (std::size_t i = 0; i < g_cache.count; ++i) {
        glDeleteLists(g_cache.lists[i].list, 1);
    }
    g_cache.count = 0;
}

} // namespace cirkulon
