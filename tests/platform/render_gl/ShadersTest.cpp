/*
 * Checks how for_dialect turns the shader sources, written once for desktop GLSL 3.30, into what a
 * given compiler receives. The sources are only handled as text, so no GL context is needed. One
 * test runs every listed source through the ES 3.00 header swap; the other checks that shared
 * snippets replace their markers.
 */
#include <gtest/gtest.h>

#include "platform/render_gl/Shaders.h"

namespace {

using pb::render::GlslDialect;
using pb::render::for_dialect;
namespace shaders = pb::render::shaders;

const std::string_view kAll[] = {shaders::kSurfaceVertex, shaders::kSurfaceFragment, shaders::kShadowVertex,
                                 shaders::kShadowFragment, shaders::kSkyVertex,      shaders::kSkyFragment,
                                 shaders::kUiVertex,      shaders::kUiFragment};

// A phone port swaps only the header: what the ES compiler gets must start with its version line,
// declare the precisions it requires, and use nothing desktop GLSL alone has.
TEST(ShadersTest, EverySourceBecomesGlslEs300ByItsHeaderAlone) {
  // The lone "@" catches any snippet marker, such as @SKY_COLOUR@, that was left unreplaced.
  const char* desktop_only[] = {"#version 330", "texture2D", "gl_FragColor", "noperspective", "#extension",
                                "double",       "dvec",      "layout(binding", "gl_ClipDistance", "@"};
  for (std::string_view source : kAll) {
    ASSERT_TRUE(source.starts_with("#version 330 core\n"));
    const std::string es = for_dialect(source, GlslDialect::Es300, "#define PB_SPLASH\n");
    EXPECT_TRUE(es.starts_with("#version 300 es\nprecision highp float;\n"));
    EXPECT_NE(es.find("precision highp sampler2DShadow;"), std::string::npos);
    // Extra defines must follow the header: #version has to come first in GLSL, and the precision
    // lines belong with it.
    EXPECT_LT(es.find("precision"), es.find("#define PB_SPLASH"));
    for (const char* token : desktop_only) EXPECT_EQ(es.find(token), std::string::npos) << token << " in\n" << es;
  }
}

TEST(ShadersTest, SharedSnippetsArePastedIn) {
  const std::string sky = for_dialect(shaders::kSkyFragment, GlslDialect::Desktop330);
  EXPECT_TRUE(sky.starts_with("#version 330 core\n"));
  EXPECT_EQ(sky.find("@SKY_COLOUR@"), std::string::npos);
  EXPECT_NE(sky.find("vec3 sky_colour(vec3 dir)"), std::string::npos);
}

}  // namespace
