#include "dovetail_gui.h"

#include <cmath>

#include "dovetail_look_n_feel.h"
#include "dovetail_shaders.h"

namespace
{
    constexpr float stripheight = 21.0f;
    // The width of one repetition of the notice, in interface pixels at the default scale.
    constexpr float striprepeat = 426.0f;
    // The strip moves one repetition in 2000 timer ticks (about 66 s).
    constexpr float stripstep = 0.0005f;

    // Puts the unit quad along the bottom edge: with size.y at 0.1, y runs from -1 to -0.8. uv.x
    // runs up to size.x, the number of repeats across the window, and uv.y stays in the top
    // texscale.y of the texture.
    const char* const stripvertex = R"(#version 150 core
in vec2 aPos;
uniform vec2 size;
uniform vec2 texscale;
out vec2 uv;
void main()
{
    gl_Position = vec4 (aPos.x * 2.0 - 1.0, aPos.y * size.y * 2.0 - 1.0, 0.0, 1.0);
    uv = vec2 (aPos.x * size.x, 1.0 - (1.0 - aPos.y) * texscale.y);
}
)";

    // fract repeats the strip before texscale.x narrows it to the used part of the texture. Each
    // channel is then steepened around 0.5 to keep edges crisp when enlarged: at a dpi of 2, 0.4
    // becomes 0.3 and 0.6 becomes 0.7.
    const char* const stripfragment = R"(#version 150 core
in vec2 uv;
uniform sampler2D tex;
uniform float dpi;
uniform vec2 texscale;
uniform float free;
uniform float pos;
out vec4 fragColor;
void main()
{
    vec2 at = vec2 (fract (uv.x + pos) * texscale.x, uv.y);
    vec4 t = texture (tex, at);
    float red = clamp ((t.r - 0.5) * dpi + 0.5, 0.0, 1.0);
    float green = clamp ((t.g - 0.5) * dpi + 0.5, 0.0, 1.0);
    float grey = red * free + green * (1.0 - free);
    fragColor = vec4 (grey, grey, grey, 1.0);
}
)";
}

dovetail_gui::dovetail_gui (dovetail_dsp& p, juce::Component& c)
{
    processor = &p;
    component = &c;
    // Keeps the log's font in window pixels, so update gives it the component's plain size instead
    // of one divided by the interface scale.
    font.follows_ui_scale = false;
}

dovetail_gui::~dovetail_gui() = default;

// Dividing by dpi makes q the number of physical pixels per interface pixel. With a step of 0.25,
// q goes 1, 1.25, 1.5, 1.75, 2, then by 0.5 up to 4, then by 0.75 up to 10. An exact fit is
// refused, and the list is empty when even the first entry is too large.
std::vector<float> dovetail_gui::scale_ladder (float dpi, float userwidth, float userheight, int width, int height, float step)
{
    std::vector<float> scales;
    double q = 1.0;
    // The ladder's increments are defined for sixteen steps; it stops there.
    for (int k = 0; k <= 16; ++k)
    {
        const double s = q / (double) dpi;
        if (! ((double) userwidth > s * width && (double) userheight > s * height))
            break;
        scales.push_back ((float) s);
        q += (k < 4 ? 1 : k < 8 ? 2 : 3) * (double) step;
    }
    return scales;
}

// Returns 0 for an empty list. A stored -1 selects the smallest scale, the one closest to it. With
// 1 and 1.25 in the list, 1.125 is equally far from both and gives index 1.
size_t dovetail_gui::nearest_scale (const std::vector<float>& scales, double stored)
{
    size_t index = 0;
    double best = 100.0;
    for (size_t k = 0; k < scales.size(); ++k)
        if (std::abs (stored - (double) scales[k]) <= best)
        {
            index = k;
            best = std::abs (stored - (double) scales[k]);
        }
    return index;
}

float dovetail_gui::selected_scale() const
{
    const std::lock_guard<std::mutex> lock (scalesmutex);
    // The index is clamped to the last entry, and an empty list reads as scale 1, so callers get a
    // usable factor even before init.
    return ui_scales.empty() ? 1.0f : ui_scales[(size_t) std::min<juce::uint64> (ui_scale_index, ui_scales.size() - 1)];
}

std::vector<float> dovetail_gui::get_ui_scales (size_t* selected) const
{
    // One lock covers both reads, so the index belongs to the list returned with it.
    const std::lock_guard<std::mutex> lock (scalesmutex);
    if (selected != nullptr)
        *selected = (size_t) ui_scale_index;
    return ui_scales;
}

// Only marks the choice; the next update resizes the window. build_scales selects by the
// processor's stored scale, so a choice outlasts a rebuild only if that scale is set too.
void dovetail_gui::select_ui_scale (size_t index)
{
    {
        const std::lock_guard<std::mutex> lock (scalesmutex);
        if (index >= ui_scales.size())
            return; // picked from a list that has been rebuilt since
        ui_scale_index = index;
    }
    needs_resize = true;
}

void dovetail_gui::size_window (float s)
{
    if (width == 0 || height == 0)
        return;
    const double extra = show_banner ? stripheight / default_scale : 0.0;
    component->setSize ((int) ((float) width * s), (int) std::floor ((double) s * ((double) height + extra)));
    banner_offset = show_banner ? (float) (std::floor (stripheight / default_scale * s) / (double) component->getHeight()) : 0.0f;
    publish_size();
}

void dovetail_gui::publish_size()
{
    drawn_width = component->getWidth();
    drawn_height = component->getHeight();
}

juce::Point<int> dovetail_gui::window_chrome() const
{
    juce::Point<int> extra;
    if (processor->wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return extra;
    if (auto* top = component->getTopLevelComponent())
    {
        extra = { top->getWidth() - component->getWidth(), top->getHeight() - component->getHeight() };
        if (auto* peer = top->getPeer())
            if (const auto frame = peer->getFrameSizeIfPresent())
                extra += { frame->getLeftAndRight(), frame->getTopAndBottom() };
    }
    return extra;
}

// Reads chrome, so callers refresh that first. The old index means nothing in a new ladder, hence
// the fresh selection from the stored scale.
void dovetail_gui::build_scales()
{
    // The display the window is on; the primary one until the window is on the desktop.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* top = component->getTopLevelComponent();
    const auto* display = top->isOnDesktop() ? displays.getDisplayForRect (top->getScreenBounds()) : displays.getPrimaryDisplay();
    const auto area = display != nullptr ? display->userArea.toFloat() : juce::Rectangle<float> (1920.0f, 1080.0f);
    // Before the first frame the display's own scale stands in for the context's.
    const float r = dpi > 0.0f ? dpi.load() : (display != nullptr ? (float) display->scale : 1.0f);
    const int h = height + (show_banner ? (int) std::floor (stripheight / default_scale) : 0);
    auto scales = scale_ladder (r, area.getWidth() - (float) chrome.x, area.getHeight() - (float) chrome.y, width, h, ui_scale_step);
    if (scales.empty())
        scales.push_back (1.0f / r); // nothing fits: the smallest step, never an empty list
    // Locked only for the swap, so the render thread does not wait while the display is queried
    // and the ladder computed.
    const std::lock_guard<std::mutex> lock (scalesmutex);
    ui_scales = std::move (scales);
    ui_scale_index = nearest_scale (ui_scales, processor->get_ui_scale());
}

// Needs a processor with a parameter tree. The id is remembered so that teardown can remove the
// listener again.
void dovetail_gui::listen_to (const juce::String& id)
{
    processor->get_parameter_tree()->addParameterListener (id, this);
    listened_ids.push_back (id);
}

void dovetail_gui::init (dovetail_look_n_feel* look, const dovetail_gui_setup& setup)
{
    width = setup.width;
    height = setup.height;
    default_scale = setup.default_scale;
    ui_scale_step = setup.ui_scale_step;
    show_banner = setup.show_banner;
    scalable = setup.scalable;
    banner_png = setup.banner_png;
    banner_png_size = setup.banner_png_size;
    look_n_feel = look;
    if (! dovetail_dsp::is_usable_ui_scale (processor->get_ui_scale()))
        processor->set_ui_scale (default_scale);

    // The window opens at a scale the display can show: a scale stored on a larger screen
    // would otherwise place it partly off this one until the first frame.
    chrome = window_chrome();
    if (scalable)
    {
        build_scales();
    }
    else
    {
        const std::lock_guard<std::mutex> lock (scalesmutex);
        ui_scales.push_back ((float) processor->get_ui_scale());
    }
    current_scale = selected_scale();
    size_window (current_scale);

    component->setOpaque (true);
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setRenderer (this);
    context.setContinuousRepainting (false);
    // The editor draws everything itself and has no child components: JUCE's painting of the
    // component would lay an empty image over every frame, and take the message thread's lock
    // for each, which is most of what a frame that only moves the strip costs.
    context.setComponentPaintingEnabled (false);
    context.attachTo (*component);
    startTimer (33);
}

std::shared_ptr<juce::OpenGLShaderProgram> dovetail_gui::add_shader (const juce::String& vertex, const juce::String& fragment)
{
    auto program = std::make_shared<juce::OpenGLShaderProgram> (context);
    dovetail_compile (*program, vertex, fragment);
    shaders.push_back (program);
    return program;
}

// Stores the pointer without owning it, so the texture must live until draw_close. The filter and
// wrap settings act on the bound texture, so they come after loading and binding.
void dovetail_gui::add_texture (juce::OpenGLTexture* texture, const char* data, int size, int min_filter, int mag_filter, int wrap_s, int wrap_t)
{
    using namespace juce::gl;
    texture->loadImage (juce::ImageCache::getFromMemory (data, size));
    texture->bind();
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap_s);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap_t);
    textures.push_back (texture);
}

void dovetail_gui::draw_setup()
{
    using namespace juce::gl;
    font.draw_init (&context, banner_offset, drawn_width, drawn_height, 0.0f);
    fonts.push_back (&font);
    if (show_banner)
    {
        banner_shader = add_shader (stripvertex, stripfragment);
        add_texture (&banner_texture, banner_png, banner_png_size, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT);
    }
    glGenBuffers (1, &vertex_buffer);
}

bool dovetail_gui::draw_begin()
{
    using namespace juce::gl;
    const auto r = (float) context.getRenderingScale();
    if (r != dpi)
    {
        dpi = r;
        needs_scales = true;
    }

    const float e = scalable ? dpi.load() * selected_scale() : dpi.load();
    current_scale = e;
    if (e != previous_scale || ! frame_buffers_ready)
    {
        for (auto& f : frame_buffers)
        {
            if (frame_buffers_ready && ! f.scale_width && ! f.scale_height)
                continue;
            if (frame_buffers_ready)
                f.buffer->release();
            f.buffer->initialise (context, (int) ((float) f.width * (f.scale_width ? e : 1.0f)),
                                  (int) ((float) f.height * (f.scale_height ? e : 1.0f)));
            glBindTexture (GL_TEXTURE_2D, f.buffer->getTextureID());
            glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f.min_filter);
            glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f.mag_filter);
            glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, f.wrap_s);
            glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, f.wrap_t);
            f.buffer->clear (juce::Colours::black);
        }
        frame_buffers_ready = true;
        frame_buffers_rebuilt = true;
    }
    previous_scale = e;

    // The kept picture has the size of the window's own buffer, which JUCE's viewport gives.
    GLint viewport[4] {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    const bool resized = ! kept_frame.isValid() || kept_frame.getWidth() != viewport[2] || kept_frame.getHeight() != viewport[3];
    if (resized && viewport[2] > 0 && viewport[3] > 0)
        kept_frame.initialise (context, viewport[2], viewport[3]);
    // Only a frame the strip alone asked for may leave the interface as it was drawn last.
    const bool strip_only = strip_frame_wanted.exchange (false);
    const bool stale = interface_stale.exchange (false);
    draw_interface = ! strip_only || stale || resized || ! kept_frame.isValid();
    glBindFramebuffer (GL_FRAMEBUFFER, 0);

    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable (GL_DEPTH_TEST);
    glEnable (GL_LINE_SMOOTH);

    glBindBuffer (GL_ARRAY_BUFFER, vertex_buffer);
    glBufferData (GL_ARRAY_BUFFER, sizeof (quad), quad, GL_DYNAMIC_DRAW);
    return draw_interface;
}

int dovetail_gui::banner_pixels (float scroll, float effective_scale) const
{
    return (int) std::floor ((double) scroll * striprepeat / default_scale * (double) effective_scale);
}

void dovetail_gui::draw_end()
{
    using namespace juce::gl;
    // A frame that draws the interface keeps a copy of it, log included (it stands above the
    // strip); a frame that only moves the strip starts from that copy. The interface is drawn
    // in the window itself: drawn into a frame buffer, pixels on the edge of a texel can
    // come out otherwise.
    if (draw_interface)
    {
        const auto log = processor->get_debug_text();
        if (log.isNotEmpty())
            font.draw (log);
    }
    if (kept_frame.isValid())
    {
        const int w = kept_frame.getWidth(), h = kept_frame.getHeight();
        const auto kept = kept_frame.getFrameBufferID();
        glBindFramebuffer (GL_READ_FRAMEBUFFER, draw_interface ? 0 : kept);
        glBindFramebuffer (GL_DRAW_FRAMEBUFFER, draw_interface ? kept : 0);
        glBlitFramebuffer (0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
    }

    // Every frame draws the strip, over the interface in the window: its quad covers the
    // strip's rows and nothing else, opaque.
    if (show_banner && banner_shader != nullptr)
    {
        const float s = selected_scale();
        const auto cw = (float) drawn_width.load(), ch = (float) drawn_height.load();
        banner_shader->use();
        glActiveTexture (GL_TEXTURE0);
        banner_texture.bind();
        banner_shader->setUniform ("tex", 0);
        banner_shader->setUniform ("dpi", std::max (current_scale, 1.0f));
        banner_shader->setUniform ("texscale", striprepeat / (float) banner_texture.getWidth(), stripheight / (float) banner_texture.getHeight());
        banner_shader->setUniform ("size", cw / (striprepeat / default_scale * s), std::floor (stripheight / default_scale * s) / ch);
        banner_shader->setUniform ("free", 1.0f);
        const float repeat = striprepeat / default_scale * current_scale;
        banner_shader->setUniform ("pos", (float) banner_pixels (banner_scroll.load(), current_scale) / repeat);
        dovetail_draw_quad (*banner_shader);
    }

    if (! draw_interface)
        ++strip_frames_count;
    ++frames_count;
}

void dovetail_gui::draw_close()
{
    using namespace juce::gl;
    for (auto* t : textures)
        t->release();
    for (auto& s : shaders)
        if (s->getProgramID() != 0)
            s->release();
    for (auto* f : fonts)
    {
        if (f->shader != nullptr)
            f->shader->release();
        f->texture.release();
    }
    for (auto& f : frame_buffers)
        f.buffer->release();
    kept_frame.release();
    frame_buffers_ready = false;
    if (vertex_buffer != 0)
        glDeleteBuffers (1, &vertex_buffer);
    vertex_buffer = 0;
    // Registries are emptied: the next context registers its objects anew.
    textures.clear();
    shaders.clear();
    fonts.clear();
    frame_buffers.clear();
}

bool dovetail_gui::update()
{
    publish_size();
    // A new rendering scale, or the editor now sitting in a window with a title bar: the
    // list offers only scales at which the whole window fits the display.
    if (needs_scales.exchange (false) || window_chrome() != chrome)
    {
        chrome = window_chrome();
        if (scalable)
            build_scales();
        needs_resize = true;
    }
    if (needs_resize.exchange (false))
    {
        const float s = selected_scale();
        size_window (s);
        for (auto* f : fonts)
        {
            if (f->follows_ui_scale)
            {
                f->width = (int) ((float) component->getWidth() / s);
                f->height = (int) ((float) component->getHeight() / s);
                f->dpi = s * dpi;
            }
            else
            {
                f->width = component->getWidth();
                f->height = component->getHeight();
            }
            f->banner_offset = banner_offset.load();
        }
        if (look_n_feel != nullptr)
            look_n_feel->scale = s;
        request_frame();
    }
    if (const auto messages = processor->get_debug_count(); messages != drawn_messages)
    {
        drawn_messages = messages;
        request_frame();
    }

    // Minimised or hidden, nothing is drawn and the strip stands still; what changed
    // meanwhile stays asked for and is drawn when the window shows again.
    const bool showing = component->isShowing();
    if (showing && ! was_showing)
        request_frame();
    was_showing = showing;
    if (! showing)
        return false;

    // The strip moves on every tick, and asks for a frame only when that moves it by a whole
    // pixel of the window's own: at 100 % about every fifth tick.
    bool strip_moved = false;
    if (show_banner)
    {
        const float held = banner_held.load();
        banner_scroll = held >= 0.0f ? held : std::fmod (banner_scroll.load() + stripstep, 1.0f);
        const float r = dpi.load();
        const int pixels = banner_pixels (banner_scroll.load(), (scalable ? selected_scale() : 1.0f) * (r > 0.0f ? r : 1.0f));
        strip_moved = pixels != banner_pixels_requested;
        banner_pixels_requested = pixels;
    }
    const bool interface = frame_wanted.exchange (false, std::memory_order_relaxed);
    if (! interface && ! strip_moved)
        return false;
    if (! interface)
        strip_frame_wanted = true;
    context.triggerRepaint();
    return interface;
}

// The destructor removes no parameter listeners, so this must run while the processor and its tree
// still exist.
void dovetail_gui::teardown()
{
    if (auto* tree = processor->get_parameter_tree())
        for (const auto& id : listened_ids)
            tree->removeParameterListener (id, this);
    stopTimer();
    context.detach();
}
