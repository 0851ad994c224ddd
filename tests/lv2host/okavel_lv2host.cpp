// A small LV2 host of our own on lilv, for what a careless or hostile host hands the plug-in
// and the packaged hosts never do.
//
//   okavel_lv2host LV2_DIR CASES
//
// LV2_DIR holds Okavel.lv2; CASES is one of:
//   rates   instantiate at sample rates no host can run at: no instance, and an error in the
//           host's log (when it gives one); at the ends of the usable range, an instance
//           whose output is all numbers
//   ports   connect_port with port numbers far past the last port: nothing is taken for a
//           port, and the sound is that of an instance that never saw them
//   state   states whose plug-in text is refused, beside valid saved port values: after the
//           restore the plug-in sounds as the host's ports say; a state that is taken still
//           sounds as it says, whatever stale port values it carries
// Prints one line per case and exits 1 when any case failed.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
    const std::string pluginuri = "https://okavel.audio/lv2/okavel";
    constexpr int blocklength = 512;
    constexpr int blockcount = 96; // about a second at 48 kHz: a few kicks
    int failures = 0;

    void report (bool ok, const std::string& what, const std::string& detail = {})
    {
        std::printf ("%s: %s%s%s\n", ok ? "ok" : "FAILED", what.c_str(), detail.empty() ? "" : " - ", detail.c_str());
        if (! ok)
            ++failures;
    }

    // The host's services: URIDs, a log that keeps what it is told, the block length.
    struct hostfeatures
    {
        std::map<std::string, LV2_URID> uris;
        std::vector<std::string> uribyid { "" };
        std::vector<std::pair<LV2_URID, std::string>> logged;

        LV2_URID map (const char* uri)
        {
            const auto [it, added] = uris.emplace (uri, (LV2_URID) uribyid.size());
            if (added)
                uribyid.push_back (uri);
            return it->second;
        }

        LV2_URID_Map urid_map { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<hostfeatures*> (h)->map (uri); } };
        LV2_URID_Unmap urid_unmap { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) {
                                       auto& self = *static_cast<hostfeatures*> (h);
                                       return id < self.uribyid.size() ? self.uribyid[id].c_str() : nullptr;
                                   } };

        static int logv (LV2_Log_Handle h, LV2_URID type, const char* format, va_list args)
        {
            char text[1024];
            const int n = std::vsnprintf (text, sizeof (text), format, args);
            static_cast<hostfeatures*> (h)->logged.emplace_back (type, text);
            return n;
        }
        static int logf (LV2_Log_Handle h, LV2_URID type, const char* format, ...)
        {
            va_list args;
            va_start (args, format);
            const int n = logv (h, type, format, args);
            va_end (args);
            return n;
        }
        LV2_Log_Log log { this, logf, logv };

        int32_t maxblock = blocklength;
        LV2_Options_Option options[2] {};
        LV2_Feature mapfeature { LV2_URID__map, &urid_map }, unmapfeature { LV2_URID__unmap, &urid_unmap }, logfeature { LV2_LOG__log, &log },
            optionsfeature { LV2_OPTIONS__options, options };

        hostfeatures()
        {
            options[0] = { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (maxblock), map (LV2_ATOM__Int), &maxblock };
            options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
        }

        std::vector<const LV2_Feature*> list (bool withlog)
        {
            std::vector<const LV2_Feature*> f { &mapfeature, &unmapfeature, &optionsfeature };
            if (withlog)
                f.push_back (&logfeature);
            f.push_back (nullptr);
            return f;
        }
    };

    struct worldhandle
    {
        LilvWorld* world = lilv_world_new();
        const LilvPlugin* plugin = nullptr;
        ~worldhandle() { lilv_world_free (world); }
    };

    // Kicks: a decaying 60 Hz sine every quarter of a second, well under full scale.
    float kick (int i)
    {
        const int t = i % 12000;
        return 0.5f * std::exp (-(float) t / 4000.0f) * std::sin (2.0f * 3.14159265f * 60.0f * (float) t / 48000.0f);
    }

    // One instance with its ports connected to the host's buffers: audio, and every control
    // port at its default until the host sets it.
    struct plugininstance
    {
        const LilvPlugin* plugin;
        LilvInstance* instance = nullptr;
        std::map<std::string, uint32_t> indexof;
        std::vector<float> controls;
        std::vector<uint32_t> audioin, audioout, parameterports;
        std::vector<std::vector<float>> in, out;
        bool active = false;

        plugininstance (worldhandle& w, hostfeatures& host, double rate) : plugin (w.plugin)
        {
            const auto features = host.list (true);
            instance = lilv_plugin_instantiate (plugin, rate, features.data());
            if (instance == nullptr)
                return;

            const uint32_t count = lilv_plugin_get_num_ports (plugin);
            std::vector<float> defaults (count, 0.0f);
            lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
            controls.assign (count, 0.0f);
            LilvNode* audioclass = lilv_new_uri (w.world, LV2_CORE__AudioPort);
            LilvNode* controlclass = lilv_new_uri (w.world, LV2_CORE__ControlPort);
            LilvNode* inputclass = lilv_new_uri (w.world, LV2_CORE__InputPort);
            for (uint32_t p = 0; p < count; ++p)
            {
                const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
                const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
                indexof[symbol] = p;
                const bool input = lilv_port_is_a (plugin, port, inputclass);
                if (lilv_port_is_a (plugin, port, audioclass))
                {
                    (input ? audioin : audioout).push_back (p);
                }
                else if (lilv_port_is_a (plugin, port, controlclass))
                {
                    controls[p] = std::isnan (defaults[p]) ? 0.0f : defaults[p];
                    lilv_instance_connect_port (instance, p, &controls[p]);
                    // The parameters' ports follow the wrapper's own (latency, free-wheeling, enabled).
                    if (input && symbol != "freeWheeling" && symbol != "enabled")
                        parameterports.push_back (p);
                }
            }
            lilv_node_free (audioclass);
            lilv_node_free (controlclass);
            lilv_node_free (inputclass);

            in.assign (audioin.size(), std::vector<float> (blocklength));
            out.assign (audioout.size(), std::vector<float> (blocklength));
            for (size_t c = 0; c < audioin.size(); ++c)
                lilv_instance_connect_port (instance, audioin[c], in[c].data());
            for (size_t c = 0; c < audioout.size(); ++c)
                lilv_instance_connect_port (instance, audioout[c], out[c].data());
        }

        ~plugininstance()
        {
            if (instance == nullptr)
                return;
            if (active)
                lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }

        float& control (const std::string& symbol) { return controls[indexof.at (symbol)]; }

        // Runs kicks through it; returns the output, both channels in turn per block.
        std::vector<float> play (int blocks = blockcount)
        {
            lilv_instance_activate (instance);
            active = true;
            std::vector<float> played;
            for (int b = 0; b < blocks; ++b)
            {
                for (auto& channel : in)
                    for (int i = 0; i < blocklength; ++i)
                        channel[(size_t) i] = kick (b * blocklength + i);
                lilv_instance_run (instance, blocklength);
                for (const auto& channel : out)
                    played.insert (played.end(), channel.begin(), channel.end());
            }
            return played;
        }
    };

    bool allnumbers (const std::vector<float>& samples)
    {
        for (const float v : samples)
            if (! std::isfinite (v))
                return false;
        return true;
    }

    float largestdifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        if (a.size() != b.size())
            return std::numeric_limits<float>::infinity();
        float largest = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
            largest = std::fmax (largest, std::abs (a[i] - b[i]));
        return largest;
    }

    std::string number (double v)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%.10g", v);
        return text;
    }

    void rates (worldhandle& w)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        const struct
        {
            const char* what;
            double rate;
        } refused[] = {
            { "zero", 0.0 },
            { "NaN", nan },
            { "+Inf", inf },
            { "-Inf", -inf },
            { "2^31", 2147483648.0 },
            { "1e12", 1e12 },
            { "negative", -48000.0 },
            { "just below 1 kHz", 999.999 },
            { "just above 768 kHz", 768000.5 },
            { "the largest double", std::numeric_limits<double>::max() },
            { "the smallest denormal", std::numeric_limits<double>::denorm_min() },
        };
        for (const auto& r : refused)
            for (const bool withlog : { true, false })
            {
                hostfeatures host;
                const auto features = host.list (withlog);
                LilvInstance* instance = lilv_plugin_instantiate (w.plugin, r.rate, features.data());
                const auto what = std::string ("rate ") + r.what + " (" + number (r.rate) + ")" + (withlog ? ", with a log" : ", without a log");
                bool said = ! withlog;
                for (const auto& [type, text] : host.logged)
                    said = said || (type == host.map (LV2_LOG__Error) && text.find ("sample rate") != std::string::npos);
                report (instance == nullptr && said, what + ": refused",
                        instance != nullptr ? "an instance was made"
                        : said              ? ""
                                            : "no error in the host's log");
                if (instance != nullptr)
                    lilv_instance_free (instance);
            }

        for (const double rate : { 1000.0, 44100.0, 48000.0, 768000.0 })
        {
            hostfeatures host;
            plugininstance p (w, host, rate);
            const bool made = p.instance != nullptr;
            const bool numbers = made && allnumbers (p.play());
            report (made && numbers && host.logged.empty(), "rate " + number (rate) + ": runs, every output sample a number",
                    ! made                ? "no instance"
                    : ! numbers           ? "output not a number"
                    : host.logged.empty() ? ""
                                          : "logged: " + host.logged[0].second);
        }
    }

    void ports (worldhandle& w)
    {
        hostfeatures host;
        plugininstance plain (w, host, 48000.0), probed (w, host, 48000.0);
        if (plain.instance == nullptr || probed.instance == nullptr)
            return report (false, "ports: instances made");

        const uint32_t count = lilv_plugin_get_num_ports (w.plugin);
        // A decoy per number: were one taken for a port, the plug-in would read or write it.
        const uint32_t numbers[] = { 0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0xFFFFFFFEu, 0x80000007u, count, count + 1, 1000000u };
        std::vector<float> decoys (std::size (numbers), 0.25f);
        for (size_t i = 0; i < std::size (numbers); ++i)
            lilv_instance_connect_port (probed.instance, numbers[i], &decoys[i]);
        // The set of ports is what it was: the same buffers connected again afterwards too.
        for (size_t i = 0; i < std::size (numbers); ++i)
            lilv_instance_connect_port (probed.instance, numbers[i], nullptr);
        for (size_t i = 0; i < std::size (numbers); ++i)
            lilv_instance_connect_port (probed.instance, numbers[i], &decoys[i]);

        const auto expected = plain.play(), heard = probed.play();
        const float difference = largestdifference (expected, heard);
        bool decoysuntouched = true;
        for (const float d : decoys)
            decoysuntouched = decoysuntouched && d == 0.25f;
        report (difference == 0.0f && decoysuntouched, "ports: numbers past the last port are ignored",
                "largest difference " + number (difference) + (decoysuntouched ? "" : ", a decoy was written"));
    }

    // JUCE's MemoryBlock base64 form, as the wrapper stores the plug-in's state: the size, a
    // dot, then 6-bit groups from the least significant bits up.
    std::string jucebase64 (const std::string& bytes)
    {
        static const char table[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
        std::string text = std::to_string (bytes.size()) + ".";
        const size_t groups = (bytes.size() * 8 + 5) / 6;
        for (size_t g = 0; g < groups; ++g)
        {
            unsigned value = 0;
            for (unsigned bit = 0; bit < 6; ++bit)
            {
                const size_t at = g * 6 + bit;
                if (at / 8 < bytes.size() && ((unsigned char) bytes[at / 8] >> (at % 8) & 1u) != 0)
                    value |= 1u << bit;
            }
            text += table[value];
        }
        return text;
    }

    // The plug-in's saved state, as it writes it: version, current program, monitor switch,
    // then twenty programs of a name and seven values; `firstvalues` replaces program 1's.
    std::string statetext (const std::string& firstvalues = "0.58\n0.02\n0.17\n0.18\n0\n1\n0.18\n")
    {
        std::string text = "3\n0\n0\n";
        for (int p = 1; p <= 20; ++p)
            text += "Program " + std::to_string (p) + "\n" + (p == 1 ? firstvalues : "0.58\n0.02\n0.17\n0.18\n0\n1\n0.18\n");
        return text + std::string (1, '\0');
    }

    // What the plug-in stores through the state interface, by key.
    std::map<std::string, std::string> storedstate (plugininstance& p, hostfeatures& host)
    {
        struct capture
        {
            hostfeatures* host;
            std::map<std::string, std::string> values;
        } into { &host, {} };
        const auto* iface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (p.instance, LV2_STATE__interface));
        if (iface == nullptr)
            return {};
        const auto features = host.list (true);
        iface->save (
            lilv_instance_get_handle (p.instance),
            [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t, uint32_t) -> LV2_State_Status {
                auto& c = *static_cast<capture*> (h);
                c.values[c.host->uribyid.at (key)] = std::string (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));
                return LV2_STATE_SUCCESS;
            },
            &into, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
        return into.values;
    }

    // The wrapper's saved port values: each parameter port's float bits in hexadecimal.
    std::string portvaluestext (const std::vector<float>& values)
    {
        std::string text;
        for (const float v : values)
        {
            uint32_t bits;
            std::memcpy (&bits, &v, sizeof (bits));
            char hex[16];
            std::snprintf (hex, sizeof (hex), "%x", bits);
            if (! text.empty())
                text += ' ';
            text += hex;
        }
        return text;
    }

    // A state as a host saves it: the host's port values, and the plug-in's own properties
    // (each already in Turtle: "\"text\"" or "\"5\"^^xsd:int").
    std::string stateturtle (const std::map<std::string, float>& portvalues, const std::map<std::string, std::string>& properties)
    {
        std::string ttl = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                          "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                          "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                          "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
                          "<urn:okavel:test-state>\n\ta pset:Preset ;\n\tlv2:appliesTo <"
                          + pluginuri + "> ;\n";
        for (const auto& [symbol, value] : portvalues)
        {
            // A decimal, which lilv hands over as a float (an integer would arrive as an int).
            char decimal[64];
            std::snprintf (decimal, sizeof (decimal), "%.7f", (double) value);
            ttl += "\tlv2:port [ lv2:symbol \"" + symbol + "\" ; pset:value " + decimal + " ] ;\n";
        }
        ttl += "\tstate:state [\n";
        for (const auto& [key, value] : properties)
            ttl += "\t\t<" + pluginuri + ":" + key + "> " + value + " ;\n";
        return ttl + "\t] .\n";
    }

    // Restores a state into a fresh instance through lilv, the host's ports set as the state
    // says; returns what the instance then plays.
    std::vector<float> restoreandplay (worldhandle& w, const std::string& ttl, std::map<std::string, std::string>* storedafter = nullptr)
    {
        hostfeatures host;
        plugininstance p (w, host, 48000.0);
        LilvState* state = lilv_state_new_from_string (w.world, &host.urid_map, ttl.c_str());
        if (p.instance == nullptr || state == nullptr)
        {
            if (state != nullptr)
                lilv_state_free (state);
            return {};
        }
        const auto features = host.list (true);
        std::pair<plugininstance*, LV2_URID> target { &p, host.map (LV2_ATOM__Float) };
        lilv_state_restore (
            state, p.instance,
            [] (const char* symbol, void* user, const void* value, uint32_t size, uint32_t type) {
            auto& [self, floattype] = *static_cast<std::pair<plugininstance*, LV2_URID>*> (user);
            if (type == floattype && size == sizeof (float) && self->indexof.count (symbol) != 0)
                std::memcpy (&self->control (symbol), value, sizeof (float));
            },
            &target, 0, features.data());
        lilv_state_free (state);
        auto played = p.play();
        if (storedafter != nullptr)
            *storedafter = storedstate (p, host);
        return played;
    }

    // A fresh instance whose host set its ports: the sound those port values make.
    std::vector<float> playwithports (worldhandle& w, const std::map<std::string, float>& portvalues)
    {
        hostfeatures host;
        plugininstance p (w, host, 48000.0);
        if (p.instance == nullptr)
            return {};
        for (const auto& [symbol, value] : portvalues)
            p.control (symbol) = value;
        return p.play();
    }

    void state (worldhandle& w)
    {
        hostfeatures host;
        plugininstance probe (w, host, 48000.0);
        if (probe.instance == nullptr)
            return report (false, "state: an instance made");
        std::vector<std::string> parametersymbols;
        for (const uint32_t p : probe.parameterports)
            parametersymbols.push_back (lilv_node_as_string (lilv_port_get_symbol (w.plugin, lilv_plugin_get_port_by_index (w.plugin, p))));

        // The host's controls: far from the defaults (50.87 Hz, -71 dB, Dry 1, Wet 0.18).
        std::map<std::string, float> shown;
        for (size_t i = 0; i < parametersymbols.size(); ++i)
            shown[parametersymbols[i]] = probe.controls[probe.parameterports[i]];
        shown["freq"] = 40.0f;
        shown["threshold"] = -30.0f;
        shown["dry"] = 0.7f;
        shown["wet"] = 0.6f;
        std::vector<float> shownvalues;
        for (const auto& symbol : parametersymbols)
            shownvalues.push_back (shown[symbol]);
        const auto portvalues = "\"" + portvaluestext (shownvalues) + "\"";

        const auto expected = playwithports (w, shown);
        const auto defaults = playwithports (w, {});
        if (expected.empty() || largestdifference (expected, defaults) < 1e-3f)
            return report (false, "state: the host's port values sound unlike the defaults");

        const std::string full = statetext();
        const struct
        {
            const char* what;
            std::string statestring;
        } refused[] = {
            { "a truncated text", "\"" + jucebase64 (full.substr (0, 100)) + "\"" },
            { "an int-typed one", "\"12\"^^xsd:int" },
            { "an empty string", "\"\"" },
            { "an empty blob", "\"" + jucebase64 ("") + "\"" },
            { "NaN values", "\"" + jucebase64 (statetext ("nan\nnan\n0.17\n0.18\n0\n1\nnan\n")) + "\"" },
            { "version 0 with a threshold that cannot convert",
              "\"" + jucebase64 (std::string ("0\n0.5\n-0.5\n0.17\n0.18\n0\n1\n0.18\n") + std::string (1, '\0')) + "\"" },
            { "text that is not base64", "\"not a state\"" },
        };
        for (const auto& r : refused)
        {
            std::map<std::string, std::string> storedafter;
            const auto heard =
                restoreandplay (w, stateturtle (shown, { { "StateString", r.statestring }, { "PortValues", portvalues } }), &storedafter);
            const float difference = largestdifference (expected, heard);
            // Saved again, the port values are the host's: its next restore agrees as well.
            const bool savedagree = storedafter["https://okavel.audio/lv2/okavel:PortValues"] == portvaluestext (shownvalues);
            report (difference == 0.0f && savedagree, std::string ("state with ") + r.what + ": plays the host's port values",
                    "largest difference " + number (difference) + (savedagree ? "" : ", saved port values differ from the host's"));
        }

        // A state the plug-in takes wins over stale port values saved beside it: its own
        // text says Frequency 20 Hz and Dry 0, the host's ports still the values above.
        const auto taken = "\"" + jucebase64 (statetext ("0\n0.02\n0.17\n0.18\n0\n0\n0.18\n")) + "\"";
        auto statesays = shown;
        for (const auto& symbol : parametersymbols)
            statesays[symbol] = probe.controls[probe.indexof[symbol]];
        statesays["freq"] = 20.0f;
        statesays["dry"] = 0.0f;
        const auto heard = restoreandplay (w, stateturtle (shown, { { "StateString", taken }, { "PortValues", portvalues } }));
        const float difference = largestdifference (playwithports (w, statesays), heard);
        report (difference < 1e-6f, "state taken, stale port values beside it: plays the state", "largest difference " + number (difference));
    }
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: okavel_lv2host LV2_DIR rates|ports|state\n");
        return 2;
    }
    char* absolute = realpath (argv[1], nullptr);
    if (absolute == nullptr)
    {
        std::fprintf (stderr, "okavel_lv2host: no folder %s\n", argv[1]);
        return 1;
    }
    // lilv takes bundles by absolute path only.
    const std::string folder = absolute, cases = argv[2];
    std::free (absolute);
    worldhandle w;
    // The bundle and the specifications it uses, and nothing else installed.
    setenv ("LV2_PATH", (folder + ":/usr/lib/lv2:/usr/lib/x86_64-linux-gnu/lv2").c_str(), 1);
    lilv_world_load_all (w.world);
    LilvNode* uri = lilv_new_uri (w.world, pluginuri.c_str());
    w.plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (w.world), uri);
    lilv_node_free (uri);
    if (w.plugin == nullptr)
    {
        std::fprintf (stderr, "okavel_lv2host: no plug-in %s in %s\n", pluginuri.c_str(), folder.c_str());
        return 1;
    }

    if (cases == "rates")
        rates (w);
    else if (cases == "ports")
        ports (w);
    else if (cases == "state")
        state (w);
    else
    {
        std::fprintf (stderr, "okavel_lv2host: no cases called %s\n", cases.c_str());
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
