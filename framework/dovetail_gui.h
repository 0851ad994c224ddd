#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include "cool_font.h"
#include "dovetail_dsp.h"

class dovetail_look_n_feel;

// A frame buffer the framework builds (and rebuilds when the scale changes) for the editor.
struct frame_buffer_plus
{
    juce::OpenGLFrameBuffer* buffer = nullptr;
    int width = 0;
    int height = 0;
    bool scale_width = true;
    bool scale_height = true;
    int min_filter = 0x2601; // GL_LINEAR
    int mag_filter = 0x2601;
    int wrap_s = 0x812F; // GL_CLAMP_TO_EDGE
    int wrap_t = 0x812F;
};

// What an editor tells the framework about itself before the window opens.
struct dovetail_gui_setup
{
    // The interface's size in interface pixels (at scale 1), without the notice strip.
    int width = 256;
    int height = 256;
    float default_scale = 1.0f;
    // The scale ladder's increment.
    float ui_scale_step = 0.25f;
    bool show_banner = true;
    bool scalable = true;
    // The notice strip (a PNG: red the notice shown, green the alternative), which the
    // editor supplies when it shows the banner.
    const char* banner_png = nullptr;
    int banner_png_size = 0;
};

// Base for an editor drawn entirely with OpenGL 3.2 shaders: GL object registries, the
// interface-scale ladder and window sizing, the scrolling notice strip and the message log.
class dovetail_gui : public juce::OpenGLRenderer, public juce::AudioProcessorValueTreeState::Listener, public juce::Timer
{
public:
    dovetail_gui (dovetail_dsp& processor, juce::Component& component);
    ~dovetail_gui() override;

    void init (dovetail_look_n_feel* look, const dovetail_gui_setup& setup);
    std::shared_ptr<juce::OpenGLShaderProgram> add_shader (const juce::String& vertex, const juce::String& fragment);
    void add_texture (juce::OpenGLTexture* texture, const char* data, int size, int min_filter, int mag_filter, int wrap_s, int wrap_t);
    void draw_setup();
    // Starts a frame. True when the editor draws its interface in it; false when the frame
    // only moves the notice strip over the picture kept from the last one that did.
    [[nodiscard]] bool draw_begin();
    void draw_end();
    void draw_close();
    // Applies pending size changes, moves the notice strip on while the window shows and
    // requests a frame when something asked for one or the strip has moved by a whole
    // pixel. True when the frame requested draws the interface anew.
    bool update();
    void teardown();

    // Something on screen changed: the next update draws a frame. Safe on any thread.
    void request_frame()
    {
        interface_stale.store (true, std::memory_order_relaxed);
        frame_wanted.store (true, std::memory_order_relaxed);
    }

    // Frames drawn so far, and of those the ones that only moved the notice strip.
    juce::uint64 frames_drawn() const { return frames_count.load(); }
    juce::uint64 strip_frames_drawn() const { return strip_frames_count.load(); }

    // Holds the notice strip still at a point along it (0 its start, where the editor opens;
    // below 1) instead of scrolling it, so that a picture of the editor shows the same whole
    // notice every time; a negative position lets it scroll on from there.
    void hold_banner (float position)
    {
        banner_held = position;
        request_frame();
    }

    // The scale ladder for a display: entries Q / dpi while the interface fits the user area.
    static std::vector<float> scale_ladder (float dpi, float userwidth, float userheight, int width, int height, float step);
    // The entry nearest the stored scale; on a tie the later entry wins.
    static size_t nearest_scale (const std::vector<float>& scales, double stored);

    // The selected interface scale, safe on the message and render threads alike.
    float selected_scale() const;
    // The space the window around the editor takes on screen besides the editor: a stand-alone
    // app's title bar and notification bar, a native frame. Zero for a plug-in: the host's
    // window is the host's to place, and the editor is offered every scale it fits at itself.
    juce::Point<int> window_chrome() const;

    // The scale list, and the selected index when asked for, read together.
    std::vector<float> get_ui_scales (size_t* selected = nullptr) const;
    void select_ui_scale (size_t index);

    // The interface's size at scale 1, as set up.
    int interface_width() const { return width; }
    int interface_height() const { return height; }
    // The notice strip's share of the window's height, for shaders to draw above it.
    float banner_share() const { return banner_offset.load(); }
    // True once the render thread has drawn a frame and the rendering scale is known.
    bool has_drawn() const { return dpi.load() >= 0.0f; }
    // Takes the flag the render thread sets whenever it (re)builds the registered frame
    // buffers, which clears them: an editor whose buffers carry a picture from frame to frame
    // needs frames to fill them again.
    bool take_frame_buffers_rebuilt() { return frame_buffers_rebuilt.exchange (false); }
    // Listens to a parameter of the tree until teardown.
    void listen_to (const juce::String& id);
    // Registers a frame buffer the framework builds (and rebuilds when the scale changes).
    void add_frame_buffer (const frame_buffer_plus& buffer) { frame_buffers.push_back (buffer); }
    juce::OpenGLContext& gl_context() { return context; }

private:
    int width = 256;
    int height = 256;
    bool show_banner = true;
    bool scalable = true;
    cool_font font;
    juce::OpenGLContext context;
    juce::uint32 vertex_buffer = 0;
    float quad[8] { 0, 0, 1, 0, 0, 1, 1, 1 };
    // The rendering scale, set by the render thread's first frame; negative until then.
    std::atomic<float> dpi { -10.0f };
    juce::uint64 ui_scale_index = 0;
    float previous_scale = -10.0f;
    float current_scale = -10.0f;
    float default_scale = 1.0f;
    std::vector<float> ui_scales;
    float ui_scale_step = 0.25f;
    std::atomic<bool> needs_resize { false };
    // The rendering scale changed: the message thread rebuilds the scale list at its next update.
    std::atomic<bool> needs_scales { false };
    // The window chrome the scale list was last built for (message thread only).
    juce::Point<int> chrome;
    std::atomic<float> banner_offset { 0.0f };
    bool frame_buffers_ready = false;
    // Set by the render thread whenever it (re)builds the registered frame buffers.
    std::atomic<bool> frame_buffers_rebuilt { false };
    dovetail_look_n_feel* look_n_feel = nullptr;
    std::vector<juce::String> listened_ids;
    std::vector<juce::OpenGLTexture*> textures;
    std::vector<frame_buffer_plus> frame_buffers;
    std::vector<std::shared_ptr<juce::OpenGLShaderProgram>> shaders;
    std::vector<cool_font*> fonts;
    dovetail_dsp* processor = nullptr;
    juce::Component* component = nullptr;
    std::atomic<float> banner_scroll { 0.0f };
    std::atomic<float> banner_held { -1.0f };
    // The strip's offset in physical pixels that the last requested frame shows (message thread).
    int banner_pixels_requested = -1;
    juce::OpenGLTexture banner_texture;
    std::shared_ptr<juce::OpenGLShaderProgram> banner_shader;
    // The notice strip's PNG, as set up.
    int banner_png_size = 0;
    const char* banner_png = nullptr;

    // Guards ui_scales and ui_scale_index: the render thread rebuilds the list while the
    // message thread reads it (never taken on the audio thread).
    mutable std::mutex scalesmutex;

    void size_window (float s);
    // The component's size for the render thread, which draws while the message thread runs.
    std::atomic<int> drawn_width { 0 }, drawn_height { 0 };
    void publish_size();
    // The strip's offset in whole physical pixels for a scroll position at an effective scale:
    // the strip is drawn only at these, so it moves in steps of one pixel.
    int banner_pixels (float scroll, float effective_scale) const;
    // A frame is asked for; taken (and cleared) by the update that requests it.
    std::atomic<bool> frame_wanted { true };
    // Something the interface shows changed since it was last drawn: the next frame draws it
    // (taken by the render thread). Frames nobody asked for (an exposed window) draw it too.
    std::atomic<bool> interface_stale { true };
    // The last update asked for a frame only because the strip moved (taken by the render thread).
    std::atomic<bool> strip_frame_wanted { false };
    // The interface as the last frame that drew it left the window: a frame that only moves
    // the strip shows it again and draws the strip's rows over it, since the window's own
    // buffer holds nothing defined once shown. Render thread only, like draw_interface.
    juce::OpenGLFrameBuffer kept_frame;
    bool draw_interface = true;
    std::atomic<juce::uint64> frames_count { 0 };
    std::atomic<juce::uint64> strip_frames_count { 0 };
    // The window was showing at the last update; when it shows again it is drawn afresh.
    bool was_showing = false;
    // The message log's count of messages when it was last drawn.
    juce::uint32 drawn_messages = 0;
    // Rebuilds the scale list for the user area of the window's display less `chrome`, and
    // selects the entry nearest the stored scale. Message thread: the display list lives there.
    void build_scales();
    friend struct dovetail_gui_testview;
    JUCE_DECLARE_NON_COPYABLE (dovetail_gui)
};
