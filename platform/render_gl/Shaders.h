#pragma once
// The renderer's shader sources. They are written for desktop GL 3.3 core ("#version 330 core")
// but stay inside what GLSL ES 3.00 allows, so a GLES 3 context only needs the header swapped:
// for_dialect() replaces the version line and adds the precision statements ES requires. It also
// pastes in the snippets the sources share (a line "@SKY_COLOUR@" takes the sky function,
// "@NOISE@" a cell hash).
#include <string>
#include <string_view>

namespace pb::render {

enum class GlslDialect { Desktop330, Es300 };

/// The source as the given dialect's compiler takes it, with `defines` ("#define NAME\n" lines)
/// placed right after the header.
std::string for_dialect(std::string_view source, GlslDialect dialect, std::string_view defines = {});

namespace shaders {
/// Lit, fogged, shadowed surfaces: instanced unit meshes (see DrawList.h, Instance). The fragment
/// shader comes in three builds: plain, with PB_SPLASH (paint splats cut out of a disc) and with
/// PB_UNLIT (flat colour: bars in the world).
extern const std::string_view kSurfaceVertex;
extern const std::string_view kSurfaceFragment;
/// Depth only, from the sun.
extern const std::string_view kShadowVertex;
extern const std::string_view kShadowFragment;
/// The sky behind everything: a gradient with the sun's glow, drawn where nothing else is.
extern const std::string_view kSkyVertex;
extern const std::string_view kSkyFragment;
/// The interface (see UiBatch.h, UiMode).
extern const std::string_view kUiVertex;
extern const std::string_view kUiFragment;
}  // namespace shaders

}  // namespace pb::render
