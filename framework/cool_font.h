#pragma once

#include <atomic>

#include <juce_opengl/juce_opengl.h>

// Monospace bitmap-font text for OpenGL frames: one quad per character from a code-page-437
// atlas, each over its own half-transparent background cell so text stays legible anywhere.
struct cool_font
{
    cool_font();
    ~cool_font();

    void draw_init (juce::OpenGLContext* context, float banner_offset, int width, int height, float dpi);
    void draw (const juce::String& text);

    // Lines the text occupies at the current width (line feeds, plus wrapping).
    int count_lines (const juce::String& text) const;

    juce::OpenGLContext* context = nullptr;
    // Set on the message thread when the window resizes, read by the render thread.
    std::atomic<int> width { 100 };
    std::atomic<int> height { 100 };
    std::atomic<float> banner_offset { 0.0f };
    std::atomic<float> dpi { 0.0f };
    juce::OpenGLTexture texture;
    juce::Image atlas;
    bool smooth = false;
    int atlas_width = 128;
    int atlas_height = 256;
    std::unique_ptr<juce::OpenGLShaderProgram> shader;
    juce::String vertex_source;
    juce::String fragment_source;
    int line_height = 16;
    int glyph_width = 8;
    int glyph_height = 16;
    float text_scale = 1.0f;
    bool over_banner = false;
    bool follows_ui_scale = true;
    int png_size = 0;
    const char* png = nullptr;

    // Where one character's cell goes, in target coordinates from the top-left (x, y, w, h),
    // and which atlas cell it shows (u, v, w, h, v downwards).
    struct cell
    {
        float pos[4];
        float texpos[4];
    };
    template <typename Visitor>
    void layout (const juce::String& text, Visitor&& visit) const;

private:
    JUCE_DECLARE_NON_COPYABLE (cool_font)
};

template <typename Visitor>
void cool_font::layout (const juce::String& text, Visitor&& visit) const
{
    // One consistent reading of the sizes for the whole text.
    const float w = (float) width.load(), h = (float) height.load(), banner = banner_offset.load();
    const float cw = (float) glyph_width * text_scale / w;
    const float ch = (float) glyph_height * text_scale / h;
    const int lines = count_lines (text);

    int line = 0, column = 0;
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        if (*p == '\n')
        {
            ++line;
            column = 0;
            continue;
        }
        // Bytes as signed values, remainders keeping their sign: the atlas texture repeats,
        // so bytes from 128 up land on the same cells as their unsigned values.
        const int v = (signed char) *p;
        const float g = (float) (line - lines);
        cell c;
        c.pos[0] = (float) column * cw + 0.01f;
        c.pos[1] = text_scale * (float) line_height * g / h + 0.99f * (1.0f - banner) + (over_banner ? banner : 0.0f);
        c.pos[2] = cw;
        c.pos[3] = ch;
        c.texpos[0] = (float) (v % 16) / 16.0f + 0.00001f;
        c.texpos[1] = std::floor ((float) v / 16.0f) / 16.0f + 0.00001f;
        c.texpos[2] = 1.0f / 16.0f;
        c.texpos[3] = 1.0f / 16.0f;
        visit (c);

        if ((float) (column + 2) * cw > 1.0f)
        {
            ++line;
            column = 0;
        }
        else
        {
            ++column;
        }
    }
}
