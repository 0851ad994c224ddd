/*
 * Loads an LV2 plug-in with lilv, connects its ports to values kept here, and runs it on a thread
 * beside its X11 editor. A port value is set by the host, by a preset or by the editor's write
 * callback, and the plug-in reads it through the connected address; portlock keeps those changes
 * out of a run in progress. The editor gets its idle calls from pump alone, so waitfor and drag
 * keep pumping while they wait. The first openeditor makes the window, which capture,
 * screenposition and drag need, and closing the editor leaves it in place for the next one.
 */
#include "lv2uihost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace
{
    // JUCE's MemoryBlock::toBase64Encoding, which the plug-in stores its state in: the size,
    // a dot, then 6-bit groups of the bytes, least significant bits first.
    std::string fromjucebase64 (const std::string& text)
    {
        // A character's place in the table is its 6-bit value, so the order must stay as it is.
        // For example "1.BA" is one byte: B is 2 and sets bit 1, A is 1 and sets bit 6 (the second
        // group starts there), which gives 2 + 64 = 66.
        static const std::string table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
        const auto dot = text.find ('.');
        // Text without a dot, the empty text included, decodes to nothing; a dot with no number
        // before it makes stoul throw.
        if (dot == std::string::npos)
            return {};
        const auto size = (size_t) std::stoul (text.substr (0, dot));
        std::string bytes (size, '\0');
        size_t bit = 0;
        for (size_t i = dot + 1; i < text.size() && bit < size * 8; ++i, bit += 6)
        {
            const auto digit = table.find (text[i]);
            // The last group usually reaches past the final byte: with one byte, the second group
            // has bits 6 to 11 and only 6 and 7 are kept. Without the bound the write would run
            // off the end of the string.
            for (size_t b = 0; b < 6 && bit + b < size * 8; ++b)
                if ((digit >> b) & 1)
                    bytes[(bit + b) / 8] = (char) (bytes[(bit + b) / 8] | (1 << ((bit + b) % 8)));
        }
        return bytes;
    }

    // One port of the plug-in, which holds the addresses of `value` or of the buffer's samples
    // from the constructor on. The vector of ports must therefore not grow, nor a buffer be
    // reassigned, while the instance lives.
    struct hostport
    {
        std::string symbol;
        bool control = false, input = false, audio = false;
        float value = 0.0f;
        std::vector<float> buffer;
    };
}

// Keeps the lilv, LV2 and Xlib types out of the header. The feature structs point at other members
// and the callbacks get `this` as their handle, so the object must stay at one address; the owner
// holds it by unique_ptr.
struct lv2uihost::implementation
{
    std::string uri;
    LilvWorld* world = lilv_world_new();
    // Belongs to the world, as do the UI and preset nodes looked up in it, so the world has to be
    // freed last.
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::vector<hostport> ports;

    std::mutex uridlock;
    std::map<std::string, LV2_URID> urids;
    // Numbers each URI on first sight, from 1, since 0 means "no URID" in LV2. A name already in
    // the map makes emplace insert nothing and return the old entry: the first two URIs get 1 and
    // 2, and asking for the first again gives 1. The lock lets the plug-in and the editor ask from
    // different threads.
    LV2_URID_Map map { this, [] (LV2_URID_Map_Handle handle, const char* name) -> LV2_URID {
                          auto& host = *static_cast<implementation*> (handle);
                          const std::lock_guard<std::mutex> lock (host.uridlock);
                          return host.urids.emplace (name, (LV2_URID) host.urids.size() + 1).first->second;
                      } };
    LV2_Feature mapfeature { LV2_URID__map, &map };

    // The options point at this value, the audio buffers have this many samples, and each run asks
    // for exactly as many frames, so it must not change after construction.
    int32_t blocklength = 512;
    std::vector<LV2_Options_Option> options;
    LV2_Feature optionsfeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedfeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };

    Display* display = nullptr;
    Window window = 0;
    void* uilibrary = nullptr;
    const LV2UI_Descriptor* uidescriptor = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    // A member rather than a local of openeditor, because the editor may ask for a new size long
    // after it was instantiated. The flush sends the request at once instead of leaving it in
    // Xlib's buffer until the next pump.
    LV2UI_Resize resize { this, [] (LV2UI_Feature_Handle handle, int width, int height) {
                             auto& host = *static_cast<implementation*> (handle);
                             XResizeWindow (host.display, host.window, (unsigned) width, (unsigned) height);
                             XFlush (host.display);
                             return 0;
                         } };

    LV2_URID urid (const char* name) { return map.map (this, name); }

    // Finds control inputs only: the symbol of an audio port or of a control output throws just as
    // an unknown one does.
    uint32_t indexof (const std::string& symbol) const
    {
        for (uint32_t i = 0; i < ports.size(); ++i)
            if (ports[i].symbol == symbol && ports[i].control && ports[i].input)
                return i;
        throw std::runtime_error ("no control input port " + symbol);
    }
};

lv2uihost::lv2uihost (const std::string& pluginbundle, const std::vector<std::string>& presetbundles, const std::string& uri)
    : self (std::make_unique<implementation>())
{
    // Has to come before any other Xlib call in the process.
    XInitThreads();
    self->uri = uri;
    std::vector<std::string> bundles { pluginbundle };
    bundles.insert (bundles.end(), presetbundles.begin(), presetbundles.end());
    for (const auto& bundle : bundles)
    {
        // The closing slash is part of a bundle's URI: without it lilv would resolve the files in
        // the bundle against its parent folder. Only the bundles given here are loaded, so
        // plug-ins installed on the machine play no part.
        LilvNode* node = lilv_new_file_uri (self->world, nullptr, (bundle + "/").c_str());
        lilv_world_load_bundle (self->world, node);
        lilv_node_free (node);
    }

    LilvNode* urinode = lilv_new_uri (self->world, uri.c_str());
    self->plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (self->world), urinode);
    lilv_node_free (urinode);
    if (self->plugin == nullptr)
        throw std::runtime_error ("no plug-in " + uri + " in " + pluginbundle);

    // The entry with key 0 ends the list. Both lengths are the same 512, as every run has the full
    // block.
    self->options = {
        { LV2_OPTIONS_INSTANCE, 0, self->urid (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), self->urid (LV2_ATOM__Int), &self->blocklength },
        { LV2_OPTIONS_INSTANCE, 0, self->urid (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), self->urid (LV2_ATOM__Int), &self->blocklength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    // Taken after the list is filled, since filling it moves the vector's storage; the list must
    // not be changed from here on.
    self->optionsfeature.data = self->options.data();
    const LV2_Feature* features[] { &self->mapfeature, &self->optionsfeature, &self->boundedfeature, nullptr };
    self->instance = lilv_plugin_instantiate (self->plugin, 48000.0, features);
    if (self->instance == nullptr)
        throw std::runtime_error ("the plug-in did not instantiate");

    const auto count = lilv_plugin_get_num_ports (self->plugin);
    std::vector<float> defaults (count);
    lilv_plugin_get_port_ranges_float (self->plugin, nullptr, nullptr, defaults.data());
    LilvNode* controlclass = lilv_new_uri (self->world, LV2_CORE__ControlPort);
    LilvNode* audioclass = lilv_new_uri (self->world, LV2_CORE__AudioPort);
    LilvNode* inputclass = lilv_new_uri (self->world, LV2_CORE__InputPort);
    // Sized once, before the loop hands out addresses inside the elements.
    self->ports.resize (count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const LilvPort* p = lilv_plugin_get_port_by_index (self->plugin, i);
        auto& ours = self->ports[i];
        ours.symbol = lilv_node_as_string (lilv_port_get_symbol (self->plugin, p));
        ours.control = lilv_port_is_a (self->plugin, p, controlclass);
        ours.audio = lilv_port_is_a (self->plugin, p, audioclass);
        ours.input = lilv_port_is_a (self->plugin, p, inputclass);
        // lilv gives NaN for a port that declares no default; such a port starts at 0.
        ours.value = std::isnan (defaults[i]) ? 0.0f : defaults[i];
        // Nothing in the host writes to these buffers, so the plug-in's audio inputs hear silence.
        if (ours.audio)
            ours.buffer.assign ((size_t) self->blocklength, 0.0f);
        if (ours.control || ours.audio)
            lilv_instance_connect_port (self->instance, i, ours.control ? (void*) &ours.value : (void*) ours.buffer.data());
    }
    lilv_node_free (controlclass);
    lilv_node_free (audioclass);
    lilv_node_free (inputclass);
}

// The editor goes first because it was given the instance's handle, and the audio thread must have
// ended before the instance is freed. The editor's library can be closed only after its cleanup
// has run, and the display only after the editor has left the window.
lv2uihost::~lv2uihost()
{
    closeeditor();
    stoprunning();
    if (self->uilibrary != nullptr)
        dlclose (self->uilibrary);
    lilv_instance_free (self->instance);
    if (self->display != nullptr)
    {
        XDestroyWindow (self->display, self->window);
        XCloseDisplay (self->display);
    }
    lilv_world_free (self->world);
}

float lv2uihost::port (const std::string& symbol) const
{
    const std::lock_guard<std::mutex> lock (portlock);
    return self->ports[self->indexof (symbol)].value;
}

void lv2uihost::setport (const std::string& symbol, float value, bool tellui) { setportvalue (self->indexof (symbol), value, tellui); }

// The lock ends before port_event: the editor may answer by writing a port from inside that call,
// and writefromui takes the same mutex, which is not recursive, so holding it here would deadlock.
void lv2uihost::setportvalue (uint32_t index, float value, bool tellui)
{
    {
        const std::lock_guard<std::mutex> lock (portlock);
        self->ports[index].value = value;
    }
    if (tellui && ui != nullptr)
        self->uidescriptor->port_event (ui, index, sizeof (float), 0, &value);
}

// Called from the editor's write callback. The value is not reported back to the editor, which
// already has it. `written` is outside the lock, so the editor's writes and the reads of the list
// must stay on one thread.
void lv2uihost::writefromui (uint32_t index, float value)
{
    written.push_back ({ self->ports[index].symbol, value });
    const std::lock_guard<std::mutex> lock (portlock);
    self->ports[index].value = value;
}

// Keeps the order of the writes and any repeated values; a port the editor never wrote to gives an
// empty list.
std::vector<float> lv2uihost::writesto (const std::string& symbol) const
{
    std::vector<float> values;
    for (const auto& w : written)
        if (w.symbol == symbol)
            values.push_back (w.value);
    return values;
}

void lv2uihost::startrunning()
{
    // The exchange makes a second call do nothing, where assigning to a thread still running would
    // end the process.
    if (running.exchange (true))
        return;
    // LV2 wants the instance activated before its first run, so this precedes the thread.
    lilv_instance_activate (self->instance);
    audiothread = std::thread ([this] {
        auto next = std::chrono::steady_clock::now();
        while (running.load())
        {
            {
                // Held for the whole run, so a port keeps one value throughout a block, and a
                // setter may wait for as long as one run takes.
                const std::lock_guard<std::mutex> lock (portlock);
                lilv_instance_run (self->instance, (uint32_t) self->blocklength);
            }
            ++runcount;
            // Counted from the last due time and not from now, so the time a run takes does not
            // add up. 512 frames at 48 kHz last about 10.7 ms, so the plug-in runs slightly faster
            // than real time. After a late run the sleep returns at once until the thread has
            // caught up.
            next += std::chrono::milliseconds (10);
            std::this_thread::sleep_until (next);
        }
    });
}

void lv2uihost::stoprunning()
{
    if (! running.exchange (false))
        return;
    // The thread sees `running` false after its current run and sleep; deactivating before the
    // join could overlap with a run. The count of runs is kept, so it goes on from there after a
    // restart.
    audiothread.join();
    lilv_instance_deactivate (self->instance);
}

// Makes the window and loads the library on the first call only; later calls reuse both and just
// instantiate the editor anew. `ui` is overwritten, so an editor that is open has to be closed
// first.
void lv2uihost::openeditor (bool reportports)
{
    if (self->display == nullptr)
    {
        self->display = XOpenDisplay (nullptr);
        if (self->display == nullptr)
            throw std::runtime_error ("no X display");
        const auto screen = DefaultScreen (self->display);
        self->window = XCreateSimpleWindow (self->display, RootWindow (self->display, screen), 0, 0, 322, 408, 0, BlackPixel (self->display, screen),
                                            BlackPixel (self->display, screen));
        XStoreName (self->display, self->window, "Okavel test host");
        XSelectInput (self->display, self->window, StructureNotifyMask);
        // Asked again every two seconds until it shows: a window manager still starting can
        // take a map request and never map the window (seen under load with openbox).
        const auto start = std::chrono::steady_clock::now();
        // Ten seconds in the past, so the first pass already finds two seconds gone and asks at
        // once.
        auto asked = start - std::chrono::seconds (10);
        for (;;)
        {
            const auto now = std::chrono::steady_clock::now();
            if (now - asked >= std::chrono::seconds (2))
            {
                XMapWindow (self->display, self->window);
                XFlush (self->display);
                asked = now;
            }
            // XNextEvent blocks on an empty queue, hence the check for pending events before each
            // call.
            while (XPending (self->display) > 0)
            {
                XEvent event;
                XNextEvent (self->display, &event);
            }
            XWindowAttributes attributes {};
            // Viewable means that the window and all its ancestors are mapped; a mapped window
            // inside an unmapped frame does not count yet.
            if (XGetWindowAttributes (self->display, self->window, &attributes) != 0 && attributes.map_state == IsViewable)
                break;
            if (now - start > std::chrono::seconds (60))
                throw std::runtime_error ("the host's window did not show within a minute");
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    const LilvUIs* uis = lilv_plugin_get_uis (self->plugin);
    // The first UI the plug-in lists is the one used.
    const LilvUI* found = lilv_uis_get (uis, lilv_uis_begin (uis));
    const std::string uiuri = lilv_node_as_uri (lilv_ui_get_uri (found));
    if (self->uilibrary == nullptr)
    {
        char* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (found)), nullptr);
        // RTLD_NOW makes an unresolved symbol fail here with a message, not later in the middle of
        // an editor call.
        self->uilibrary = dlopen (path, RTLD_NOW);
        lilv_free (path);
        if (self->uilibrary == nullptr)
            throw std::runtime_error (std::string ("the editor's library did not load: ") + dlerror());
        const auto descriptors = (LV2UI_DescriptorFunction) dlsym (self->uilibrary, "lv2ui_descriptor");
        // A library can hold several UIs; the list ends at the first null descriptor, and the one
        // whose URI the bundle names is taken.
        for (uint32_t i = 0; descriptors != nullptr && descriptors (i) != nullptr; ++i)
            if (uiuri == descriptors (i)->URI)
                self->uidescriptor = descriptors (i);
        if (self->uidescriptor == nullptr)
            throw std::runtime_error ("no UI descriptor " + uiuri);
        self->idle = (const LV2UI_Idle_Interface*) self->uidescriptor->extension_data (LV2_UI__idleInterface);
    }

    // The X window's number itself travels in the data pointer, not the address of a variable.
    const LV2_Feature parent { LV2_UI__parent, (void*) self->window };
    // Lets the editor reach the plug-in object directly, which works because both live in this
    // process.
    const LV2_Feature instanceaccess { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (self->instance) };
    const LV2_Feature idlefeature { LV2_UI__idleInterface, nullptr };
    const LV2_Feature resizefeature { LV2_UI__resize, &self->resize };
    const LV2_Feature* features[] { &self->mapfeature, &parent, &instanceaccess, &idlefeature, &resizefeature, nullptr };
    // Has no captures, so it converts to the plain C function pointer LV2 takes; the host comes
    // back as the controller. Protocol 0 is a single float for a control port, and anything else
    // is ignored. Writes made during instantiate are recorded too.
    const auto write = [] (LV2UI_Controller controller, uint32_t index, uint32_t size, uint32_t protocol, const void* buffer) {
        if (protocol == 0 && size == sizeof (float))
        {
            float value;
            std::memcpy (&value, buffer, sizeof (value));
            static_cast<lv2uihost*> (controller)->writefromui (index, value);
        }
    };
    char* bundlepath = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (found)), nullptr);
    LV2UI_Widget widget = nullptr;
    ui = self->uidescriptor->instantiate (self->uidescriptor, self->uri.c_str(), bundlepath, write, this, &widget, features);
    lilv_free (bundlepath);
    if (ui == nullptr)
        throw std::runtime_error ("the editor did not instantiate");

    // Sets each port to the value it already has, just for the report to the editor that goes with
    // it.
    if (reportports)
        for (uint32_t i = 0; i < self->ports.size(); ++i)
            if (self->ports[i].control && self->ports[i].input)
                setportvalue (i, port (self->ports[i].symbol), true);
}

void lv2uihost::closeeditor()
{
    if (ui == nullptr)
        return;
    self->uidescriptor->cleanup (ui);
    // Cleared so that later setport and pump calls skip the editor and a second close does
    // nothing.
    ui = nullptr;
}

// Values the editor writes from its idle call are in `written` when this returns. Without a window
// or an editor the matching half is skipped.
void lv2uihost::pump()
{
    if (self->display != nullptr)
        while (XPending (self->display) > 0)
        {
            XEvent event;
            XNextEvent (self->display, &event);
        }
    if (ui != nullptr && self->idle != nullptr)
        self->idle->idle (ui);
}

bool lv2uihost::waitfor (const std::function<bool()>& test, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    // The test comes before the deadline, so a condition that already holds returns without
    // pumping, and one met by the last pump still counts after the time is up.
    while (! test())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pump();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

void lv2uihost::applypreset (const std::string& uri)
{
    LilvNode* node = lilv_new_uri (self->world, uri.c_str());
    // The bundle's manifest may only name the preset and point to the file with its contents; this
    // reads that file, without which there would be no state to build.
    lilv_world_load_resource (self->world, node);
    LilvState* state = lilv_state_new_from_world (self->world, &self->map, node);
    lilv_node_free (node);
    if (state == nullptr)
        throw std::runtime_error ("no preset " + uri);

    struct collected
    {
        implementation* host;
        std::vector<std::pair<uint32_t, float>> values;
    } values { self.get(), {} };
    // Only collects the values, since it is called while portlock is held and setportvalue would
    // lock it again and deadlock. Values that are not floats are passed over.
    const auto setvalue = [] (const char* symbol, void* data, const void* value, uint32_t size, uint32_t type) {
        auto& into = *static_cast<collected*> (data);
        if (size == sizeof (float) && type == into.host->urid (LV2_ATOM__Float))
        {
            float v;
            std::memcpy (&v, value, sizeof (v));
            into.values.emplace_back (into.host->indexof (symbol), v);
        }
    };
    {
        // Restoring is never concurrent with run; the ports follow it, as lilv sets them.
        const std::lock_guard<std::mutex> lock (portlock);
        const LV2_Feature* features[] { &self->mapfeature, nullptr };
        lilv_state_restore (state, self->instance, setvalue, &values, 0, features);
    }
    lilv_state_free (state);
    // By now the lock is free and the plug-in's own state is restored, so the editor hears of the
    // ports last.
    for (const auto& [index, value] : values.values)
        setportvalue (index, value, true);
}

std::string lv2uihost::preseturi (const std::string& label) const
{
    LilvNode* presetclass = lilv_new_uri (self->world, LV2_PRESETS__Preset);
    LilvNode* labelproperty = lilv_new_uri (self->world, LILV_NS_RDFS "label");
    LilvNodes* presets = lilv_plugin_get_related (self->plugin, presetclass);
    std::string found;
    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get (presets, i);
        // The label may stand in the preset's own file, so each preset is loaded before it is
        // asked for.
        lilv_world_load_resource (self->world, preset);
        LilvNode* name = lilv_world_get (self->world, preset, labelproperty, nullptr);
        // The search goes on after a match, so of two presets with the same label the later one in
        // lilv's order is returned.
        if (name != nullptr && label == lilv_node_as_string (name))
            found = lilv_node_as_uri (preset);
        lilv_node_free (name);
    }
    lilv_nodes_free (presets);
    lilv_node_free (labelproperty);
    lilv_node_free (presetclass);
    if (found.empty())
        throw std::runtime_error ("no preset labelled " + label);
    return found;
}

// The plug-in calls `store` once for each property it saves, and only the one under the
// StateString key is kept. If it never comes, the text stays empty and so does the result.
std::string lv2uihost::savedstate()
{
    const auto* state = (const LV2_State_Interface*) lilv_instance_get_extension_data (self->instance, LV2_STATE__interface);
    struct saved
    {
        LV2_URID key;
        std::string text;
    } into { self->urid ((self->uri + ":StateString").c_str()), {} };
    const auto store = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t, uint32_t) -> LV2_State_Status {
        auto& s = *static_cast<saved*> (handle);
        if (key == s.key)
            s.text.assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));
        return LV2_STATE_SUCCESS;
    };
    const LV2_Feature* features[] { &self->mapfeature, nullptr };
    state->save (lilv_instance_get_handle (self->instance), store, &into, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
    return fromjucebase64 (into.text);
}

void lv2uihost::screenposition (int x, int y, int& screenx, int& screeny)
{
    Window child;
    XTranslateCoordinates (self->display, self->window, DefaultRootWindow (self->display), x, y, &screenx, &screeny, &child);
}

// Reads the root window at the host window's place, so it shows what is really on the screen, the
// editor's child window and anything lying over it included. The window must lie wholly on the
// screen, as X refuses an area that reaches past it. With no image the shot stays 0 x 0.
lv2uihost::screenshot lv2uihost::capture()
{
    XWindowAttributes attributes;
    XGetWindowAttributes (self->display, self->window, &attributes);
    int x = 0, y = 0;
    screenposition (0, 0, x, y);
    screenshot shot;
    XImage* image = XGetImage (self->display, DefaultRootWindow (self->display), x, y, (unsigned) attributes.width, (unsigned) attributes.height,
                               AllPlanes, ZPixmap);
    if (image == nullptr)
        return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.rgb.resize ((size_t) shot.width * (size_t) shot.height * 3);
    for (int j = 0; j < shot.height; ++j)
        for (int i = 0; i < shot.width; ++i)
        {
            const auto pixel = XGetPixel (image, i, j);
            auto* out = &shot.rgb[(size_t) (j * shot.width + i) * 3];
            // Shifts each channel down by its mask's lowest set bit, which suits 8-bit channels in
            // whatever order the server has them. With a red mask of 0xff0000 the shift is 16, and
            // pixel 0x336699 gives 0x33.
            out[0] = (uint8_t) ((pixel & image->red_mask) >> __builtin_ctzl (image->red_mask));
            out[1] = (uint8_t) ((pixel & image->green_mask) >> __builtin_ctzl (image->green_mask));
            out[2] = (uint8_t) ((pixel & image->blue_mask) >> __builtin_ctzl (image->blue_mask));
        }
    XDestroyImage (image);
    return shot;
}

void lv2uihost::drag (int x, int y, int dx, int dy)
{
    // A person's pace: the editor handles the pointer in its idle calls, which go on between
    // the steps.
    const auto xdotool = [this] (const std::string& arguments, int pacems) {
        // --sync waits until it sees the pointer move, which it may never see when the editor
        // warps the pointer meanwhile: the move has been made, so 20 s of waiting for it is
        // enough (timeout's status 124).
        const int status = std::system (("timeout 20 xdotool " + arguments).c_str());
        // Only a move with --sync may run out of time; a timeout on a button press or any other
        // exit status throws.
        const bool synctimedout = WIFEXITED (status) && WEXITSTATUS (status) == 124 && arguments.find ("--sync") != std::string::npos;
        if (status != 0 && ! synctimedout)
            throw std::runtime_error ("xdotool " + arguments + " failed");
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (pacems);
        while (std::chrono::steady_clock::now() < until)
        {
            pump();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    };
    int sx = 0, sy = 0;
    screenposition (x, y, sx, sy);
    // The pointer comes in from outside the window, as a person's does: a JUCE window that
    // appears under a pointer at rest does not see it until it has entered.
    int outsidex = 0, outsidey = 0;
    screenposition (-20, -20, outsidex, outsidey);
    // Held at 0 because the screen has nothing to its left or above: a window at x 5 would give
    // -15.
    xdotool ("mousemove --sync " + std::to_string (std::max (outsidex, 0)) + " " + std::to_string (std::max (outsidey, 0)), 100);
    xdotool ("mousemove --sync " + std::to_string (sx) + " " + std::to_string (sy), 300);
    xdotool ("mousedown 1", 300);
    constexpr int steps = 10;
    // Each position is worked out from the start, so rounding does not add up and the last step
    // lands exactly on the target. With dx 25 the offsets are 2, 5, 7, 10 and so on up to 25.
    for (int step = 1; step <= steps; ++step)
        xdotool ("mousemove " + std::to_string (sx + dx * step / steps) + " " + std::to_string (sy + dy * step / steps), 50);
    xdotool ("mouseup 1", 300);
}
