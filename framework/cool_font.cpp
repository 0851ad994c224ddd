/*
 * Draws text with OpenGL, one textured quad per character. draw_init must run first with the
 * context active, as it builds the shader and uploads the atlas; until then draw does nothing.
 * draw sets the uniforms shared by the whole text, then lets layout hand it each character's place
 * and atlas cell. count_lines repeats layout's wrapping rule, and layout uses its result to place
 * the text, so the two must change together.
 */
#include "cool_font.h"

#include "FrameworkData.h"
#include "dovetail_shaders.h"

namespace
{
    // pos counts from the top-left as fractions of the target, so y is negated for OpenGL: 0
    // becomes +1, the top edge. The atlas v also counts downwards and is flipped last.
    const char* const fontvertex = R"(#version 150 core
in vec2 aPos;
uniform vec4 pos;
uniform vec4 texpos;
out vec2 uv;
void main()
{
    vec2 p = (aPos * pos.zw + pos.xy) * 2.0 - 1.0;
    gl_Position = vec4 (p.x, -p.y, 0.0, 1.0);
    uv = aPos * texpos.zw + texpos.xy;
    uv.y = 1.0 - uv.y;
}
)";

    // snap pulls a texel coordinate towards the texel's centre, so linear filtering blends only
    // near edges: at dpi 2, 3.2 becomes 3.5 and 3.1 becomes 3.4. With smoot set, contrast around
    // 0.5 is raised instead: 0.6 becomes 0.7.
    const char* const fontfragment = R"(#version 150 core
in vec2 uv;
uniform sampler2D tex;
uniform int channel;
uniform vec2 res;
uniform float smoot;
uniform float dpi;
uniform vec4 bg;
uniform vec4 fg;
out vec4 fragColor;
float snap (float t)
{
    float f = mod (t, 1.0);
    if (f > 0.5)
        return floor (t) + 1.0 - min ((1.0 - f) * dpi * 2.0, 0.5);
    return floor (t) + min (f * dpi * 2.0, 0.5);
}
void main()
{
    vec2 nuv = uv;
    if (dpi > 1.0 && smoot < 0.5)
    {
        vec2 t = nuv * res;
        nuv = vec2 (snap (t.x), snap (t.y)) / res;
    }
    vec4 c = texture (tex, nuv);
    float text = channel == 1 ? c.g : (channel == 2 ? c.b : c.r);
    if (dpi > 1.0 && smoot > 0.5)
        text = (text - 0.5) * dpi + 0.5;
    fragColor = text * fg + (1.0 - text) * bg;
}
)";
}

cool_font::cool_font()
    : vertex_source (fontvertex), fragment_source (fontfragment), png_size (FrameworkData::font_pngSize), png (FrameworkData::font_png)
{
    atlas = juce::ImageCache::getFromMemory (png, png_size);
}

// The shader and texture belong to the OpenGL context, so it must be active here once draw_init
// has run.
cool_font::~cool_font()
{
    if (shader != nullptr)
        shader->release();
    shader.reset();
    atlas = {};
    texture.release();
}

void cool_font::draw_init (juce::OpenGLContext* newcontext, float newbanner_offset, int newwidth, int newheight, float newdpi)
{
    context = newcontext;
    banner_offset = newbanner_offset;
    width = newwidth;
    height = newheight;
    dpi = newdpi;

    // draw_init may be called again: the old program is released before the new one takes its
    // place.
    if (shader != nullptr)
        shader->release();
    shader = std::make_unique<juce::OpenGLShaderProgram> (*context);
    dovetail_compile (*shader, vertex_source, fragment_source);

    using namespace juce::gl;
    texture.loadImage (atlas);
    texture.bind();
    // Repeating is required, since layout gives negative coordinates for bytes from 128 up. Byte
    // 196 is read as -60, giving row -4 and column -12, which wrap to row 12 and column 4.
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

int cool_font::count_lines (const juce::String& text) const
{
    // With a width of 128 and 8-pixel glyphs cw is 1/16, so the wrap comes after the 16th
    // character. A text of exactly 16 characters therefore counts as two lines, and an empty one
    // as one.
    const float cw = (float) glyph_width * text_scale / (float) width;
    int lines = 1, column = 0;
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        if (*p == '\n')
        {
            ++lines;
            column = 0;
        }
        else if ((float) (column + 2) * cw > 1.0f)
        {
            ++lines;
            column = 0;
        }
        else
        {
            ++column;
        }
    }
    return lines;
}

void cool_font::draw (const juce::String& text)
{
    if (shader == nullptr)
        return;
    using namespace juce::gl;
    shader->use();
    glActiveTexture (GL_TEXTURE0);
    texture.bind();

    // A whole dpi such as 2.0 maps texels evenly and uses nearest filtering; 1.5 needs linear. The
    // margins absorb rounding on either side of a whole number.
    const float fraction = std::fmod (dpi, 1.0f);
    const bool linear = (fraction > 0.00001f && fraction < 0.99999f) || smooth;
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    // Sending 0 switches off both dpi branches in the fragment shader, which need a value above 1.
    shader->setUniform ("dpi", linear ? dpi * text_scale : 0.0f);
    shader->setUniform ("tex", 0);
    shader->setUniform ("channel", 0);
    shader->setUniform ("fg", 1.0f, 1.0f, 1.0f, 1.0f);
    shader->setUniform ("bg", 0.0f, 0.0f, 0.0f, 0.5f);
    shader->setUniform ("res", (float) atlas_width, (float) atlas_height);
    shader->setUniform ("smoot", smooth ? 1.0f : 0.0f);

    layout (text, [this] (const cell& c) {
        shader->setUniform ("pos", c.pos[0], c.pos[1], c.pos[2], c.pos[3]);
        shader->setUniform ("texpos", c.texpos[0], c.texpos[1], c.texpos[2], c.texpos[3]);
        dovetail_draw_quad (*shader);
    });
}
