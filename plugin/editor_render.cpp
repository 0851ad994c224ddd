// The frame: five shader passes over one quad turn the region mask of base.png into the
// interface: level history, cabinet meter and discs, knob pointers, the Monitor switch and
// the value labels. The framework draws the notice strip and the message log around them.
#include "editor.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

#include "../framework/dovetail_shaders.h"
#include "BinaryData.h"

namespace
{
    // uv.x grows slightly faster than the strip's own columns, which is what moves the history.
    // With a viewport twice the strip's width, such as 322 over 161, the strip covers aPos.x from
    // 0 to 0.5 and column 50 gets 50.5 / 322 * 2.1 + 0.003 = 0.332, which is column 53 of the
    // previous frame. Levels therefore drift towards column 0.
    const char* const visvertex = R"(#version 150 core
in vec2 aPos;
out vec2 uv;
void main()
{
    gl_Position = vec4 (aPos * 2.0 - 1.0, 0.0, 1.0);
    uv = aPos * 2.1 + 0.003;
}
)";

    const char* const visfragment = R"(#version 150 core
in vec2 uv;
uniform sampler2D buffertex;
uniform float vis;
out vec4 fragColor;
void main()
{
    if (uv.x > 1.0)
        fragColor = vec4 (vis, vis, vis, 1.0);
    else
        fragColor = texture (buffertex, uv);
}
)";

    const char* const basevertex = R"(#version 150 core
in vec2 aPos;
uniform float banner;
out vec2 texuv;
out vec2 uv;
void main()
{
    gl_Position = vec4 (aPos.x * 2.0 - 1.0, (aPos.y * (1.0 - banner) + banner) * 2.0 - 1.0, 0.0, 1.0);
    texuv = aPos;
    uv = vec2 (aPos.x, (aPos.y - meterfloor) * meterscale);
}
)";

    const char* const basefragment = R"(#version 150 core
in vec2 texuv;
in vec2 uv;
uniform sampler2D basetex;
uniform sampler2D buffertex;
uniform float vis;
uniform float hover;
out vec4 fragColor;
void main()
{
    vec4 c = texture (basetex, texuv);
    if (c.r > 0.5)
    {
        if (uv.x * width > cabinetsplitleft && uv.x * width < cabinetsplitright)
        {
            if ((hover > (uv.x - titlesweepfrom) * titlesweepscale && c.b > 0.5) || vis > uv.y)
                fragColor = vec4 (1.0, 1.0, 1.0, 1.0);
            else if (mod (uv.x * width, 2.0) + mod (uv.y * meterheight, 2.0) > 2.9)
                fragColor = vec4 (0.2, 0.2, 0.2, 1.0);
            else
                fragColor = vec4 (0.0, 0.0, 0.0, 1.0);
        }
        else
        {
            float g = min (0.75, vis);
            fragColor = vec4 (g, g, g, 1.0);
        }
    }
    else if (c.g > 0.5)
        fragColor = vec4 (1.0, 1.0, 1.0, 1.0);
    else if (c.b > 0.5)
        fragColor = vec4 (0.0, 0.0, 0.0, 1.0);
    else
        fragColor = texture (buffertex, vec2 (2.0 * (uv.x <= 0.5 ? uv.x : 1.0 - uv.x), uv.y)) * vec4 (0.5, 0.5, 0.5, 1.0);
}
)";

    const char* const knobvertex = R"(#version 150 core
in vec2 aPos;
uniform vec2 knobscale;
uniform vec2 knobpos;
uniform float knobrot;
uniform float ratio;
uniform float ext;
uniform float banner;
void main()
{
    vec2 p = vec2 (aPos.x * 2.0 * knobscale.x - knobscale.x, (1.0 - (1.0 - aPos.y) * ext) * 2.0 * knobscale.y);
    p.x /= ratio;
    float c = cos (knobrot);
    float s = sin (knobrot);
    float x = (p.x * c - p.y * s) * ratio - 1.0 + knobpos.x;
    float y = (p.x * s + p.y * c - 1.0 + knobpos.y) * (1.0 - banner) + banner;
    gl_Position = vec4 (x, y, 0.0, 1.0);
}
)";

    const char* const whitefragment = R"(#version 150 core
out vec4 fragColor;
void main()
{
    fragColor = vec4 (1.0, 1.0, 1.0, 1.0);
}
)";

    const char* const togglevertex = R"(#version 150 core
in vec2 aPos;
uniform vec2 knobscale;
uniform vec2 knobpos;
uniform float banner;
out vec2 basecoord;
void main()
{
    vec2 p = aPos * 2.0 * knobscale - knobscale - 1.0 + knobpos;
    basecoord = p * 0.5 + 0.5;
    gl_Position = vec4 (p.x, p.y * (1.0 - banner) + banner, 0.0, 1.0);
}
)";

    const char* const togglefragment = R"(#version 150 core
in vec2 basecoord;
uniform sampler2D basetex;
uniform float toggle;
out vec4 fragColor;
void main()
{
    vec4 c = texture (basetex, basecoord);
    float alpha = toggle > 0.5 ? c.r * (1.0 - c.b) : c.r * c.b;
    fragColor = vec4 (1.0, 1.0, 1.0, alpha);
}
)";

    const char* const labelvertex = R"(#version 150 core
in vec2 aPos;
uniform vec2 size;
uniform vec2 pos;
uniform float letter;
uniform float banner;
out vec2 uv;
void main()
{
    vec2 q = vec2 (aPos.x * size.x + pos.x, (aPos.y * size.y + pos.y) * (1.0 - banner) + banner);
    gl_Position = vec4 (q * 2.0 - 1.0, 0.0, 1.0);
    uv = vec2 ((aPos.x + letter) / glyphs, aPos.y);
}
)";

    // The geometry the shaders use, as GLSL constants from the one table, declared after
    // each shader's version line: the interface's width, the meter's scale in the base
    // shader's uv (its bottom edge, its height and the factor from the quad to it), the columns
    // between the cabinet and the discs, the title's sweep, the glyph strip's length. The
    // meter's floor and factor are written to the figures the meter has always been drawn
    // with: at fractional scales pixel centres fall on the dither's edges, and the last bit
    // of those two decides them.
    juce::String glslconstant (const char* name, double value, int significantdigits = 17)
    {
        // std::to_chars, unlike printf, writes a point whatever the host's locale.
        char digits[32];
        const auto end = std::to_chars (std::begin (digits), std::end (digits), value, std::chars_format::general, significantdigits).ptr;
        juce::String number (digits, (size_t) (end - digits));
        // GLSL wants a float literal: 322 is an int.
        if (! number.containsAnyOf (".e"))
            number += ".0";
        return juce::String ("const float ") + name + " = " + number + ";\n";
    }

    juce::String withgeometry (const char* shader)
    {
        using namespace editorlayout;
        const double meteredge = height - (meterbottom + 1), meterheight = meterbottom + 1 - metertop;
        const juce::String source (shader);
        const int versionend = source.indexOfChar ('\n') + 1;
        return source.substring (0, versionend) + glslconstant ("width", width) + glslconstant ("meterheight", meterheight)
               + glslconstant ("meterfloor", meteredge / height, 6) + glslconstant ("meterscale", height / meterheight, 8)
               + glslconstant ("cabinetsplitleft", cabinetsplitleft) + glslconstant ("cabinetsplitright", cabinetsplitright)
               + glslconstant ("titlesweepfrom", (double) titlesweepleft / width)
               + glslconstant ("titlesweepscale", (double) width / (titlesweepright - titlesweepleft)) + glslconstant ("glyphs", labelglyphcount)
               + source.substring (versionend);
    }

    const char* const labelfragment = R"(#version 150 core
in vec2 uv;
uniform sampler2D tex;
out vec4 fragColor;
void main()
{
    fragColor = vec4 (1.0, 1.0, 1.0, texture (tex, uv).r);
}
)";

    float ease (float t) { return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow (2.0f - 2.0f * t, 3.0f) / 2.0f; }
}

void OkavelAudioProcessorEditor::newOpenGLContextCreated()
{
    using namespace juce::gl;
    visshader = add_shader (visvertex, visfragment);
    baseshader = add_shader (withgeometry (basevertex), withgeometry (basefragment));
    knobshader = add_shader (knobvertex, whitefragment);
    toggleshader = add_shader (togglevertex, togglefragment);
    labelshader = add_shader (withgeometry (labelvertex), labelfragment);
    add_texture (&basetexture, BinaryData::base_png, BinaryData::base_pngSize, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    add_texture (&labeltexture, BinaryData::txt_png, BinaryData::txt_pngSize, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    for (auto* buffer : { &visbuffer, &vishistory })
        add_frame_buffer ({ buffer, editorlayout::historywidth, 1, true, false, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE });
    draw_setup();
}

void OkavelAudioProcessorEditor::renderOpenGL()
{
    // A frame that only moves the notice strip leaves the interface, and the level history
    // with it, as the last frame drew them.
    if (draw_begin())
    {
        // Copied out under the lock (the message thread replaces the strings), drawn after it.
        editormodel::labeltexts texts {};
        model.copylabels (texts);
        drawlevelhistory();
        drawbase();
        drawpointers (texts);
        drawtoggle();
        drawlabels (texts);
    }
    draw_end();
}

void OkavelAudioProcessorEditor::openGLContextClosing() { draw_close(); }

void OkavelAudioProcessorEditor::drawlevelhistory()
{
    using namespace juce::gl;
    // Each column reads from further right in the previous strip: reading the strip being
    // written would be a feedback loop, so the previous frame's strip is copied aside first.
    const bool built = visbuffer.isValid() && vishistory.isValid();
    if (built)
    {
        const int w = visbuffer.getWidth();
        glBindFramebuffer (GL_READ_FRAMEBUFFER, visbuffer.getFrameBufferID());
        glBindFramebuffer (GL_DRAW_FRAMEBUFFER, vishistory.getFrameBufferID());
        glBlitFramebuffer (0, 0, w, 1, 0, 0, w, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Binds the strip for reading and drawing again, undoing the split the copy needed.
        glBindFramebuffer (GL_FRAMEBUFFER, visbuffer.getFrameBufferID());
    }
    visshader->use();
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, built ? vishistory.getTextureID() : 0);
    visshader->setUniform ("buffertex", 0);
    visshader->setUniform ("vis", vis.load());
    dovetail_draw_quad (*visshader);
    // Back to the default frame buffer, so that the next passes draw to the window and drawbase
    // can sample the strip.
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
}

void OkavelAudioProcessorEditor::drawbase()
{
    using namespace juce::gl;
    baseshader->use();
    glActiveTexture (GL_TEXTURE0);
    basetexture.bind();
    baseshader->setUniform ("basetex", 0);
    // The mask stays on unit 0 while the history takes unit 1, as the shader reads both at once.
    glActiveTexture (GL_TEXTURE1);
    glBindTexture (GL_TEXTURE_2D, visbuffer.isValid() ? visbuffer.getTextureID() : 0);
    baseshader->setUniform ("buffertex", 1);
    baseshader->setUniform ("banner", banner_share());
    baseshader->setUniform ("vis", vis.load());
    baseshader->setUniform ("hover", ease (model.hoverfade()));
    dovetail_draw_quad (*baseshader);
    glActiveTexture (GL_TEXTURE0);
}

void OkavelAudioProcessorEditor::drawpointers (const editormodel::labeltexts& texts)
{
    const auto w = (float) interface_width(), h = (float) interface_height();
    knobshader->use();
    knobshader->setUniform ("banner", banner_share());
    knobshader->setUniform ("knobscale", (float) editorlayout::pointerwidth / w, (float) editorlayout::faceradius / h);
    knobshader->setUniform ("ratio", h / w);
    for (const controlindex k : allcontrols)
    {
        if (k == editormodel::togglecontrol)
            continue;
        const auto knob = editorlayout::controlcentre (k);
        // A pointer reaches the centre where no text is drawn there, and stops at the rim
        // where a label or a readout takes the centre.
        knobshader->setUniform ("ext", texts[(size_t) k][0] == 0 ? 1.0f : 0.5f);
        knobshader->setUniform ("knobpos", 2.0f * (float) knob.x / w, 2.0f - 2.0f * (float) knob.y / h);
        knobshader->setUniform ("knobrot",
                                std::fmod ((model.value (k) - 0.5f) * editorlayout::pointersweep, 1.0f) * -juce::MathConstants<float>::twoPi);
        dovetail_draw_quad (*knobshader);
    }
}

void OkavelAudioProcessorEditor::drawtoggle()
{
    using namespace juce::gl;
    const auto w = (float) interface_width(), h = (float) interface_height();
    const auto knob = editorlayout::controlcentre (editormodel::togglecontrol);
    toggleshader->use();
    glActiveTexture (GL_TEXTURE0);
    basetexture.bind();
    toggleshader->setUniform ("basetex", 0);
    toggleshader->setUniform ("banner", banner_share());
    toggleshader->setUniform ("knobscale", (float) editorlayout::switchbox / w, (float) editorlayout::switchbox / h);
    toggleshader->setUniform ("knobpos", 2.0f * (float) knob.x / w, 2.0f - 2.0f * (float) knob.y / h);
    toggleshader->setUniform ("toggle", model.value (editormodel::togglecontrol) > 0.5f ? 1.0f : 0.0f);
    dovetail_draw_quad (*toggleshader);
}

void OkavelAudioProcessorEditor::drawlabels (const editormodel::labeltexts& texts)
{
    using namespace juce::gl;
    const auto w = (float) interface_width(), h = (float) interface_height();
    labelshader->use();
    glActiveTexture (GL_TEXTURE0);
    labeltexture.bind();
    labelshader->setUniform ("tex", 0);
    labelshader->setUniform ("banner", banner_share());
    constexpr auto glyphw = (float) editorlayout::glyphwidth, glyphh = (float) editorlayout::glyphheight;
    labelshader->setUniform ("size", glyphw / w, glyphh / h);
    for (const controlindex k : allcontrols)
    {
        const auto knob = editorlayout::controlcentre (k);
        const char* text = texts[(size_t) k].data();
        const int n = (int) std::strlen (text);
        for (int i = 0; i < n; ++i)
        {
            // A character outside the strip samples its blank last column.
            const char* found = std::strchr (editorlayout::labelglyphs, text[i]);
            const int letter = found != nullptr ? (int) (found - editorlayout::labelglyphs) : editorlayout::labelglyphcount;
            labelshader->setUniform ("letter", (float) letter);
            // Centred on the control's centre.
            labelshader->setUniform ("pos", ((float) knob.x + glyphw * (float) i - glyphw / 2.0f * (float) n) / w,
                                     1.0f - ((float) knob.y + glyphh / 2.0f) / h);
            dovetail_draw_quad (*labelshader);
        }
    }
}
