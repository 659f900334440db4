/*
 * Holds the GLSL text for lit surfaces, shadow map, sky and interface, and turns a source into the
 * string a given GL dialect compiles. for_dialect() puts the header and the caller's defines in
 * front of a source, and expand_snippets() fills in the shared functions at their markers. One
 * surface pair serves many programs: PB_SPLASH, PB_UNLIT and PB_LOOK pick the code at compile
 * time. Both stages of a program need the same PB_SPLASH, because v_drop is declared in each under
 * it. Surface and sky shaders work in squared (linear) colour and write the square root.
 */
#include "platform/render_gl/Shaders.h"

#include <utility>

namespace pb::render {

namespace shaders {

// The sky's colour in a direction, in linear light; the surfaces fade into it with distance so
// far walls melt into the horizon behind them. Sources take it in where they say @SKY_COLOUR@.
constexpr std::string_view kSkyColour = R"(
uniform vec3 u_sky_zenith;
uniform vec3 u_sky_horizon;
uniform vec3 u_sky_ground;
uniform vec3 u_sun_direction;
uniform vec3 u_sun_glow;

vec3 sky_colour(vec3 dir) {
  float y = dir.y;
  vec3 c = y >= 0.0 ? mix(u_sky_horizon, u_sky_zenith, sqrt(clamp(y, 0.0, 1.0)))
                    : mix(u_sky_horizon, u_sky_ground, sqrt(sqrt(clamp(-y, 0.0, 1.0))));
  float s1 = max(dot(dir, u_sun_direction), 0.0);
  float s2 = s1 * s1;
  float s6 = s2 * s2 * s2;
  float s48 = s6 * s6;
  s48 *= s48;
  s48 *= s48;
  return c + u_sun_glow * (0.22 * s6 + 0.35 * s48);
}
)";

// A number in 0..1 from a point, different for each whole-number cell. Sources take it in where
// they say @NOISE@; smooth patterns come from the noise texture instead (cheaper per pixel).
constexpr std::string_view kNoise = R"(
float hash12(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}
)";

// Dividing the normal by the squared scale and then applying the model matrix leaves one division
// by the scale. With scale (2, 1, 1), normal (0.71, 0.71, 0) becomes (0.18, 0.71, 0), then (0.35,
// 0.71, 0), normalised to (0.45, 0.89, 0). The 1e-10 floor keeps an axis scaled to zero from
// dividing by zero. The shadow position is pushed out along the normal so that a lit face does not
// shade itself. The sun and fill directions must have unit length, since their dot products are
// used as cosines.
const std::string_view kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_colour;
layout(location = 8) in vec4 i_params;

uniform mat4 u_view_projection;
uniform mat4 u_light_matrix;
uniform float u_normal_bias;
uniform vec3 u_sun_direction;
uniform vec3 u_fill_direction;

out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
// Per instance, so not interpolated.
flat out vec4 v_colour;
out vec3 v_shadow;
// The normal's share of the light, worked out per vertex (exact on flat faces, smooth enough on
// the rounded ones): x the sun's cosine, y the sky's share of the ambient, z the fill's cosine.
out vec3 v_light;
flat out vec4 v_params;
#ifdef PB_SPLASH
// Where a splat's drops land and how big they are depend only on the splat's number, so they
// are worked out per vertex: x, y the centre on the disc (-1..1), z the radius.
flat out vec3 v_drop[5];
#endif

void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  vec4 world = model * vec4(a_position, 1.0);
#ifdef PB_SPLASH
  float s = i_params.y * 6.2831853;
  for (int i = 0; i < 5; ++i) {
    float fi = float(i);
    float da = s + fi * 1.37 + sin(s * 2.0 + fi) * 0.6;
    float dr = 0.78 + 0.14 * sin(s * 3.0 + fi * 2.1);
    float size = 0.05 + 0.04 * fract(sin(s + fi * 12.9898) * 43758.5453);
    v_drop[i] = vec3(vec2(cos(da), sin(da)) * dr, size);
  }
#endif
  // Normals follow rotation and the inverse of the scale (no shear in the scene's matrices).
  vec3 scale2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz),
                     dot(model[2].xyz, model[2].xyz));
  vec3 n = normalize(mat3(model) * (a_normal / max(scale2, vec3(1e-10))));
  v_world = world.xyz;
  v_normal = n;
  v_uv = a_uv;
  // Colours arrive as display values; lighting works on their linear (squared) values.
  v_colour = vec4(i_colour.rgb * i_colour.rgb, i_colour.a);
  v_params = i_params;
  v_shadow = (u_light_matrix * vec4(world.xyz + n * u_normal_bias, 1.0)).xyz;  // w stays 1
  v_light = vec3(dot(n, u_sun_direction), n.y * 0.5 + 0.5, dot(n, u_fill_direction));
  gl_Position = u_view_projection * world;
}
)";

// PB_LOOK fixes the pattern per program; v_params.x still selects glow (8) in lit programs, and
// metal (6) or rubber (7) in the plain one. Where the sun's cosine is not positive the shadow
// lookup is skipped. Outside the shadow map, or past its far depth, the strength is 0, so the
// point counts as sunlit; 0.04 inside the rim shadows have half strength. The five squarings give
// power 32, and a shine above 40 adds a sixth for 64. With a fog density of 0.0085, a surface 100
// units away is 1 - exp(-0.72), about half fog.
const std::string_view kSurfaceFragment = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
flat in vec4 v_colour;
in vec3 v_shadow;
in vec3 v_light;
flat in vec4 v_params;

uniform vec3 u_eye;
uniform vec3 u_sun_direction;
uniform vec3 u_sun_colour;
uniform vec3 u_sky_ambient;
uniform vec3 u_ground_ambient;
uniform vec3 u_sky_horizon;
uniform float u_fog_density;
uniform sampler2DShadow u_shadow_map;
uniform float u_shadows;
uniform sampler2D u_noise;

out vec4 o_colour;
@NOISE@
#ifndef PB_LOOK
#define PB_LOOK 0
#endif
// Share of sunlight reaching the point: one filtered depth compare, which blends the four
// nearest texels' answers (soft edges a texel wide, at the price of a single lookup: lookups are
// what software renderers pay most for). The sun's view is orthographic, so no divide by w.
// Toward the rim of the map shadows fade out, so nothing pops as the covered square follows
// the eye.
float sunlight(vec3 s) {
  float lit = texture(u_shadow_map, s);
  vec2 rim = min(s.xy, 1.0 - s.xy);
  float strength = smoothstep(0.0, 0.08, min(rim.x, rim.y)) * step(s.z, 1.0) * u_shadows;
  return mix(1.0, lit, strength);
}

#ifdef PB_SPLASH
flat in vec3 v_drop[5];
// A paint splat on a disc: a ragged round blot with a few drops thrown past its rim (placed by
// the vertex shader).
float splat(vec2 uv, float seed) {
  vec2 c = uv * 2.0 - 1.0;
  float r = length(c);
  float a = atan(c.y, c.x);
  float s = seed * 6.2831853;
  float rim = 0.62 + 0.09 * sin(a * 5.0 + s) + 0.06 * sin(a * 9.0 + s * 3.7) + 0.04 * sin(a * 17.0 + s * 1.9);
  float blot = 1.0 - smoothstep(rim - 0.03, rim + 0.03, r);
  float drops = 0.0;
  for (int i = 0; i < 5; ++i) {
    float size = v_drop[i].z;
    drops = max(drops, 1.0 - smoothstep(size - 0.02, size + 0.02, length(c - v_drop[i].xy)));
  }
  return max(blot, drops);
}
#endif

// Coordinates across a face in world units, picked by the face's main axis, and the face's
// "along" direction: x for floors, the horizontal axis for walls.
vec2 face_coords(vec3 p, vec3 n) {
  vec3 a = abs(n);
  if (a.y > 0.7) return p.xz;
  return a.x > a.z ? vec2(p.z, p.y) : vec2(p.x, p.y);
}

// Seam lines of width `w` (in cells) at whole numbers of `x`, 1 on a line, faded out where
// the lines would be thinner than a pixel.
float seam(float x, float w) {
  float d = abs(fract(x + 0.5) - 0.5);
  float fw = fwidth(x);
  return (1.0 - smoothstep(w, w + fw, d)) * clamp(1.0 - fw * 4.0, 0.0, 1.0);
}

void main() {
  vec3 albedo = v_colour.rgb;
  float alpha = v_colour.a;
  int surface = int(v_params.x + 0.5);
#ifdef PB_UNLIT
  o_colour = vec4(sqrt(albedo), alpha);
#else
  // Glow: its own light, a touch hotter in the middle of the view. The glow program (PB_LOOK 6)
  // is this and nothing more; the others meet glowing parts of a mesh drawn with them.
  if (surface == 8 || PB_LOOK == 6) {
    o_colour = vec4(sqrt(min(albedo * 1.6, vec3(1.0))), alpha);
    return;
  }
  // Faces seen from behind (decals and see-through meshes; the solid pass culls them) turn
  // their light round.
  vec3 light = gl_FrontFacing ? v_light : vec3(-v_light.x, 1.0 - v_light.y, -v_light.z);
#if defined(PB_SPLASH) || PB_LOOK == 0 || PB_LOOK == 3
  // Glossy programs light a highlight per pixel, so they need the true normal.
#define PB_SHINY
  vec3 n = normalize(v_normal);
#else
  // The matte patterns lie on flat faces, whose normal needs no normalising; only its main axis
  // is read.
  vec3 n = v_normal;
#endif
  n = gl_FrontFacing ? n : -n;
#ifdef PB_SPLASH
  alpha *= splat(v_uv, v_params.y);
  if (alpha < 0.02) discard;
  float gloss = 0.6;
  float shine = 32.0;
#else
  float gloss = 0.05;
  float shine = 32.0;
  // Patterns are built one per program (PB_LOOK), so no pixel pays for the others.
  vec2 fc = face_coords(v_world, n);
  float seed = v_params.y * 97.0;
#if PB_LOOK == 1  // planks: boards 0.3 wide with dark seams, each its own shade, and grain
  bool floor_face = abs(n.y) > 0.7;
  vec2 q = floor_face ? fc.yx : fc;
  float board = floor(q.y / 0.3);
  float board_shade = 0.82 + 0.3 * hash12(vec2(board, seed));
  float grain = texture(u_noise, vec2(q.x * 0.08, q.y * 1.6 + board * 0.37)).b;
  float butt = seam(q.x / 2.4 + hash12(vec2(board, 3.0)), 0.004);
  albedo *= board_shade * (0.86 + 0.2 * grain) * (1.0 - 0.6 * max(seam(q.y / 0.3, 0.035), butt));
#elif PB_LOOK == 2  // concrete: mottled, with form lines every 1.2 units
  vec4 nz = texture(u_noise, fc * 0.11 + seed);
  float pits = smoothstep(0.78, 0.86, texture(u_noise, fc * 0.9).a);
  albedo *= (0.8 + 0.32 * nz.r) * (1.0 - 0.12 * pits) * (1.0 - 0.25 * seam(fc.y / 1.2, 0.01));
#elif PB_LOOK == 3  // inflatable: glossy vinyl tubes, bulging between their seams
  float bulge = sin(3.14159 * fract(fc.y / 0.5));
  albedo *= (0.78 + 0.28 * bulge) * (1.0 - 0.3 * seam(fc.y / 0.5, 0.02));
  gloss = 0.45;
  shine = 24.0;
#elif PB_LOOK == 4  // grass: broad patches, smaller tufts and mown bands, all from one lookup
  vec4 broad = texture(u_noise, v_world.xz * 0.021);
  float band = mod(floor(v_world.x / 3.0), 2.0);
  albedo *= (0.82 + 0.3 * broad.r) * (0.9 + 0.2 * broad.b) * (0.95 + 0.1 * band) * (0.93 + 0.14 * broad.a);
#elif PB_LOOK == 5  // net: cords on a 0.15 grid, holes cut out
  float cords = max(seam(fc.x / 0.15, 0.06), seam(fc.y / 0.15, 0.06));
  if (cords < 0.5) discard;
#else  // plain, metal and rubber: the same pixels, shinier or duller
  if (surface == 6) {
    gloss = 0.9;
    shine = 48.0;
  } else if (surface == 7) {
    gloss = 0.0;
  } else if (n.y > 0.9) {
    // Large tiles on plain ground give the eye a sense of distance and speed; they fade out
    // where they would shimmer.
    vec2 cell = v_world.xz * 0.25;
    float tile = mod(floor(cell.x) + floor(cell.y), 2.0);
    float blur = clamp(1.0 - 2.0 * max(fwidth(cell.x), fwidth(cell.y)), 0.0, 1.0);
    albedo *= 1.0 + (tile - 0.5) * 0.08 * blur;
  }
#endif
#endif
  vec3 to_eye = u_eye - v_world;
  float dist = length(to_eye);

  float shade = light.x > 0.0 ? sunlight(v_shadow) : 0.0;
  vec3 ambient = mix(u_ground_ambient, u_sky_ambient, light.y);
  // Walls darken a little toward their foot, grounding them on the floor.
  ambient *= 1.0 - 0.3 * (1.0 - smoothstep(0.0, 1.5, v_world.y)) * step(n.y, 0.7);
  // A soft light from the side away from the sun keeps shaded faces from going flat.
  ambient += u_sky_ambient * 0.35 * max(light.z, 0.0);
  vec3 lit = albedo * (ambient + u_sun_colour * (max(light.x, 0.0) * shade));
#ifdef PB_SHINY
  vec3 view_dir = to_eye / max(dist, 1e-4);
  vec3 h = normalize(view_dir + u_sun_direction);
  float specular = max(dot(n, h), 0.0);
  specular *= specular;
  specular *= specular;
  specular *= specular;
  specular *= specular;
  specular *= specular;  // ^32
  if (shine > 40.0) specular *= specular;
  lit += u_sun_colour * (specular * gloss * shade);
  if (gloss > 0.4) {
    // Glossy things catch the sky at grazing angles.
    float rim = 1.0 - max(dot(n, view_dir), 0.0);
    rim *= rim;
    lit += u_sky_ambient * rim * (gloss > 0.8 ? 0.35 : 0.25);
  }
#endif

  // Fog toward the horizon's colour, which is where far surfaces meet the sky.
  float fd = dist * u_fog_density;
  lit = mix(lit, u_sky_horizon, 1.0 - exp(-fd * fd));
  o_colour = vec4(sqrt(max(lit, vec3(0.0))), alpha);
#endif
}
)";

// Position and model columns sit at the same attribute locations as in the surface vertex shader
// (0 and 3 to 6), so one vertex layout can feed both. Change the locations in both together, or
// the shadows part from the things that cast them.
const std::string_view kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
uniform mat4 u_light_view_projection;
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  gl_Position = u_light_view_projection * (model * vec4(a_position, 1.0));
}
)";

// Empty because the shadow pass needs depth alone, which GL writes from the interpolated position
// without help from the shader. The stage still has to exist, as OpenGL ES does not link a program
// without a fragment shader.
const std::string_view kShadowFragment = R"(#version 330 core
void main() {}
)";

// Needs no vertex buffer, just a draw of three vertices: ids 0, 1 and 2 give (-1, -1), (3, -1) and
// (-1, 3), a triangle that covers the screen. Its depth is exactly 1, so over a depth buffer
// cleared to 1 the test must let equal values pass. The far and near points go on undivided,
// because they vary linearly across the screen before the division by w; the fragment shader
// divides per pixel.
const std::string_view kSkyVertex = R"(#version 330 core
uniform mat4 u_inverse_view_projection;
out vec4 v_far;
out vec4 v_near;
void main() {
  // One triangle over the whole screen, on the far plane.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_far = u_inverse_view_projection * vec4(p, 1.0, 1.0);
  v_near = u_inverse_view_projection * vec4(p, -1.0, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Subtracting the near point from the far one cancels the eye's position, so no eye uniform is
// needed. u_sun_direction and u_sun_glow are declared by the @SKY_COLOUR@ snippet, so the marker
// must stay above main(). The sun's disc is full within about 1.1 degrees of its centre and gone
// by 1.7. Adding 0.12 to dir.y keeps the cloud coordinates finite at the horizon, where the cover
// fades to nothing; at dir.y = 0.125 it is at half strength.
const std::string_view kSkyFragment = R"(#version 330 core
in vec4 v_far;
in vec4 v_near;
uniform float u_time;
uniform sampler2D u_noise;
out vec4 o_colour;
@SKY_COLOUR@
void main() {
  vec3 dir = normalize(v_far.xyz / v_far.w - v_near.xyz / v_near.w);
  vec3 c = sky_colour(dir);
  float sun = max(dot(dir, u_sun_direction), 0.0);
  c += vec3(1.0, 0.95, 0.85) * 4.0 * smoothstep(0.99955, 0.9998, sun);
  if (dir.y > 0.0) {
    // Clouds on a flat layer overhead, drifting with the wind; thinner toward the horizon.
    vec2 at = dir.xz / (dir.y + 0.12) * 1.4 + vec2(u_time * 0.012, u_time * 0.004);
    float d = texture(u_noise, at * 0.045).r * 0.8 + 0.2 * texture(u_noise, at * 0.2).b;
    float cover = smoothstep(0.48, 0.68, d) * smoothstep(0.0, 0.25, dir.y);
    vec3 cloud = mix(vec3(0.72, 0.75, 0.8), vec3(1.0), smoothstep(0.5, 0.75, d)) + u_sun_glow * 0.3 * sun;
    c = mix(c, cloud, cover * 0.9);
  }
  o_colour = vec4(sqrt(min(c, vec3(1.0))), 1.0);
}
)";

// Positions are pixels from the bottom left: on a screen 800 wide, x = 200 becomes 200 / 800 * 2 -
// 1 = -0.5. Shape and mode are flat, so one vertex's values serve the whole triangle, and its
// vertices should agree on them.
const std::string_view kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;
layout(location = 3) in vec4 a_shape;
layout(location = 4) in float a_mode;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_colour;
flat out vec4 v_shape;
flat out float v_mode;
void main() {
  v_uv = a_uv;
  v_colour = a_colour;
  v_shape = a_shape;
  v_mode = a_mode;
  gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const std::string_view kUiFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_colour;
flat in vec4 v_shape;
flat in float v_mode;
uniform sampler2D u_atlas;
out vec4 o_colour;

// Signed distance (pixels) from a rounded box of half size `half_size` and corner radius `r`.
float box(vec2 p, vec2 half_size, float r) {
  vec2 q = abs(p) - half_size + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
  float a;
  vec3 rgb = v_colour.rgb;
  if (v_mode < 0.5) {
    a = clamp(0.5 - box(v_uv, v_shape.xy, v_shape.z), 0.0, 1.0);
  } else if (v_mode < 1.5) {
    float d = texture(u_atlas, v_uv).r;
    float fill = smoothstep(0.5 - v_shape.x, 0.5 + v_shape.x, d);
    float edge = smoothstep(0.5 - v_shape.y - v_shape.x, 0.5 - v_shape.y + v_shape.x, d);
    a = max(fill, edge * 0.6);
    rgb *= fill / max(a, 1e-3);
  } else if (v_mode < 2.5) {
    float d = box(v_uv, v_shape.xy, v_shape.z);
    a = clamp(0.5 - d, 0.0, 1.0) * clamp(0.5 + d + v_shape.w, 0.0, 1.0);
  } else {
    float inside = clamp(0.5 - box(v_uv, v_shape.xy, 0.0), 0.0, 1.0);
    float turn = atan(v_uv.x, v_uv.y) / 6.2831853;
    turn = turn < 0.0 ? turn + 1.0 : turn;
    a = inside * step(turn, v_shape.z);
  }
  a *= v_colour.a;
  o_colour = vec4(rgb * a, a);
}
)";

}  // namespace shaders
namespace {
// Works on a copy, since the sources are constants; a source without markers comes back unchanged.
std::string expand_snippets(std::string_view source) {
  std::string out(source);
  // The passes run in this order over the whole text, inserted parts included. A snippet that uses
  // another one's marker must therefore stand before it in the list.
  const std::pair<std::string_view, std::string_view> snippets[] = {{"@SKY_COLOUR@", shaders::kSkyColour},
                                                                    {"@NOISE@", shaders::kNoise}};
  // The search resumes at the start of the inserted text, not after it, so a snippet must not
  // contain its own marker or the loop would never end.
  for (const auto& [marker, text] : snippets)
    for (auto at = out.find(marker); at != std::string::npos; at = out.find(marker, at))
      out.replace(at, marker.size(), text);
  return out;
}
}  // namespace

// The result is header, defines, then body. For Es300 with "#define PB_LOOK 1\n" that is the ES
// version line, the precision lines, the define, and the source without its desktop version line.
// Nothing is compiled here, so mistakes in the text show up only when GL compiles it.
std::string for_dialect(std::string_view source, GlslDialect dialect, std::string_view defines) {
  // Has to match the first line of the sources byte for byte, newline included, or the prefix test
  // below fails and a second #version line stays in the body.
  constexpr std::string_view kDesktopHeader = "#version 330 core\n";
  // ES fragment shaders have no default precision for float or sampler2DShadow, so these lines
  // must come before the first use of either.
  std::string out(dialect == GlslDialect::Desktop330 ? kDesktopHeader
                                                      : "#version 300 es\n"
                                                        "precision highp float;\n"
                                                        "precision highp int;\n"
                                                        "precision highp sampler2DShadow;\n"
                                                        "precision mediump sampler2D;\n");
  // GLSL wants #version first, and the body tests these names with #ifdef, so this is the one
  // place they fit. The text is added as it is: each define needs its own newline, and markers in
  // it are not expanded.
  out += defines;
  // Moves only the local view, leaving the shared constant as it was.
  if (source.starts_with(kDesktopHeader)) source.remove_prefix(kDesktopHeader.size());
  out += expand_snippets(source);
  return out;
}

}  // namespace pb::render
