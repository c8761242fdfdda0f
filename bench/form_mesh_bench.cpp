// Drawing a form effect's mesh off screen: a 512 x 512 picture through a
// 2-D mesh of 64 x 64 cells, replayed from a display list, sent as vertex
// arrays, or sent vertex by vertex. Frames per second tell later effects
// which path to take on the driver at hand (Mesa's llvmpipe on machines
// without a GPU).
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/mesh/form_mesh_2d.h"

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr int kSize = 512;
constexpr int kCells = 64;

CFormMesh2D GridMesh() {
    CFormMesh2D mesh;
    const float step = float(kSize) / kCells;
    for (int y = 0; y <= kCells; ++y)
        for (int x = 0; x <= kCells; ++x)
            mesh.AddVertex(CFormMeshVertex{
                {float(x) * step, float(y) * step}, {float(x) / kCells, float(y) / kCells}, -1});
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x) {
            const int a = y * (kCells + 1) + x, b = a + kCells + 1;
            mesh.AddTriangle(a, b, b + 1);
            mesh.AddTriangle(b + 1, a + 1, a);
        }
    return mesh;
}

// Runs drawFrame once per iteration into a cleared 512 x 512 output frame,
// textured with a 512 x 512 picture and blended as figures are; prepare runs
// once before, finish once after.
void RunFrames(benchmark::State& state, const CFormMesh2D& mesh,
               const std::function<void()>& prepare, const std::function<void()>& drawFrame,
               const std::function<void()>& finish) {
    CGLRenderer renderer;
    if (!renderer.Create(nullptr, kSize, kSize, 0)) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    SetGLRenderer(&renderer);
    {
        renderer.SetupFrame(CFrameRequest::Output(kSize, kSize));
        std::vector<uint32_t> pixels(size_t(kSize) * kSize);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels.data());
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        prepare();
        for (auto _ : state) {
            glClear(GL_COLOR_BUFFER_BIT);
            drawFrame();
            glFinish();
        }
        finish();
        glDeleteTextures(1, &texture);
    }
    SetGLRenderer(nullptr);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = mesh.TriangleCount();
}

void BM_MeshDisplayList(benchmark::State& state) {
    const CFormMesh2D mesh = GridMesh();
    GLuint list = 0;
    RunFrames(
        state, mesh,
        [&] {
            list = glGenLists(1);
            glNewList(list, GL_COMPILE);
            mesh.Render(0xFFFFFFFF);
            glEndList();
        },
        [&] { glCallList(list); }, [&] { glDeleteLists(list, 1); });
}

void BM_MeshVertexArrays(benchmark::State& state) {
    const CFormMesh2D mesh = GridMesh();
    const CFormMeshVertex* v = mesh.Vertices().data();
    const GLsizei stride = sizeof(CFormMeshVertex);
    RunFrames(
        state, mesh,
        [] {
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        },
        [&] {
            glColor4ub(255, 255, 255, 255);
            glVertexPointer(2, GL_FLOAT, stride, &v->position);
            glTexCoordPointer(2, GL_FLOAT, stride, &v->texCoord);
            glDrawElements(GL_TRIANGLES, GLsizei(mesh.Indices().size()), GL_UNSIGNED_SHORT,
                           mesh.Indices().data());
        },
        [] {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
        });
}

void BM_MeshImmediate(benchmark::State& state) {
    const CFormMesh2D mesh = GridMesh();
    RunFrames(
        state, mesh, [] {}, [&] { mesh.Render(0xFFFFFFFF); }, [] {});
}

// llvmpipe draws on worker threads: the rates are per wall-clock second.
BENCHMARK(BM_MeshDisplayList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MeshVertexArrays)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MeshImmediate)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
